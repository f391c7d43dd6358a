/*
 * Turns the held finger into picks and placements for the placer on the same object. Each
 * tap-and-hold event moves this object under the finger, then the placer's State decides which ray
 * applies: NoItem allows the pick ray, PickedItem the placement ray. A hit changes that State
 * through the placer, so the other ray takes over. Movement of the items themselves is left to the
 * placer.
 */
#include "special/special_item_placer_raycast.h"

#include "flow/events/placing_events.h"
#include "flow/events/tags_and_layers.h"
#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "special/placement_collider.h"
#include "special/special_item.h"
#include "special/special_item_placer.h"

namespace {

// Searches up through the parents, so a hit on a child object still finds the code; 0 is used when
// there is none.
int CodeOf(const GameObject& o) {
    const PlacementLayerCode* code = o.GetComponentInParent<PlacementLayerCode>();
    return code ? code->LayerCode().Code : 0;
}

}  // namespace

void SpecialItemPlacerRaycast::VisitFields(FieldVisitor& v) {
    v.Field("m_RayDistance", m_RayDistance);
    v.Field("specialItem_Layer", specialItem_Layer);
    v.Field("placementCollider_layer", placementCollider_layer);
}

void SpecialItemPlacerRaycast::OnActivate() {
    Listen<&SpecialItemPlacerRaycast::SnapOnInitialClick>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&SpecialItemPlacerRaycast::RaycastToPickOneItem>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&SpecialItemPlacerRaycast::RaycastOnPlacementCollider>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
}

void SpecialItemPlacerRaycast::OnFirstFrame() { specialItemPlacer_ref = gameObject().GetComponent<SpecialItemPlacer>(); }

void SpecialItemPlacerRaycast::SnapOnInitialClick() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const Transform& view = camera->transform();
    // ScreenToWorldPoint takes depth along the view direction, not straight distance. With the
    // view along z and the hand at offset (3, 0, 4), the distance is 5 but the depth is 4.
    const float depth = glm::dot(transform().position() - view.position(), view.forward());
    const glm::vec2 finger = Input::mousePosition();
    const glm::vec3 point = camera->ScreenToWorldPoint({finger.x, finger.y, depth});
    glm::vec3 position = transform().position();
    position.x = point.x;
    position.z = point.z;
    transform().SetPosition(position);
}

void SpecialItemPlacerRaycast::RaycastToPickOneItem() {
    SpecialItemPlacer* placer = specialItemPlacer_ref.Get();
    const Camera* camera = Camera::main();
    if (!placer || !camera || placer->State != SpecialItemPlacerState::NoItem) return;
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit, m_RayDistance, Layers::GetMask(specialItem_Layer))) return;
    // The mask comes from an editable field, but the hit must also lie on this one layer, so
    // adding a name to specialItem_Layer does not by itself make that layer pickable.
    if (hit.gameObject().layer() != Layers::NameToLayer(TagsAndLayers::SpecialItem_layer)) return;
    SpecialItem* item = hit.gameObject().GetComponentInParent<SpecialItem>();
    // Items in the hand, in flight or resting on an outline are not Unpicked and are passed over.
    if (!item || item->State != SpecialItemState::Unpicked) return;
    placer->AddItem(item);
    // Follows AddItem because entering PickedItem raises the picked event, by which time the item
    // is already in the hand.
    placer->ChangeState(SpecialItemPlacerState::PickedItem);
}

void SpecialItemPlacerRaycast::RaycastOnPlacementCollider() {
    SpecialItemPlacer* placer = specialItemPlacer_ref.Get();
    if (!placer || placer->State != SpecialItemPlacerState::PickedItem) return;
    SpecialItem* item = placer->PickedItem();
    if (!item) return;
    // What lies under the item as the player sees it: the ray from the eye through the item's
    // visible middle (straight down from the hand only without a camera). Under a tilted camera
    // the spot straight below the hand lies well off the outline the item is held over.
    Ray ray{transform().position(), -transform().up()};
    float length = m_RayDistance;
    if (const Camera* camera = Camera::main()) {
        const glm::vec3 centre = item->VisibleCentre();
        const glm::vec3 screen = camera->WorldToScreenPoint(centre);
        ray = camera->ScreenPointToRay({screen.x, screen.y});
        // The ray now starts at the eye, so the distance to the item is added to keep about the
        // same reach beyond it: 15 becomes 25 for an item 10 units away.
        length += glm::distance(camera->transform().position(), centre);
    }
    // Done before the cast, so the aim follows the item even when no outline is hit.
    placer->ShowAimWhere(ray);
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, length, Layers::GetMask(placementCollider_layer))) {
        // A miss leaves the tint and the wrong-outline flag as they are, so both last until the
        // hand is emptied.
        item->ChangeState(SpecialItemState::Picked);
        return;
    }
    PlacementCollider* outline = hit.gameObject().GetComponentInParent<PlacementCollider>();
    if (!outline) return;
    const int itemCode = CodeOf(item->gameObject());
    const int outlineCode = CodeOf(outline->gameObject());
    const SpecialItemMarker* marker = outline->gameObject().GetComponent<SpecialItemMarker>();
    // An outline without a marker counts as none, which differs from every real kind and so leads
    // to the red tint.
    const SpecialItemType outlineType = marker ? marker->Type() : SpecialItemType::none;
    const SpecialItemType itemType = item->Type();
    if (itemCode == outlineCode) {
        // The outline must be set before AddPlacingItems, since PlaceItems drops an item that has
        // none.
        item->SetPlacementCollider(outline);
        item->ChangeState(SpecialItemState::Placing);
        placer->AddPlacingItems(item);
        // AddPlacingItems has already entered NoItem, which hides the aim and whitens it, so this
        // colour goes onto a hidden aim.
        placer->UpdateThreeDDottedAim(placer->GreenColor());
    }
    // Equal codes with different kinds still commit, and only the tint turns red. Different codes
    // leave the item in the hand and set the flag that makes ReleasePickedItem play the refused
    // feedback.
    if (itemType != outlineType || itemCode != outlineCode) {
        placer->UpdateThreeDDottedAim(placer->RedColor());
        if (itemCode != outlineCode) placer->SetOverWrongOutline(true);
    }
}
