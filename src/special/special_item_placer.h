#pragma once
// The player's hand in a special level: it holds the picked item and draws it in, sends released
// items back to where they lay, flies committed items onto their outlines, and shows an aim (a
// dotted mark with a sprite) tinted white, green or red.
//
// Its object also carries SpecialItemPlacerRaycast (follows the finger, casts the pick and the
// placement rays) and SpecialItemMover (the joystick nudges it while it carries an item).
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "flow/events/special_events.h"
#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ray.h"
#include "platform/ref.h"
#include "platform/render/material_property_block.h"
#include "special/special_item.h"

class FeedbackPlayer;
class FieldVisitor;
class MeshRenderer;
class SpriteRenderer;

enum class SpecialItemPlacerState : int32_t {
    none = 0,
    NoItem = 1,
    PickedItem = 2,
    PlacedItem = 3,  // hides the aim; the placer goes straight back to NoItem after a placement
};
TIFFIN_ENUM_NAMES(SpecialItemPlacerState, none, NoItem, PickedItem, PlacedItem)

class SpecialItemPlacer : public Component, public SpecialItemPlacerEvents {
    TIFFIN_COMPONENT(SpecialItemPlacer)

    SpecialItemPlacerState m_State = SpecialItemPlacerState::none;
    SpecialItemPlacerState State = SpecialItemPlacerState::none;
    Ref<SpecialItem> m_Item;  // the held item
    Ref<SpecialItem> m_MovableItem;  // the held item while it is still being drawn in
    std::vector<Ref<SpecialItem>> m_PickedItems;  // held items that have reached the hand
    float m_PickLerpDuration = 10.0f;
    float m_PickStopDist = 0.25f;
    float m_ReplaceLerpDuration = 7.5f;
    float m_ReplaceStopDist = 0.125f;
    float m_PlacingDampTime = 0.2f;
    float m_PlacingRotationLerp = 5.0f;
    float m_PlacingStopDist = 0.1f;
    std::vector<Ref<SpecialItem>> rejectedItems;  // on their way back to their start pose
    std::vector<Ref<SpecialItem>> placingItems;  // on their way to their outline
    glm::vec4 greenColor{0.34f, 0.83f, 0.39f, 1.0f};
    glm::vec4 redColor{1.0f, 0.35f, 0.35f, 1.0f};
    glm::vec4 whiteColor{1.0f};
    MaterialPropertyBlock mpb;
    Ref<MeshRenderer> ThreeDDottedAim_MR;
    Ref<SpriteRenderer> sprite_RR;
    static int s_Color();
    glm::vec3 velocityRef{0.0f};  // shared by every item in flight
    Ref<FeedbackPlayer> siPicked_FB;
    Ref<FeedbackPlayer> siPlaced_FB;
    // An item let go goes back to the table: refused once it has been held over another layer's
    // outline (the aim is red until the hand is emptied), returned otherwise.
    Ref<FeedbackPlayer> siReturned_FB;
    Ref<FeedbackPlayer> siRefused_FB;

    SpecialItem* PickedItem() const { return m_Item.Get(); }
    // The item in the hand has been over another layer's outline (the raycast says so).
    void SetOverWrongOutline(bool wrong) { m_overWrongOutline = wrong; }
    const glm::vec4& GreenColor() const { return greenColor; }
    const glm::vec4& RedColor() const { return redColor; }
    const glm::vec4& WhiteColor() const { return whiteColor; }
    MaterialPropertyBlock& MPB() { return mpb; }

    void ChangeState(SpecialItemPlacerState state);
    // Takes the item into the hand, unless one is held already.
    void AddItem(SpecialItem* item);
    // The held item is committed to its outline: it leaves the hand and flies there.
    void AddPlacingItems(SpecialItem* item);
    // Tints the aim (mesh and sprite); does not show or hide it.
    void UpdateThreeDDottedAim(const glm::vec4& color);
    // Puts the aim where `ray` (the eye's line through the held item) meets the table, the spot
    // the item goes to; the aim keeps its own height under the hand.
    void ShowAimWhere(const Ray& ray);

    // Event handlers.
    void PickupItem();
    void ReleasePickedItem();
    void PlaceItems();
    void OnLunchBoxCompleted();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void RepostionItems();
    void ShowAim(bool shown);
    std::optional<glm::vec3> m_aimRestLocal;  // the aim's place under the hand as authored
    bool m_overWrongOutline = false;
};
