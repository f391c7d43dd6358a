#pragma once
// A trigger volume under a slot: the target of the placing ray, and the sensor that blocks its
// slot while food of another footprint lies in it. A point gives one placement until re-armed.
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class Collider;
class FieldVisitor;
class FoodItem;
class Placement;

enum class PlacementPointState : int32_t {
    none = 0,
    UnTriggered = 1,  // armed: the projector may place through it
    Triggered = 2,  // placed through; waits for a release or for the pointer to move on
};
TIFFIN_ENUM_NAMES(PlacementPointState, none, UnTriggered, Triggered)

class PlacementPoint : public Component {
    TIFFIN_COMPONENT(PlacementPoint)

    PlacementPointState State = PlacementPointState::none;
    Ref<Placement> Parent;  // the slot among the point's ancestors, found on the first frame
    // Food of other footprints known to lie in the volume, without duplicates.
    std::vector<Ref<FoodItem>> blockedFoods;

    // Sets State when it differs; nothing else.
    void ChangeState(PlacementPointState state);

    void OnReleased();
    void OnRemovedFoodItem(FoodItem* removed);

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnTriggerStay(Collider& other) override;

private:
    void UnblockIfClear();
};
