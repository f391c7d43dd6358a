#include "box/placement.h"

#include <algorithm>

#include "box/food_item.h"
#include "flow/events/box_events.h"
#include "platform/fields.h"
#include "platform/game_object.h"

namespace {
// Undo and reload destroy items; one on its way out counts as gone already.
bool Gone(const Ref<FoodItem>& item) { return !item || item->gameObject().destroyed(); }
}  // namespace

void Placement::VisitFields(FieldVisitor& v) {
    v.Field("type", type);
    v.Field("placementHighlight", placementHighlight);
}

void Placement::OnActivate() {
    if (DropDestroyedItems()) CanBeStacked = true;
    Listen<&Placement::RemoveStackedFoodItem>(LunchBoxEvents::s_FoodItemRemoved_event);
}

void Placement::OnFirstFrame() { CanBeStacked = true; }

void Placement::ChangeState(PlacementState state) {
    if (State != state) State = state;
    GameObject* highlight = placementHighlight.Get();
    if (!highlight) return;
    switch (state) {
        case PlacementState::NotUsed: highlight->SetActive(true); break;
        case PlacementState::Used:
        case PlacementState::Blocked: highlight->SetActive(false); break;
        case PlacementState::none: break;
    }
}

bool Placement::DropDestroyedItems() {
    const auto before = stackableFoodItems.size();
    std::erase_if(stackableFoodItems, Gone);
    return stackableFoodItems.size() != before;
}

void Placement::AddFoodItem(FoodItem* item) {
    if (item && std::find(stackableFoodItems.begin(), stackableFoodItems.end(), item) == stackableFoodItems.end())
        stackableFoodItems.emplace_back(item);
    currentStackSize = 0.0f;
    // An item that was destroyed was undone (or reloaded); it must not keep the stack closed. Undo
    // reopens the slot itself when the slot hears about it, but a slot that was hidden at the time
    // (or shown only during that very undo) hears nothing and would otherwise stay closed for good.
    if (DropDestroyedItems()) CanBeStacked = true;
    for (const Ref<FoodItem>& registered : stackableFoodItems) {
        if (!registered->Data().CanStack) CanBeStacked = false;
        currentStackSize += registered->transform().localScale().y * 0.5f;
    }
    if (currentStackSize > maxStackSize) CanBeStacked = false;
}

void Placement::ResetStackable() {
    stackableFoodItems.clear();
    currentStackSize = 0.0f;
    CanBeStacked = true;
}

void Placement::RemoveStackedFoodItem(FoodItem* removed) {
    DropDestroyedItems();
    auto it = std::find(stackableFoodItems.begin(), stackableFoodItems.end(), removed);
    if (it == stackableFoodItems.end()) return;
    stackableFoodItems.erase(it);
    CanBeStacked = true;
}
