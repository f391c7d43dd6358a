#pragma once
// One per box: shows only the slots whose footprint matches the food in hand, and resets every
// slot on reload.
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

class FoodItem;
class Placement;

class PlacementsHandler : public Component {
    TIFFIN_COMPONENT(PlacementsHandler)

    // Every slot below the handler, in hierarchy order, collected on the first frame.
    std::vector<Ref<Placement>> allPlacements;

    // Shows exactly the slots of the item's footprint.
    void CheckAndEnablePlacements(FoodItem* item);
    void DisableAllPlacements();
    void ResetAllPlacements();

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
};
