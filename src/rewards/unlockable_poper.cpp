/*
 * Plays the popups for one mini-level as a single routine that walks the reward list and suspends
 * on each popup until its reward's state changes. A mini-level entering ShowPopups starts it.
 * Button handlers and bar events arrive while it waits; they switch the frames or change the state
 * of currentUnlockableItemPop, and that state change lets the routine go on. Claims are also
 * written to the collection in the store, which OnCreate reads back. The level number has to
 * arrive by its event before the sequence starts, since it decides which popup a reward gets.
 */
#include "rewards/unlockable_poper.h"

#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "flow/reward_collection.h"
#include "flow/simple_save_system.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "publisher/pelra_manager.h"
#include "rewards/unlockable_lunch_box.h"
#include "rewards/unlockable_progress_bar.h"
#include "rewards/unlockable_reward.h"

namespace {
bool AdsOn() { return AdPlaySequenceSystem::Instance()->ShowAds; }
}  // namespace

void UnlockablePoper::VisitFields(FieldVisitor& v) {
    v.Field("Description", Description);
    v.Records("itemPops", itemPops);
    v.Field("backgroundScreen_Gobj", backgroundScreen_Gobj);
    v.Field("unlockedUI_Gobj", unlockedUI_Gobj);
    v.Field("lockedUI_Gobj", lockedUI_Gobj);
    v.Field("claim_Button", claim_Button);
    v.Field("continue_Button", continue_Button);
    v.Field("unlocked_FB", unlocked_FB);
    v.Field("claimButtonClicked_FB", claimButtonClicked_FB);
}

void UnlockablePoper::VisitOperations(OperationVisitor& v) {
    v.Operation("ClaimButtonClicked", [this] { ClaimButtonClicked(); });
    v.Operation("ContinueButtonClicked", [this] { ContinueButtonClicked(); });
}

void UnlockablePoper::CheckContent(std::vector<ContentProblem>& problems) const {
    for (size_t i = 0; i < itemPops.size(); ++i) {
        const UnlockableItemPop& p = itemPops[i];
        const std::string at = "itemPops/" + std::to_string(i);
        if (!p.Item) {
            problems.push_back({at + "/Item", "a reward needs the object its popup shows"});
            // The later checks read the object, so an entry without one is reported once and its
            // level range is not checked until the object is set.
            continue;
        }
        const GameObject& item = *p.Item;
        const bool hasKind = p.ItemType == UnlockableItemType::FoodItem   ? item.GetComponent<UnlockableFoodItem>() != nullptr
                             : p.ItemType == UnlockableItemType::LunchBox ? item.GetComponent<UnlockableLunchBox>() != nullptr
                                                                          : item.GetComponent<UnlockableSpecialCharacter>() != nullptr;
        if (!hasKind)
            problems.push_back({at + "/Item", "\"" + item.Path() + "\" has no Unlockable" + std::string(ToString(p.ItemType)) + " for a " +
                                                  ToString(p.ItemType) + " reward"});
        if (p.ShowProgressBar && !item.GetComponent<UnlockableProgressBar>())
            problems.push_back({at + "/Item", "\"" + item.Path() + "\" has no UnlockableProgressBar, and the reward shows one"});
        // Equal levels are allowed: with ShowFrom 3 and UnlockAtLvl 3 the bar has one step,
        // straight to 100.
        if (p.UnlockAtLvl < p.ShowFrom) problems.push_back({at + "/UnlockAtLvl", "must not be below ShowFrom"});
    }
}

void UnlockablePoper::OnCreate() {
    // A reward already in the collection is passed over: never claimable twice, not even on a
    // later round of the ten days.
    for (UnlockableItemPop& p : itemPops)
        if (reward_collection::IsClaimed(Engine::Get().store(), p.Name)) p.ChangeState(UnlockableItemPopState::Claimed);
}

void UnlockablePoper::OnActivate() {
    Listen<&UnlockablePoper::OnBarFilled>(UnlockableProgressBarEvents::s_BarFilled_event);
    Listen<&UnlockablePoper::OnBarFilledCompletely>(UnlockableProgressBarEvents::s_BarFilledCompletely_event);
    Listen<&UnlockablePoper::OnMiniLvlStateChanged>(MiniLevelEvents::s_OnStateChanged_event);
    Listen<&UnlockablePoper::SetCurrentMiniLvlNum>(LevelManagerEvents::s_CurrentMiniLvlNum_event);
}

void UnlockablePoper::OnDeactivate() {
    // Deactivation stopped the routine with it.
    m_running = false;
}

void UnlockablePoper::OnFrame() {
    if (Application::DevKeys() && Input::GetKeyDown("s")) StartPopups();
}

void UnlockablePoper::OnMiniLvlStateChanged(MiniLevelState state, MiniLevelType type) {
    (void)type;
    if (state == MiniLevelState::ShowPopups) StartPopups();
}

void UnlockablePoper::StartPopups() {
    // Two sequences would share currentIndex and the open popup; the one running finishes alone.
    if (m_running) return;
    StartRoutine(ShowPopUps());
}

void UnlockablePoper::ShowBackgroundScreen(bool status) { SetShown(backgroundScreen_Gobj, status); }

void UnlockablePoper::ShowLockedUI(bool status) { SetShown(lockedUI_Gobj, status); }

void UnlockablePoper::ShowUnlockedUI(bool status) {
    SetShown(unlockedUI_Gobj, status);
    SetShown(claim_Button, status);
    if (status && unlocked_FB) unlocked_FB->PlayFeedbacks();
}

double UnlockablePoper::RaiseUnlocked(UnlockableItemType type) {
    switch (type) {
        case UnlockableItemType::SpecialCharacter: s_SpecialCharacterUnlocked_event.Raise(); return 1.5;
        case UnlockableItemType::LunchBox: s_LunchboxUnlocked_event.Raise(); return 3.0;
        case UnlockableItemType::FoodItem: s_FoodItemUnlocked_event.Raise(); return 1.5;
    }
    return 1.5;
}

Routine UnlockablePoper::ShowPopUps() {
    m_running = true;
    currentIndex = 0;
    s_PopupsOpned_event.Raise();
    // An empty list still closes, so the day never waits for ever.
    if (itemPops.empty()) {
        s_AllPopupsClosed_event.Raise();
        co_await Wait(1.0);
        ShowBackgroundScreen(false);
        m_running = false;
        co_return;
    }
    // Builds the condition for a wait. It reads currentUnlockableItemPop afresh at each check, and
    // having no current reward counts as not there yet.
    const auto stateIs = [this](UnlockableItemPopState s) {
        return [this, s] { return currentUnlockableItemPop && currentUnlockableItemPop->State == s; };
    };
    while (currentIndex < static_cast<int>(itemPops.size())) {
        // This reference and currentUnlockableItemPop point into itemPops across the waits, so the
        // list must not grow, shrink or be reordered while a sequence runs.
        UnlockableItemPop& p = itemPops[currentIndex];
        // Taken once per reward: a level event that comes during a popup counts from the next
        // reward on, not for the open one.
        const int level = currentMiniLvlNum;
        const auto showItem = [&p](bool shown) {
            if (p.Item) p.Item->SetActive(shown);
        };
        const auto bar = [&p]() -> UnlockableProgressBar* { return p.Item ? p.Item->GetComponent<UnlockableProgressBar>() : nullptr; };

        if (p.State == UnlockableItemPopState::Claimed) {
            // passed over
        } else if (p.UnlockAtLvl == level && !p.ShowAtEveryLvl && !p.ShowProgressBar) {
            // Unlock popup without a bar: a reward with UnlockAtLvl 3 and both flags off opens
            // here at level 3 and at no other.
            ShowBackgroundScreen(true);
            currentUnlockableItemPop = &p;
            showItem(true);
            ShowUnlockedUI(true);
            co_await WaitUntil(stateIs(UnlockableItemPopState::Claimed));
            co_await Wait(0.1);
            // The unlocked event goes out first, then the routine waits the returned time, 3.0 for
            // a lunch box and 1.5 for the other kinds, with the popup still open.
            co_await Wait(RaiseUnlocked(p.ItemType));
            ShowUnlockedUI(false);
            showItem(false);
            co_await Wait(0.125);
        } else if (p.UnlockAtLvl != level && p.ShowAtEveryLvl && p.ShowProgressBar && p.ShowFrom <= level && level < p.UnlockAtLvl) {
            // Progress popup: with ShowFrom 1 and UnlockAtLvl 3, levels 1 and 2 come here and
            // level 3 goes to the branch below.
            ShowBackgroundScreen(true);
            currentUnlockableItemPop = &p;
            // Continue left the reward locked at the previous level; without this reset the wait
            // below would be met at once and the popup would close before the bar had grown.
            p.ChangeState(UnlockableItemPopState::none);
            showItem(true);
            ShowLockedUI(true);
            if (UnlockableProgressBar* b = bar()) b->SetTargetFill(p.ShowFrom, p.UnlockAtLvl, level);
            // The bar stops and raises s_BarFilled_event, OnBarFilled shows Continue, and the tap
            // on it sets locked.
            co_await WaitUntil(stateIs(UnlockableItemPopState::locked));
            co_await Wait(0.1);
            ShowLockedUI(false);
            showItem(false);
            co_await Wait(0.125);
        } else if (p.UnlockAtLvl == level && p.ShowAtEveryLvl && p.ShowProgressBar && p.ShowFrom <= level) {
            // Unlock-by-progress popup: the level equals UnlockAtLvl, so the target is 100 and
            // OnBarFilledCompletely trades the locked frame for the unlocked one during the wait.
            // That is why this branch hides only the unlocked UI at its end.
            ShowBackgroundScreen(true);
            currentUnlockableItemPop = &p;
            showItem(true);
            ShowLockedUI(true);
            if (UnlockableProgressBar* b = bar()) b->SetTargetFill(p.ShowFrom, p.UnlockAtLvl, level);
            co_await WaitUntil(stateIs(UnlockableItemPopState::Claimed));
            co_await Wait(0.1);
            co_await Wait(RaiseUnlocked(p.ItemType));
            GameManager& gm = *GameManager::Instance();
            // A claimed lunch box is followed by an advertisement, except on global level 1 or
            // with ads off. The wait below ends only at InterAdDone, which the other cases set
            // directly.
            if (p.ItemType == UnlockableItemType::LunchBox && SimpleSaveSystem::Instance()->CurrentGlobalLvlNum() > 1 && AdsOn()) {
                gm.ChangeInterAdState(InterAdState::InterAdStarted);
                // Captures nothing and looks the game manager up again, so it does not depend on
                // this routine's locals when it is called later.
                const auto done = [] { GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdDone); };
                if (PelraManager* pelra = PelraManager::Instance.Get()) pelra->ShowInterstitialAd("boxClaimed", done);
                else done();
            } else {
                gm.ChangeInterAdState(InterAdState::InterAdDone);
            }
            co_await WaitUntil([] { return GameManager::Instance()->InterAdState == InterAdState::InterAdDone; });
            gm.ChangeInterAdState(InterAdState::none);
            ShowUnlockedUI(false);
            showItem(false);
            co_await Wait(0.125);
        }

        if (++currentIndex == static_cast<int>(itemPops.size())) {
            // The day flow may go on from here while the background stays up for the wait;
            // m_running is still on, so a start in that time is ignored.
            s_AllPopupsClosed_event.Raise();
            co_await Wait(1.0);
            ShowBackgroundScreen(false);
            co_await NextFrame();
            break;
        }
        co_await NextFrame();
    }
    // From here a late tap on either button finds no reward and changes no state.
    currentUnlockableItemPop = nullptr;
    m_running = false;
}

void UnlockablePoper::ClaimButtonClicked() {
    // The player claims after the advertisement; the button stays.
    if (AdsOn() && GameManager::Instance()->InterAdState == InterAdState::InterAdStarted) return;
    if (currentUnlockableItemPop) {
        currentUnlockableItemPop->ChangeState(UnlockableItemPopState::Claimed);
        // Kept at once: a kill right after the tap keeps the reward.
        if (reward_collection::Claim(Engine::Get().store(), currentUnlockableItemPop->Name))
            Log::Info("Claimed \"" + currentUnlockableItemPop->Name + "\" for the collection");
    }
    SetShown(claim_Button, false);
    if (claimButtonClicked_FB) claimButtonClicked_FB->PlayFeedbacks();
}

void UnlockablePoper::ContinueButtonClicked() {
    if (currentUnlockableItemPop) {
        // Both changes happen within one call, so the waiting routine sees only locked; going
        // through none first means locked is entered from the same state each time.
        currentUnlockableItemPop->ChangeState(UnlockableItemPopState::none);
        currentUnlockableItemPop->ChangeState(UnlockableItemPopState::locked);
    }
    SetShown(continue_Button, false);
}

void UnlockablePoper::OnBarFilled() { SetShown(continue_Button, true); }

void UnlockablePoper::OnBarFilledCompletely() {
    SetShown(lockedUI_Gobj, false);
    ShowUnlockedUI(true);
    if (AdsOn() && SimpleSaveSystem::Instance()->CurrentGlobalLvlNum() > 1) {
        AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
        // Runs on the ad system rather than on this component, so it is separate from the popup's
        // own routine. The action is empty: nothing here waits for the sequence to finish.
        ads->StartRoutine(ads->AdSequenceInter_ActionCompleted(1.0f, "unlockedItem", [] {}));
    }
}
