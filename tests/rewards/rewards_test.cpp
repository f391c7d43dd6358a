// The unlock popups and their bars on a small tree built in code, with the real managers, save
// file and offline publisher kit: the target-fill rule, the bar's reports, the three popups, the
// Claim rule during an interstitial and the lunch box reward's advertisement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/animator.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_manager.h"
#include "rewards/unlockable_lunch_box.h"
#include "rewards/unlockable_poper.h"
#include "rewards/unlockable_progress_bar.h"
#include "rewards/unlockable_reward.h"
#include "support/headless_world.h"
#include "support/offline_kit.h"
#include "support/raises.h"

namespace {

// Runs the popups the way a day would, by raising the level events and stepping a headless engine
// frame by frame, and reads the results from the tree, the event counts and the trace text. The
// fixture makes the managers; a test then calls Poper() before Reward(), because Reward() hangs
// its object and its record on the poper that call leaves behind. Finish() starts a run, and
// PressWhenShown() steps frames until a button can be pressed. Raises objects count events from
// the moment they are made, so they stand before the step they watch.
constexpr double kFrame = kTestFrame;

// The target is 100 * (level - from + 1) / (to - from + 1), rounded to a whole number. From 1 to
// 3, mini-level 2 gives 200 / 3 = 66.7, so 67. Whole percents are exact as floats, which is why
// plain equality is enough.
TEST(TargetFill, EqualStepsPerMiniLevelRoundedHalvesToEven) {
    struct Case {
        int from, to;
        std::vector<float> percents;  // after mini-levels from, from + 1, ... to
    };
    const Case cases[] = {
        {1, 5, {20, 40, 60, 80, 100}},
        {1, 3, {33, 67, 100}},
        {1, 2, {50, 100}},
        {2, 3, {50, 100}},
        {1, 8, {12, 25, 38, 50, 62, 75, 88, 100}},  // 12.5, 37.5, 62.5 and 87.5 go to the even side
        {3, 3, {100}},
    };
    // The row is indexed by level - from, so a new case needs to - from + 1 percents or the read
    // runs past its end.
    for (const Case& c : cases)
        for (int level = c.from; level <= c.to; ++level)
            EXPECT_EQ(UnlockableProgressBar::TargetPercent(c.from, c.to, level), c.percents[level - c.from])
                << c.from << " to " << c.to << " after mini-level " << level;
}

class RewardsTest : public ::testing::Test {
protected:
    // The save is opened before the managers are added, and capture begins last, so the trace
    // holds what is written from then on.
    void SetUp() override {
        world.OpenSave();
        GameObject& managers = engine.CreateObject("Managers");
        gm = &managers.AddComponent<GameManager>();
        managers.AddComponent<SimpleSaveSystem>();
        ads = &managers.AddComponent<AdPlaySequenceSystem>();
        managers.AddComponent<PelraManager>();
        Trace::CaptureToString(&trace);
    }
    // The capture points at this fixture's own string, which is destroyed before the engine is.
    // Letting go here keeps a late trace line from being written into a dead string.
    void TearDown() override { Trace::CaptureToString(nullptr); }

    // A bar on its own display object, with frame, mask, label and caption.
    UnlockableProgressBar& Bar(GameObject& item) {
        auto& bar = item.AddComponent<UnlockableProgressBar>();
        bar.barFillImage = &item.CreateChild("Fill").AddComponent<Image>();
        bar.maskImage = &item.CreateChild("Mask").AddComponent<Image>();
        bar.boxImage = &item.CreateChild("Box").AddComponent<Image>();
        bar.progressText = &item.CreateChild("Percent").AddComponent<TextLabel>();
        GameObject& caption = item.CreateChild("Caption");
        // Starts hidden, so finding it active later proves that the bar switched it on.
        caption.SetActive(false);
        bar.itemTextGobj = &caption;
        return bar;
    }

    // The poper with its background, frames and buttons; rewards are added with Reward().
    UnlockablePoper& Poper() {
        GameObject& root = engine.CreateObject("Popups");
        poper = &root.AddComponent<UnlockablePoper>();
        // Makes an inactive child of the root. The parts start hidden, so one that is active in a
        // test was shown by the poper.
        const auto hidden = [&](const char* name) -> GameObject& {
            GameObject& o = root.CreateChild(name);
            o.SetActive(false);
            return o;
        };
        poper->backgroundScreen_Gobj = &hidden("Background");
        poper->lockedUI_Gobj = &hidden("Locked");
        poper->unlockedUI_Gobj = &hidden("Unlocked");
        claim = &hidden("Claim").AddComponent<Button>();
        // The press reaches the poper by method name through the root object, so Click() runs the
        // handler and its checks instead of a direct call from the test.
        claim->bindings.push_back({&root, "ClaimButtonClicked"});
        cont = &hidden("Continue").AddComponent<Button>();
        cont->bindings.push_back({&root, "ContinueButtonClicked"});
        poper->claim_Button = claim;
        poper->continue_Button = cont;
        return *poper;
    }

    // Needs Poper() first. The object is named after the number of records so far (Reward0,
    // Reward1, ...), and it is inactive before its components are added, so showing it is left to
    // the poper.
    GameObject& Reward(UnlockableItemType type, int showFrom, int unlockAt, bool progress) {
        GameObject& item = poper->gameObject().CreateChild("Reward" + std::to_string(poper->itemPops.size()));
        item.SetActive(false);
        if (progress) Bar(item);
        if (type == UnlockableItemType::LunchBox) {
            auto& reward = item.AddComponent<UnlockableLunchBox>();
            GameObject& box = item.CreateChild("LunchBox");
            auto controller = std::make_shared<AnimatorController>();
            controller->parameters.push_back({"OPEN", ParameterType::Trigger});
            // The single state has no transition, so nothing uses up a raised OPEN trigger and the
            // lunch box test can still read it 0.2 s after the claim.
            controller->states.push_back({"Closed", ""});
            controller->defaultState = "Closed";
            box.AddComponent<Animator>().SetController(controller);
            reward.lunchBox = &box;
        } else {
            item.AddComponent<UnlockableFoodItem>();
        }
        UnlockableItemPop pop;
        pop.Name = item.name;
        pop.Item = &item;
        pop.ShowFrom = showFrom;
        pop.UnlockAtLvl = unlockAt;
        // One flag sets both fields: a reward either has a bar and shows at each step, or has none
        // and appears at its unlock level alone.
        pop.ShowAtEveryLvl = pop.ShowProgressBar = progress;
        pop.ItemType = type;
        // The list holds a copy of the record, so tests read State through poper->itemPops and not
        // from what was filled in here.
        poper->itemPops.push_back(pop);
        return item;
    }

    // The box of mini-level `number` is finished: the day flow announces the popups.
    void Finish(int number) {
        // The number goes out before the state, so it is already known when ShowPopups starts the
        // run.
        LevelManagerEvents::s_CurrentMiniLvlNum_event.Raise(number);
        MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::ShowPopups, MiniLevelType::RegularLevel);
    }

    // Waits until the button shows (as a player does) and presses it; false if it never shows.
    bool PressWhenShown(Button& b, double within = 5.0) {
        // At 60 frames a second the default 5 s is 300 tries. The check comes before the step, so
        // a button that is ready is pressed without any time passing, and a press that Click()
        // refuses comes back as false too.
        for (int f = 0; f < static_cast<int>(within * 60); ++f) {
            if (b.IsInteractable()) return b.Click();
            world.Frames(1);
        }
        return false;
    }

    size_t Occurrences(const std::string& text) const {
        size_t n = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) ++n;
        return n;
    }

    // Order matters here: the kit is built before the engine and outlives it, and the engine
    // reference can be bound because world precedes it.
    OfflineKitForTest kit;
    HeadlessEngine world;
    Engine& engine = world.engine;
    std::string trace;
    GameManager* gm = nullptr;
    AdPlaySequenceSystem* ads = nullptr;
    // Owned by the engine's tree, not by the fixture. These three are null until Poper() runs, and
    // a second call points them at the new objects.
    UnlockablePoper* poper = nullptr;
    Button* claim = nullptr;
    Button* cont = nullptr;
};

TEST_F(RewardsTest, ABarGrowsToItsStepAndReportsOnceThatItStopped) {
    GameObject& item = engine.CreateObject("Item");
    // Kept inactive until the bar is wired and the listeners stand, so that growth and reports
    // begin at a known moment.
    item.SetActive(false);
    UnlockableProgressBar& bar = Bar(item);
    Raises filled(UnlockableProgressBar::s_BarFilled_event), complete(UnlockableProgressBar::s_BarFilledCompletely_event);
    item.SetActive(true);
    bar.SetTargetFill(1, 5, 2);  // 40 %
    // Half a second at 50 % a second brings the bar to about 25, still short of 40.
    world.Seconds(0.5);
    EXPECT_EQ(filled.count(), 0u) << "still growing at 50 % a second";
    // The bar needs 0.8 s to reach 40, so most of these 2 s pass with it standing still; a report
    // repeated on later frames would show in the count.
    world.Seconds(2.0);
    EXPECT_EQ(filled.count(), 1u);
    EXPECT_EQ(complete.count(), 0u);
    // It stops within one frame's step above the target.
    EXPECT_GE(bar.currentFillPercent, 40.0f);
    // One frame adds 50 / 60 = 0.83, so the bar may stop anywhere from 40 to just under 40.84; the
    // last term allows for float rounding.
    EXPECT_LT(bar.currentFillPercent, 40.0f + 50.0f / 60.0f + 1e-4f);
    EXPECT_NEAR(bar.barFillImage->fillAmount(), 0.4f, 0.01f);
    const std::string label = bar.progressText->text();
    // An overshoot of up to 0.83 can turn the rounded label into 41.
    EXPECT_TRUE(label == "40%" || label == "41%") << label;

    // Shown again at a step below where it stands: it reports on its first active frame.
    item.SetActive(false);
    // Switching off and on starts a new activation, which is what allows a second report.
    item.SetActive(true);
    bar.SetTargetFill(1, 5, 1);
    world.Frames(1);
    EXPECT_EQ(filled.count(), 2u);
    EXPECT_NEAR(bar.currentFillPercent, 40.0f, 1.0f) << "a new target never resets the bar";
}

TEST_F(RewardsTest, AFullBarReportsOnlyCompletionAndGivesWayToTheCaption) {
    GameObject& item = engine.CreateObject("Item");
    UnlockableProgressBar& bar = Bar(item);
    Raises filled(UnlockableProgressBar::s_BarFilled_event), complete(UnlockableProgressBar::s_BarFilledCompletely_event);
    bar.SetTargetFill(1, 3, 3);
    // From empty to 100 takes 2 s at 50 % a second; the other 0.2 s leaves room for the last frame
    // and the report.
    world.Seconds(2.2);
    EXPECT_EQ(complete.count(), 1u);
    EXPECT_EQ(filled.count(), 0u) << "100 % never counts as a stop on the way";
    EXPECT_FALSE(bar.boxImage->enabled());
    EXPECT_FALSE(bar.maskImage->enabled());
    EXPECT_FALSE(bar.progressText->enabled());
    EXPECT_TRUE(bar.itemTextGobj->activeSelf());
    world.Seconds(1.0);
    EXPECT_EQ(complete.count(), 1u) << "once per activation";
}

TEST_F(RewardsTest, AProgressRewardShowsItsStepsAndIsClaimedAtItsLastMiniLevel) {
    ads->ShowAds = false;
    Poper();
    GameObject& item = Reward(UnlockableItemType::FoodItem, 1, 3, true);
    UnlockableProgressBar* bar = item.GetComponent<UnlockableProgressBar>();
    Raises opened(UnlockablePoper::s_PopupsOpned_event), closed(UnlockablePoper::s_AllPopupsClosed_event),
        unlocked(UnlockablePoper::s_FoodItemUnlocked_event);

    // Three steps give 33, 67 and 100. The bar carries on from where it stood, so each of these
    // two rounds grows by about a third and takes roughly 0.7 s, well inside the 5 s wait.
    for (int level = 1; level <= 2; ++level) {
        Finish(level);
        world.Frames(1);
        EXPECT_TRUE(item.activeSelf());
        EXPECT_TRUE(poper->lockedUI_Gobj->activeSelf());
        EXPECT_TRUE(poper->backgroundScreen_Gobj->activeSelf());
        EXPECT_FALSE(cont->IsInteractable()) << "Continue waits for the bar to stop";
        ASSERT_TRUE(PressWhenShown(*cont));
        EXPECT_NEAR(bar->currentFillPercent, level == 1 ? 33.0f : 67.0f, 1.0f);
        // A record that was continued stays locked, which keeps it due at the next mini-level.
        EXPECT_EQ(poper->itemPops[0].State, UnlockableItemPopState::locked);
        world.Seconds(0.5);
        EXPECT_FALSE(item.activeSelf());
        EXPECT_EQ(closed.count(), static_cast<size_t>(level));
        EXPECT_TRUE(poper->backgroundScreen_Gobj->activeSelf()) << "the background stays 1 s after the last record";
        world.Seconds(1.0);
        EXPECT_FALSE(poper->backgroundScreen_Gobj->activeSelf());
    }

    Finish(3);
    world.Frames(1);
    EXPECT_FALSE(claim->IsInteractable());
    ASSERT_TRUE(PressWhenShown(*claim));
    EXPECT_FALSE(poper->lockedUI_Gobj->activeSelf());
    EXPECT_TRUE(poper->unlockedUI_Gobj->activeSelf());
    EXPECT_EQ(poper->itemPops[0].State, UnlockableItemPopState::Claimed);
    // PressWhenShown() runs no frame after the click, so this is the time of the claim itself.
    const double claimedAt = engine.time();
    world.Seconds(3.0);
    ASSERT_EQ(unlocked.count(), 1u);
    EXPECT_NEAR(unlocked.times()[0] - claimedAt, 0.1, 2 * kFrame);
    EXPECT_EQ(closed.count(), 3u);
    EXPECT_EQ(opened.count(), 3u);

    // A claimed reward is passed over for the rest of the scene.
    Finish(3);
    world.Frames(3);
    EXPECT_FALSE(item.activeSelf());
    EXPECT_EQ(closed.count(), 4u);
}

TEST_F(RewardsTest, AnUnlockPopupShowsOnlyAtItsMiniLevel) {
    ads->ShowAds = false;
    Poper();
    GameObject& item = Reward(UnlockableItemType::FoodItem, 1, 2, false);
    Raises closed(UnlockablePoper::s_AllPopupsClosed_event);
    // ShowFrom is 1, yet nothing opens here: without a bar, the unlock level of 2 decides.
    Finish(1);
    world.Frames(2);
    EXPECT_EQ(closed.count(), 1u) << "nothing due: the record is passed over in a frame";
    EXPECT_FALSE(item.activeSelf());
    // Outlasts the 1 s the background stays, so the next announcement does not meet a run still in
    // progress.
    world.Seconds(1.5);
    Finish(2);
    world.Frames(1);
    EXPECT_TRUE(item.activeSelf());
    EXPECT_TRUE(poper->unlockedUI_Gobj->activeSelf());
    EXPECT_TRUE(claim->IsInteractable()) << "an unlock popup can be claimed at once";
    EXPECT_TRUE(claim->Click());
    world.Seconds(2.0);
    EXPECT_FALSE(item.activeSelf());
    EXPECT_EQ(closed.count(), 2u);
}

TEST_F(RewardsTest, SeveralRewardsDueAfterOneBoxOpenInListOrder) {
    ads->ShowAds = false;
    Poper();
    // The first step of 1 to 4 is 25 %, which the bar reaches in half a second; the third reward
    // has to wait until this one is closed.
    GameObject& first = Reward(UnlockableItemType::FoodItem, 1, 4, true);
    GameObject& second = Reward(UnlockableItemType::FoodItem, 2, 9, true);  // not yet shown
    GameObject& third = Reward(UnlockableItemType::FoodItem, 1, 1, false);
    Finish(1);
    world.Frames(1);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_FALSE(third.activeSelf());
    ASSERT_TRUE(PressWhenShown(*cont));
    const double closedAt = engine.time();
    // A negative time means not opened yet. It ends the search at the first frame that shows the
    // third reward, and the assertion below fails if 60 frames pass without it.
    double openedAt = -1.0;
    for (int f = 0; f < 60 && openedAt < 0; ++f) {
        world.Frames(1);
        if (third.activeSelf()) openedAt = engine.time();
        EXPECT_FALSE(second.activeSelf());
    }
    ASSERT_GT(openedAt, 0.0);
    // 0.1 s to close, 0.125 s, then one frame per record (the second one passed over in its frame).
    EXPECT_NEAR(openedAt - closedAt, 0.1 + 0.125 + 2 * kFrame, 2 * kFrame);
    EXPECT_TRUE(first.activeSelf() == false);
}

TEST_F(RewardsTest, ClaimIsIgnoredWhileAnInterstitialPlays) {
    ads->ShowAds = true;
    Poper();
    Reward(UnlockableItemType::FoodItem, 1, 1, false);
    Finish(1);
    world.Frames(1);
    // The state is set by hand, so the rule is tested without an advertisement having to play.
    gm->ChangeInterAdState(InterAdState::InterAdStarted);
    // Click() returns true because the button itself is interactable; the refusal happens in the
    // handler, so the record's state is what shows it.
    EXPECT_TRUE(claim->Click());
    EXPECT_EQ(poper->itemPops[0].State, UnlockableItemPopState::none);
    EXPECT_TRUE(claim->gameObject().activeSelf()) << "the button stays for after the advertisement";
    gm->ChangeInterAdState(InterAdState::InterAdDone);
    EXPECT_TRUE(claim->Click());
    EXPECT_EQ(poper->itemPops[0].State, UnlockableItemPopState::Claimed);
}

TEST_F(RewardsTest, ALunchBoxRewardOpensItsBoxWhenClaimedAndMayBeFollowedByAnAdvertisement) {
    struct Case {
        const char* name;
        bool adsOn;
        int globalLevel;
        size_t boxClaimedAds;
    };
    // The advertisement after the claim needs both conditions, ads on and a level past the first,
    // so each of the first two rows takes one of them away.
    const Case cases[] = {{"first level", true, 1, 0}, {"ads off", false, 5, 0}, {"later level with ads", true, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Occurrences() searches the whole text, so lines left by the previous case would be
        // counted again.
        trace.clear();
        ads->ShowAds = c.adsOn;
        engine.store().SetInt(SimpleSaveSystem::s_GlobalLvlNumber_Key, c.globalLevel);
        // The old poper would go on answering the same events beside the new one. Poper() then
        // replaces the pointers, which are stale after this call.
        if (poper) engine.DestroyImmediate(poper->gameObject());
        Poper();
        GameObject& item = Reward(UnlockableItemType::LunchBox, 1, 2, true);
        Animator* lid = item.Find("LunchBox")->GetComponent<Animator>();
        Raises closed(UnlockablePoper::s_AllPopupsClosed_event);
        // Mini-level 2 is the last of 1 to 2, so a fresh bar grows from 0 to 100 in one go, in
        // about 2 s.
        Finish(2);
        // Waits without pressing, unlike PressWhenShown(), so the lid can be checked between the
        // bar's completion and the claim.
        for (int f = 0; f < 240 && !claim->IsInteractable(); ++f) world.Frames(1);
        ASSERT_TRUE(claim->IsInteractable());
        EXPECT_FALSE(lid->GetBool("OPEN")) << "the box opens on the claim, not when its bar completes";
        // The "unlockedItem" offer plays out (instant ads) before the player claims.
        world.Seconds(1.5);
        ASSERT_TRUE(PressWhenShown(*claim));
        world.Seconds(0.2);
        EXPECT_TRUE(lid->GetBool("OPEN"));
        // Gives the popup time to close and a following advertisement time to end, so the state is
        // back at none before the next case.
        world.Seconds(4.0);
        EXPECT_EQ(closed.count(), 1u);
        EXPECT_EQ(Occurrences("location=boxClaimed"), c.boxClaimedAds);
        EXPECT_EQ(gm->InterAdState, InterAdState::none);
    }
}

TEST_F(RewardsTest, AnEmptyListStillClosesAndASecondStartIsIgnored) {
    Poper();
    Raises opened(UnlockablePoper::s_PopupsOpned_event), closed(UnlockablePoper::s_AllPopupsClosed_event);
    // No frame runs before the checks: with nothing to show, both events are raised inside this
    // call.
    Finish(1);
    EXPECT_EQ(opened.count(), 1u);
    EXPECT_EQ(closed.count(), 1u);
    world.Seconds(1.5);

    Reward(UnlockableItemType::FoodItem, 1, 3, true);
    Finish(1);
    world.Frames(1);
    Finish(1);  // pressed again while the first runs
    // One opening from the empty run and one from this reward; the repeated announcement adds
    // none.
    EXPECT_EQ(opened.count(), 2u);
    ASSERT_TRUE(PressWhenShown(*cont));
    world.Seconds(2.0);
    EXPECT_EQ(closed.count(), 2u);
    EXPECT_FALSE(poper->running());
}

}  // namespace

namespace {

// S opens the popups by hand only for a developer: a player's key press never changes the flow.
TEST_F(RewardsTest, TheKeySOpensThePopupsOnlyWithTheDeveloperKeys) {
    auto script = std::make_shared<ScriptedInput>();
    // Input is shared by the whole program, so leftovers are cleared before the script takes over
    // and again at the end.
    Input::Reset();
    Input::SetSource(script);
    Poper();
    Raises opened(UnlockablePoper::s_PopupsOpned_event);
    world.Frames(1);
    // Without the keys goes first because the count is never reset: 0 after the first press, 1
    // after the second.
    for (const bool dev : {false, true}) {
        Application::SetDevKeys(dev);
        // The press is set for the coming frame, so it falls within the two frames run next.
        script->Key(engine.frameCount() + 1, "s");
        world.Frames(2);
        EXPECT_EQ(opened.count(), dev ? 1u : 0u) << (dev ? "with" : "without") << " --dev-keys";
    }
    // The switch outlives the fixture, so it is put back for the tests that follow.
    Application::SetDevKeys(false);
    Input::Reset();
}

}  // namespace
