#pragma once
// Watches the box's overflow volume above the rim: food that has settled and still pokes into it
// sticks out of the box, and while any does the red mesh, the overflow text and the overflow
// effect show it. A warning only; play goes on.
#include <vector>

#include "flow/events/box_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class Collider;
class FeedbackPlayer;
class FieldVisitor;
class FoodItem;
class MeshRenderer;

class OverFlowCollider : public Component, public OverFlowColliderEvents {
    TIFFIN_COMPONENT(OverFlowCollider)

    // Settled food known to stick out, without duplicates.
    std::vector<Ref<FoodItem>> m_OverFlowedItems;
    Ref<MeshRenderer> m_MeshRenderer;  // the red mesh, found on the first frame
    Ref<GameObject> overflowText_Gobj;
    Ref<FeedbackPlayer> overflow_FB;
    bool FoodOverflow = false;  // true while the warning shows
    bool calledOnce = false;
    // Speed (units per second) below which a placed item counts as at rest.
    static constexpr float kRestSpeed = 0.05f;

    const std::vector<Ref<FoodItem>>& FoodItems() const { return m_OverFlowedItems; }

    // An item was undone.
    void RemoveItems(FoodItem* item);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    // Shows or hides the warning by the list as it is when the wait ends.
    Routine EnableRedHighlight(float delay);
};
