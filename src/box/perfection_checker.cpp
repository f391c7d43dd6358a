#include "box/perfection_checker.h"

#include <algorithm>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/praise_words.h"
#include "flow/events/placing_events.h"

void PerfectionChecker::OnCreate() {
    // Kept while inactive too, so a hidden region still knows which region is the active one.
    ListenUntilDestroyed<&PerfectionChecker::EnableRayHitting>(s_PerfectionChecker_event);
}

void PerfectionChecker::OnActivate() {
    Listen<&PerfectionChecker::OnFoodAdded>(LunchBoxEvents::s_FoodItemAdded_event);
    Listen<&PerfectionChecker::ResetList>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&PerfectionChecker::OnFoodItemSetEmpty>(FoodItemSetEvents::s_FoodItemSet_NumOfFoods_Empty_event);
}

void PerfectionChecker::OnFirstFrame() {
    const auto& words = PraiseWords();
    texts.insert(texts.end(), words.begin(), words.end());
}

void PerfectionChecker::CallPerfectioCheckerEvent(PerfectionChecker* checker) { s_PerfectionChecker_event.Raise(checker); }

void PerfectionChecker::EnableRayHitting(PerfectionChecker* checker) { isRayhitting = checker == this; }

void PerfectionChecker::OnFoodAdded(FoodItem* item) {
    if (isRayhitting && item && std::find(placedFoodItems.begin(), placedFoodItems.end(), item) == placedFoodItems.end())
        placedFoodItems.emplace_back(item);
}

void PerfectionChecker::ResetList() { placedFoodItems.clear(); }

void PerfectionChecker::OnFoodItemSetEmpty(FoodItemSet* set) { StartRoutine(DelayCheck(Ref<FoodItemSet>(set))); }

Routine PerfectionChecker::DelayCheck(Ref<FoodItemSet> set) {
    // A set says it is empty while its last item is being made, before that item enters the box;
    // after this wait the last item has been credited.
    co_await Wait(0.05);
    if (set && set->NumberOfFoodItems() == static_cast<int>(placedFoodItems.size()))
        s_Perfection_event.Raise(TakePraiseWord(texts, s_TextsIndexValue));
    placedFoodItems.clear();
}
