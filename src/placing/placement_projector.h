#pragma once
// The slot marker of one food type (a child of PlacementProjectors' root, with trigger volume,
// renderers and a FoodItem whose data is the projected food). While the finger is held over a
// placement point it asks the food placer, every physics step, for food on that point's slot:
//   fresh:   the slot is neither Used nor Blocked and its footprint is the food's;
//   stacked: the slot is Used, the footprints match, the food can stack and the slot takes more.
// A point gives one item until it is re-armed: by the release, or by the finger moving on to
// another point. Touching a wall or divider turns the marker red, as a hint only.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/render/material_property_block.h"

class Collider;
class FieldVisitor;
class FoodItem;
class MeshRenderer;
class Placement;
class PlacementPoint;
class PlacementProjectors;

class PlacementProjector : public Component, public PlacementProjectorEvents {
    TIFFIN_COMPONENT(PlacementProjector)

    bool bordersTouching = false;
    std::vector<Ref<MeshRenderer>> meshRenderers;  // the renderers to colour; scene data
    MaterialPropertyBlock mpb;
    Ref<PlacementProjectors> pps_ref;  // the manager among its ancestors
    Ref<FoodItem> myFoodItem;  // on the same object: the projected food
    Ref<PlacementPoint> current_PlacementPoint;
    Ref<Placement> current_Placement;

    MaterialPropertyBlock& MPB() { return mpb; }
    void ChangeMaterialColor(const glm::vec4& materialColor);

    // Event handlers while active.
    void SetPlacement(PlacementPoint* placementPoint);
    void SendPlaceEvent_OnDrag();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void MakeCurrent(PlacementPoint& point);
    static int s_PPColor();  // the "_Color" property, looked up once
};
