#pragma once
// One footprint slot of a box floor. Slots of different footprints overlap, so a slot is blocked
// while food of another footprint lies on it; a used slot takes more food on top while the stack
// stays low and every item in it allows stacking.
//
// The placer, placing food on a slot:  item.SetMyPlacement(&slot); slot.ChangeState(Used); slot.AddFoodItem(&item);
// The projector's rule, with the food in hand D and the point under the pointer UnTriggered:
//   fresh:   (State none or NotUsed) and Type() == D.RequiredPlacementType
//   stacked: State Used and Type() == D.RequiredPlacementType and D.CanStack and CanBeStacked
#include <cstdint>
#include <vector>

#include "box/food_item_data.h"
#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class FieldVisitor;
class FoodItem;

enum class PlacementState : int32_t {
    none = 0,  // never touched
    NotUsed = 1,  // free, highlight shown
    Used = 2,  // food was placed on it
    Blocked = 3,  // food of another footprint lies on it
};
TIFFIN_ENUM_NAMES(PlacementState, none, NotUsed, Used, Blocked)

class Placement : public Component {
    TIFFIN_COMPONENT(Placement)

    static constexpr float maxStackSize = 0.2f;

    PlacementType type = PlacementType::none;  // scene data
    PlacementState State = PlacementState::none;
    Ref<GameObject> placementHighlight;  // shown while the slot is free
    // Items registered on this slot, in order, without duplicates.
    std::vector<Ref<FoodItem>> stackableFoodItems;
    float currentStackSize = 0.0f;  // as computed by the last registration
    bool CanBeStacked = false;  // true from the first frame

    PlacementType Type() const { return type; }

    // Sets State when it differs, then applies the highlight of the requested state even when it
    // did not: NotUsed shows it, Used and Blocked hide it, none leaves it.
    void ChangeState(PlacementState state);
    // Registers the item and recomputes the stacking allowance.
    void AddFoodItem(FoodItem* item);
    void ResetStackable();
    // An item was undone: it no longer holds the stack down.
    void RemoveStackedFoodItem(FoodItem* removed);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    bool DropDestroyedItems();
};
