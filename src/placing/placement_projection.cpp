/*
 * Turns a held and released press into requests for food at the marker's own position and
 * rotation. Each drag event refreshes the colour, records positions in postions and raises the
 * place event once the marker has moved far enough; the release event lays the single item of a
 * tap and then empties the list. Two separate conditions hold placing back: bordersTouching, kept
 * by the trigger callbacks, and a ray check for slot cells below.
 */
#include "placing/placement_projection.h"

#include <glm/geometric.hpp>

#include "box/food_item.h"
#include "flow/events/tags_and_layers.h"
#include "placing/placement_projection_contact.h"
#include "placing/placement_projections.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"

int PlacementProjection::s_PPColor() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}

void PlacementProjection::OnActivate() {
    // The look may be a child of the marker (a flat plate under an upright trigger volume). The
    // children are not yet marked active while their parent's hooks run, hence the inactive ones.
    meshRenderer = gameObject().GetComponentInChildren<MeshRenderer>(true);
    pps_ref = gameObject().GetComponentInParent<PlacementProjections>();
    foodItem = gameObject().GetComponent<FoodItem>();
    // A flag left true from the last showing would block placing until a border was left.
    bordersTouching = false;
    Listen<&PlacementProjection::SendPlacementEvent_OnDrag>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&PlacementProjection::SendPlacementEvent_OnRelease>(PlayerInputEvents::s_OnUserReleasedInp_event);
    // Must follow SendPlacementEvent_OnRelease, which reads the list to tell a tap from a drag.
    Listen<&PlacementProjection::ResetPositions>(PlayerInputEvents::s_OnUserReleasedInp_event);
}

void PlacementProjection::OnDeactivate() {
    m_overSlotArea = false;
    if (pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
}

void PlacementProjection::ChangeMaterialColor(const glm::vec4& materialColor) {
    mpb.SetColor(s_PPColor(), materialColor);
    if (meshRenderer) meshRenderer->SetPropertyBlock(mpb);
}

void PlacementProjection::OnTriggerStay(Collider& other) {
    // The contact check stands first so that bordersTouching is updated even without a manager to
    // supply colours.
    if (MarkerTurnsRedOnStay(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->RedColor());
}

void PlacementProjection::OnTriggerExit(Collider& other) {
    if (MarkerTurnsGreenOnExit(other, bordersTouching) && pps_ref) ChangeMaterialColor(pps_ref->GreenColor());
}

bool PlacementProjection::OverSlotArea() const {
    const int layer = Layers::NameToLayer(TagsAndLayers::SlotArea_layer);
    // A negative layer cannot be used in the shift that builds the ray mask below.
    if (layer < 0) return false;
    const BoxCollider* box = gameObject().GetComponent<BoxCollider>();
    const glm::vec3 centre = box ? box->center : glm::vec3(0.0f);
    const glm::vec3 half = box ? box->size * 0.5f : glm::vec3(0.0f);
    // Straight down through the centre and the four corners of the footprint: a slot cell is
    // larger than the marker, so any overlap puts one of them over it.
    for (const glm::vec2 c : {glm::vec2(0, 0), glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(1, 1)}) {
        const glm::vec3 at = transform().TransformPoint(centre + glm::vec3(c.x * half.x, 0.0f, c.y * half.z));
        RaycastHit hit;
        // The ray runs from 2 above the point to 2 below it.
        if (Physics::Raycast(at + glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), hit, 4.0f, 1u << layer)) return true;
    }
    return false;
}

void PlacementProjection::ShowOverSlotArea(bool over) {
    if (over == m_overSlotArea) return;
    m_overSlotArea = over;
    if (pps_ref) ChangeMaterialColor(over || bordersTouching ? pps_ref->RedColor() : pps_ref->GreenColor());
}

void PlacementProjection::Place() { s_OnPlaceFoodItem_event.Raise(transform().position(), transform().rotation()); }

void PlacementProjection::SendPlacementEvent_OnDrag() {
    const FoodItem* food = foodItem.Get();
    // Runs before the early return so that the colour also follows for food that is laid only on
    // release.
    ShowOverSlotArea(OverSlotArea());
    if (bordersTouching || m_overSlotArea || food == nullptr || food->Data().TapAndReleaseToPlaceOnly) return;
    const glm::vec3 here = transform().position();
    if (postions.empty()) postions.push_back(here);
    // With a SpawnOffset of 0.5, a drag from 0 to 0.02 lays the first item and the next one comes
    // beyond 0.52. A first jump straight to 0.6 lays only one, because the push makes the distance
    // tested below 0.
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
    // Casts the rays again, since m_overSlotArea only holds the answer of the last drag event.
    if (bordersTouching || OverSlotArea() || food == nullptr) return;
    // Pressed but never moved, a tap lays one item too.
    if (food->Data().TapAndReleaseToPlaceOnly || postions.size() == 1) Place();
}

void PlacementProjection::ResetPositions() { postions.clear(); }
