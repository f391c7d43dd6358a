/*
 * Asks for food on the slot of the placement point last reported under the finger. SetPlacement
 * keeps that point and its slot as a pair, and SendPlaceEvent_OnDrag, run on the physics-step
 * input event, checks the slot against the food's data and raises the place event. The point's own
 * state is the latch between the two: a request sets it to Triggered, and nothing more is asked
 * there until it is UnTriggered again.
 */
#include "placing/placement_projector.h"

#include "box/food_item.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "placing/placement_projection_contact.h"
#include "placing/placement_projectors.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"

int PlacementProjector::s_PPColor() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}

void PlacementProjector::VisitFields(FieldVisitor& v) { v.Field("meshRenderers", meshRenderers); }

void PlacementProjector::OnActivate() {
    pps_ref = gameObject().GetComponentInParent<PlacementProjectors>();
    myFoodItem = gameObject().GetComponent<FoodItem>();
    Listen<&PlacementProjector::SetPlacement>(FoodPlacerRaycastEvents::s_OnPlacementPoint_hit_event);
    Listen<&PlacementProjector::SendPlaceEvent_OnDrag>(PlayerInputEvents::s_OnUserTapandHoldingInp_FixedUpdate_event);
}

void PlacementProjector::OnDeactivate() {
    // Cleared on hiding, so the next showing does not start with a border contact from the last
    // one.
    bordersTouching = false;
    if (pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
}

void PlacementProjector::ChangeMaterialColor(const glm::vec4& materialColor) {
    mpb.SetColor(s_PPColor(), materialColor);
    for (const Ref<MeshRenderer>& r : meshRenderers)
        if (r) r->SetPropertyBlock(mpb);
}

void PlacementProjector::OnTriggerStay(Collider& other) {
    if (MarkerTurnsRedOnStay(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->RedColor());
}

void PlacementProjector::OnTriggerExit(Collider& other) {
    if (MarkerTurnsGreenOnExit(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
}

// Point and slot change together here, so the slot tested while dragging is the current point's
// parent.
void PlacementProjector::MakeCurrent(PlacementPoint& point) {
    current_PlacementPoint = &point;
    current_Placement = point.Parent;
}

void PlacementProjector::SetPlacement(PlacementPoint* placementPoint) {
    // A null report leaves the previous point current.
    if (placementPoint == nullptr) return;
    PlacementPoint* current = current_PlacementPoint.Get();
    if (current == nullptr) {
        MakeCurrent(*placementPoint);
        return;
    }
    // Re-arming the same point here would let a resting finger place again on later steps. Going
    // from A to B and back to A does re-arm A, at the moment B is reported.
    if (current == placementPoint) return;
    // Moving on re-arms the point left behind, so coming back to it can place again.
    if (current->State != PlacementPointState::UnTriggered) current->ChangeState(PlacementPointState::UnTriggered);
    MakeCurrent(*placementPoint);
}

void PlacementProjector::SendPlaceEvent_OnDrag() {
    PlacementPoint* point = current_PlacementPoint.Get();
    Placement* slot = current_Placement.Get();
    const FoodItem* food = myFoodItem.Get();
    if (point == nullptr || slot == nullptr || food == nullptr || point->State != PlacementPointState::UnTriggered) return;
    const FoodItemData& data = food->Data();
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);

    // A Blocked slot fails this test and the stacking one below; a Used slot can only pass the one
    // below.
    if (slot->State != PlacementState::Used && slot->State != PlacementState::Blocked && slot->Type() == data.RequiredPlacementType) {
        s_OnPlaceFoodItem_event.Raise(slot, identity);
        // Set whatever the placer did with the request, so a refused one is not repeated on the
        // next step either.
        point->ChangeState(PlacementPointState::Triggered);
    }
    // Right after a fresh placement the placer's spawn gate refuses this one, so a step makes at
    // most one item.
    if (slot->State == PlacementState::Used && data.CanStack && slot->Type() == data.RequiredPlacementType && slot->CanBeStacked) {
        s_OnPlaceFoodItem_event.Raise(slot, identity);
        point->ChangeState(PlacementPointState::Triggered);
    }
}
