#pragma once
// Keeps the hand under the finger (at its own height), casts the pick ray from the camera through
// the finger while the hand is empty, and the placement ray straight down from the hand while it
// holds an item. The layer code alone decides a commit; the kinds only decide the tint.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class SpecialItemPlacer;

class SpecialItemPlacerRaycast : public Component {
    TIFFIN_COMPONENT(SpecialItemPlacerRaycast)

    float m_RayDistance = 15.0f;
    std::vector<std::string> specialItem_Layer;  // layer names the pick ray may hit
    std::vector<std::string> placementCollider_layer;  // layer names the placement ray may hit
    Ref<SpecialItemPlacer> specialItemPlacer_ref;

    // Finger handlers, subscribed in this order.
    void SnapOnInitialClick();
    void RaycastToPickOneItem();
    void RaycastOnPlacementCollider();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
};
