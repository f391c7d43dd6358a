#include "placing/placement_projection.h"

#include <glm/geometric.hpp>

#include "box/food_item.h"
#include "placing/placement_projection_contact.h"
#include "placing/placement_projections.h"
#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"

int PlacementProjection::s_PPColor() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}

void PlacementProjection::OnActivate() {
    meshRenderer = gameObject().GetComponent<MeshRenderer>();
    pps_ref = gameObject().GetComponentInParent<PlacementProjections>();
    foodItem = gameObject().GetComponent<FoodItem>();
    bordersTouching = false;
    PlayerInputEvents::s_OnUserTapandHoldingInp_event.Subscribe<&PlacementProjection::SendPlacementEvent_OnDrag>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Subscribe<&PlacementProjection::SendPlacementEvent_OnRelease>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Subscribe<&PlacementProjection::ResetPositions>(this);
}

void PlacementProjection::OnDeactivate() {
    if (pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
    PlayerInputEvents::s_OnUserTapandHoldingInp_event.Unsubscribe<&PlacementProjection::SendPlacementEvent_OnDrag>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Unsubscribe<&PlacementProjection::SendPlacementEvent_OnRelease>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Unsubscribe<&PlacementProjection::ResetPositions>(this);
}

void PlacementProjection::ChangeMaterialColor(const glm::vec4& materialColor) {
    mpb.SetColor(s_PPColor(), materialColor);
    if (meshRenderer) meshRenderer->SetPropertyBlock(mpb);
}

void PlacementProjection::OnTriggerStay(Collider& other) {
    if (MarkerTurnsRedOnStay(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->RedColor());
}

void PlacementProjection::OnTriggerExit(Collider& other) {
    if (MarkerTurnsGreenOnExit(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
}

void PlacementProjection::Place() { s_OnPlaceFoodItem_event.Raise(transform().position(), transform().rotation()); }

void PlacementProjection::SendPlacementEvent_OnDrag() {
    const FoodItem* food = foodItem.Get();
    if (bordersTouching || food == nullptr || food->Data().TapAndReleaseToPlaceOnly) return;
    const glm::vec3 here = transform().position();
    if (postions.empty()) postions.push_back(here);
    if (glm::distance(here, postions.front()) > kFirstItemDistance && postions.size() <= 1) {
        postions.push_back(here);
        Place();
    }
    if (glm::distance(here, postions.back()) > food->Data().SpawnOffset) {
        postions.push_back(here);
        Place();
    }
}

void PlacementProjection::SendPlacementEvent_OnRelease() {
    const FoodItem* food = foodItem.Get();
    if (bordersTouching || food == nullptr) return;
    if (food->Data().TapAndReleaseToPlaceOnly) {
        Place();
    } else if (postions.size() == 1) {
        Place();  // pressed but never moved: a tap lays one item
    }
}

void PlacementProjection::ResetPositions() { postions.clear(); }
