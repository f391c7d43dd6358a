#pragma once
// Creates the food that goes into the box. It remembers the set the player selected and, when a
// projector asks for food on a slot or a projection asks for food at a spot of the box floor,
// takes one model from that set, copies the food's template there and announces the new item.
// It also carries the undo and reload buttons (behind an interstitial from the second level on),
// raises the spawn sound's pitch while the player keeps placing, and shows the praise word.
//
//   slot:  item at the slot's position + (0, 1, 0), recorded on the slot, which becomes Used
//   free:  item at the requested position + (0, 0.75, 0), no slot
//
// At most one request per 0.01 s creates food (the spawn gate); a refused request takes nothing.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "box/food_item_data.h"
#include "flow/events/box_events.h"
#include "flow/events/flow_events.h"
#include "flow/events/lunch_box_state.h"
#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/prefab.h"
#include "platform/ref.h"

class FeedbackPlayer;
class FieldVisitor;
class FoodItem;
class FoodItemSet;
class OperationVisitor;
class Placement;
class TextLabel;
struct FeedbackSound;

// One row of the creation table: the template copied for a food type.
struct FoodPlacerData {
    ::FoodItemType FoodItemType = ::FoodItemType::none;
    PrefabRef FoodItem_Prefab;

    void VisitFields(FieldVisitor& v);
};

class FoodPlacer : public Component, public FoodPlacerEvents {
    TIFFIN_COMPONENT(FoodPlacer)

    std::vector<FoodPlacerData> foodPlacerData;
    Ref<GameObject> undoUIGobj;
    Ref<GameObject> reloadUIGobj;
    bool canSpawn = true;  // closed for 0.01 s after each creation
    float minAudioPitch = 0.5f;
    float maxAudioPitch = 3.0f;
    float pitchIncrementPerSpawn = 0.125f;
    float currentAudioPitch = 0.5f;  // the pitch the next creation sounds at; minAudioPitch from the first frame
    Ref<FeedbackPlayer> foodItemSpawned_FB;
    // Played for food laid in a free trail instead of foodItemSpawned_FB, when set: a trail sounds
    // unlike drops into slots.
    Ref<FeedbackPlayer> foodItemLaid_FB;
    Ref<FeedbackPlayer> perfection_FB;
    Ref<TextLabel> perfection_text;

    static constexpr float kSpawnGateSeconds = 0.01f;
    static constexpr float kSlotDropHeight = 1.0f;
    static constexpr float kFreeDropHeight = 0.75f;
    static constexpr float kPlacedDelay = 0.5f;

    // The set selected last; it stays remembered after it is unselected.
    FoodItemSet* Selected_FoodItemSet() const;
    // The sound step of the spawn feedback whose pitch is set; null without one.
    FeedbackSound* foodSpawnSound() const;

    // Bound to the buttons.
    void UndoButtonClicked();
    void ReloadButtonclicked();

    // Event handlers, subscribed in this order while active.
    void Set_Selected_FoodItemSet(FoodItemSet* set);
    void SpawnAndPlace(glm::vec3 position, glm::quat placeRot);
    void SpawnAndPlace(Placement* placement, glm::quat placeRot);
    void ResetAudioPitch();
    void PlayerPerfectionFB(const std::string& pfText);
    void OnMiniLvlState(MiniLevelState miniLevelState, MiniLevelType miniLevelType);
    void OnLunchBoxState(LunchBoxState lunchBoxState);

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;

private:
    // Copies the templates of the selected set's type at `position`; empty when nothing may be
    // created (no set, set empty, gate closed, no row or template for the type).
    std::vector<FoodItem*> Spawn(const glm::vec3& position, const glm::quat& placeRot);
    // The steps every creation ends with: announce, close the gate, sound.
    void AfterSpawn(FoodItem& item, FeedbackPlayer* feedback);
    Routine DisableSpawnAndEnable();
    void IncrementAudioPitch();
    void ShowButtons(bool show);
    // Reload pressed while an interstitial is under way: runs once that one has ended.
    Routine ReloadAfterRunningAd();

    // Undo and reload take effect only while the box is not closing.
    void RaiseUndo();
    void RaiseReload();

    Ref<FoodItemSet> m_Selected_FoodItemSet;
    int m_gateRoutines = 0;  // DisableSpawnAndEnable routines still waiting to reopen the gate
    bool m_reloadWaiting = false;
    bool m_boxClosing = false;  // the box in play has started to close
};
