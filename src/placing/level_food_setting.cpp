/*
 * Watches the food sets below this object and reports when they have all run out. Each added food
 * item triggers a count of the sets newly found empty; certain counts request an interstitial, and
 * the check for the end then runs when that completes instead of at once. The end is confirmed
 * after a delay before s_FoodSetsEmpty_event is raised. Undo and reload clear the count, and the
 * same events drive the select and scroll hints.
 */
#include "placing/level_food_setting.h"

#include <algorithm>

#include "box/food_item_set.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/events/box_events.h"
#include "flow/simple_save_system.h"
#include "placing/three_d_scroll_bar.h"
#include "platform/fields.h"
#include "platform/game_object.h"

void LevelFoodSetting::VisitFields(FieldVisitor& v) {
    v.Field("tutorial_SelectGobj", tutorial_SelectGobj);
    v.Field("tutorial_ScrollGobj", tutorial_ScrollGobj);
    v.Field("adPlayCheck", adPlayCheck);
}

void LevelFoodSetting::OnFirstFrame() {
    // The sets are gathered once, on the first frame; one added under this object later is not
    // watched.
    for (FoodItemSet* set : gameObject().GetComponentsInChildren<FoodItemSet>()) foodItemSets.emplace_back(set);
}

void LevelFoodSetting::OnActivate() {
    Listen<&LevelFoodSetting::CheckForEmptySets>(LunchBoxEvents::s_FoodItemAdded_event);
    Listen<&LevelFoodSetting::ResetEmptyList>(FoodPlacerEvents::s_UndoButtonClicked_event);
    Listen<&LevelFoodSetting::ResetEmptyList>(FoodPlacerEvents::s_ReloadButtonClicked_event);
    SetShown(tutorial_SelectGobj, true);
    Listen<&LevelFoodSetting::DisableSelectTutorial>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<static_cast<void (LevelFoodSetting::*)()>(&LevelFoodSetting::DisableScrollTutorial)>(
        FoodPlacerRaycastEvents::s_ScrollStarted_event);
    Listen<static_cast<void (LevelFoodSetting::*)(FoodItem*)>(&LevelFoodSetting::DisableScrollTutorial)>(
        FoodPlacerEvents::s_SelectedFoodItem_event);
}

void LevelFoodSetting::DisableSelectTutorial(FoodItem*) {
    SetShown(tutorial_SelectGobj, false);
    // Unsubscribing makes this a one-time step: later selections skip it until the next activation
    // shows the hint again.
    StopListening<&LevelFoodSetting::DisableSelectTutorial>(FoodPlacerEvents::s_SelectedFoodItem_event);
}

void LevelFoodSetting::DisableScrollTutorial() { SetShown(tutorial_ScrollGobj, false); }
void LevelFoodSetting::DisableScrollTutorial(FoodItem*) { DisableScrollTutorial(); }
void LevelFoodSetting::EnableScrollTutorial() {
    // Only when a swipe would show more: some of the shelf lies beyond an edge of the screen.
    const ThreeDScrollBar* shelf = gameObject().GetComponentInChildren<ThreeDScrollBar>();
    // Without a shelf among the children the hint is shown as well.
    if (shelf && !shelf->MoreBeyondEdge()) return;
    SetShown(tutorial_ScrollGobj, true);
}

// adPlayCheck survives: the interstitial of a count is asked for once.
void LevelFoodSetting::ResetEmptyList() { emptySets.clear(); }

// A set counts once until ResetEmptyList, however many items are added while it stays empty. On
// level 1 the counts 2, 4, 6 request an interstitial, from level 2 on 3, 6, 9. At 2 on level 1
// adPlayCheck becomes true, so another item added at that count requests nothing and goes straight
// to FinishIfAllEmpty; count 3 clears the flag and 4 requests again. Counts below 2 leave the flag
// untouched.
void LevelFoodSetting::CheckForEmptySets(FoodItem*) {
    for (const Ref<FoodItemSet>& set : foodItemSets) {
        if (!set || !set->IsEmpty()) continue;
        if (std::find(emptySets.begin(), emptySets.end(), set) != emptySets.end()) continue;
        emptySets.push_back(set);
        EnableScrollTutorial();
    }

    AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
    if (!ads->ShowAds) {
        FinishIfAllEmpty();
        return;
    }

    const int n = static_cast<int>(emptySets.size());
    const int level = SimpleSaveSystem::Instance()->CurrentGlobalLvlNum();
    bool requested = false;
    if (n >= 2 && level == 1) {
        if (n % 2 == 0 && !adPlayCheck) {
            RequestAd("twoSlotsCompleted");
            requested = true;
        } else if (n % 2 != 0) {
            adPlayCheck = false;
        }
    } else if (n >= 2 && level >= 2) {
        if (n % 3 == 0 && !adPlayCheck) {
            RequestAd("threeItemsFinished");
            requested = true;
        } else if (n % 3 != 0) {
            adPlayCheck = false;
        }
    }
    // The requested interstitial finishes the offer from its completion instead.
    if (!requested) FinishIfAllEmpty();
}

void LevelFoodSetting::RequestAd(const char* location) {
    AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
    // The sequence runs on the persistent sequencer; this offer may be gone when it completes.
    Ref<LevelFoodSetting> self(this);
    ads->StartRoutine(ads->AdSequenceInter_ActionCompleted(kAdDelay, location, [self] {
        if (LevelFoodSetting* s = self.Get()) s->FinishIfAllEmpty();
    }));
    adPlayCheck = true;
}

void LevelFoodSetting::FinishIfAllEmpty() {
    if (AllEmpty()) Finish();
}

void LevelFoodSetting::Finish() {
    DisableScrollTutorial();
    StartRoutine(DelayRecheckForEmptySets());
}

Routine LevelFoodSetting::DelayRecheckForEmptySets() {
    co_await Wait(kRecheckDelay);
    // AllEmpty is asked a second time because its answer may have changed during the wait, for
    // example through an undo; then no event is raised.
    if (AllEmpty()) s_FoodSetsEmpty_event.Raise();
}
