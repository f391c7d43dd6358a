#pragma once
// The food offer of one regular mini-level: its food sets, which of them have run empty, and the
// moment all of them are used up, when s_FoodSetsEmpty_event (1.25 s later, if still true) tells the
// lunch box to close. With advertisements on it asks for an interstitial at fixed counts of emptied
// sets: every second set in the very first mini-level, every third one after that.
//
// Whenever every set is empty and this check asks for no interstitial, the offer finishes, whatever
// the count: a one-set offer never reaches the counts above, and a count that already had its
// interstitial (an undo or reload after it, then the sets emptied again) must not leave the box open
// for good.
#include <vector>

#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class FoodItem;
class FoodItemSet;
class GameObject;

class LevelFoodSetting : public Component, public LevelFoodSettingEvents {
    TIFFIN_COMPONENT(LevelFoodSetting)

    static constexpr float kRecheckDelay = 1.25f;
    static constexpr float kAdDelay = 1.0f;

    std::vector<Ref<FoodItemSet>> foodItemSets;  // collected on the first frame, hierarchy order
    std::vector<Ref<FoodItemSet>> emptySets;  // in the order noticed, since the last reset
    Ref<GameObject> tutorial_SelectGobj;  // "select a set" hint
    Ref<GameObject> tutorial_ScrollGobj;  // "scroll the shelf" hint
    // An interstitial was already requested for the current count of empty sets.
    bool adPlayCheck = false;

    // Run after every food item that enters the box.
    void CheckForEmptySets(FoodItem* foodItem);
    void ResetEmptyList();
    void DisableSelectTutorial(FoodItem* foodItem);
    void DisableScrollTutorial();
    void DisableScrollTutorial(FoodItem* foodItem);
    void EnableScrollTutorial();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    bool AllEmpty() const { return emptySets.size() == foodItemSets.size(); }
    void FinishIfAllEmpty();
    void Finish();
    void RequestAd(const char* location);
    Routine DelayRecheckForEmptySets();
};
