#pragma once
// A perfection region of the box. While the pointer is held, the region under it is the active
// one and is credited with every food item that enters the box; when a food set has just run
// empty, the region that got the whole set in one stroke earns the next praise word.
#include <string>
#include <vector>

#include "flow/events/box_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class FoodItem;
class FoodItemSet;

class PerfectionChecker : public Component, public PerfectionCheckerEvents {
    TIFFIN_COMPONENT(PerfectionChecker)

    std::vector<std::string> texts;  // the praise words, built on the first frame
    bool isRayhitting = false;  // this region is the active one
    // Credited in the current stroke, without duplicates.
    std::vector<Ref<FoodItem>> placedFoodItems;
    // Index of the next praise word, shared by every region and kept for the whole run.
    static inline int s_TextsIndexValue = 0;

    // The placer's ray cast calls this on the region it hits, passing that region.
    void CallPerfectioCheckerEvent(PerfectionChecker* checker);
    void EnableRayHitting(PerfectionChecker* checker);

    void OnFoodAdded(FoodItem* item);
    void ResetList();
    void OnFoodItemSetEmpty(FoodItemSet* set);

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    Routine DelayCheck(Ref<FoodItemSet> set);
};
