/*
 * Keeps a slot's Blocked state in step with the food of other footprints lying in the trigger
 * volume. Physics contacts put items in blockedFoods and block the slot; removal events take them
 * out, and once none is left the slot returns to NotUsed. Releasing the pointer re-arms the point.
 */
#include "box/placement_point.h"

#include <algorithm>

#include "box/food_item.h"
#include "box/placement.h"
#include "flow/events/box_events.h"
#include "flow/events/placing_events.h"
#include "flow/events/tags_and_layers.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/physics.h"

void PlacementPoint::ChangeState(PlacementPointState state) {
    if (State != state) State = state;
}

void PlacementPoint::OnActivate() {
    ChangeState(PlacementPointState::UnTriggered);
    Listen<&PlacementPoint::OnReleased>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&PlacementPoint::OnRemovedFoodItem>(LunchBoxEvents::s_FoodItemRemoved_event);
    // The blocking items were forgotten when the point was hidden: the slot is free until the next
    // physics step finds them again.
    if (Parent) UnblockIfClear();
}

// A hidden point hears no removals, so a list kept while hidden could hold the slot Blocked for
// food that is gone.
void PlacementPoint::OnDeactivate() { blockedFoods.clear(); }

void PlacementPoint::OnFirstFrame() {
    ChangeState(PlacementPointState::UnTriggered);
    Parent = gameObject().GetComponentInParent<Placement>();
}

void PlacementPoint::OnReleased() { ChangeState(PlacementPointState::UnTriggered); }

void PlacementPoint::OnTriggerStay(Collider& other) {
    if (other.gameObject().layer() != Layers::NameToLayer(TagsAndLayers::FoodItem_layer)) return;
    FoodItem* item = other.gameObject().GetComponentInParent<FoodItem>();
    Placement* parent = Parent.Get();
    if (!item || !parent) return;
    // Food of the slot's own footprint belongs here and must not block it.
    if (item->Data().RequiredPlacementType == parent->Type()) return;
    parent->ChangeState(PlacementState::Blocked);  // hides the highlight, also when already blocked
    if (std::find(blockedFoods.begin(), blockedFoods.end(), item) == blockedFoods.end()) blockedFoods.emplace_back(item);
}

void PlacementPoint::OnRemovedFoodItem(FoodItem* removed) {
    auto it = std::find(blockedFoods.begin(), blockedFoods.end(), removed);
    if (it != blockedFoods.end()) blockedFoods.erase(it);
    UnblockIfClear();
}

void PlacementPoint::UnblockIfClear() {
    Placement* parent = Parent.Get();
    // A Used slot keeps its state when foreign food leaves; only Blocked is undone.
    if (blockedFoods.empty() && parent && parent->State == PlacementState::Blocked) parent->ChangeState(PlacementState::NotUsed);
}
