// Start-up, the day loop and the progress keys, through the real bootstrap scene, day scenes and
// save file.
#include <gtest/gtest.h>

#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_load_system.h"
#include "flow/simple_save_system.h"
#include "platform/key_value_store.h"
#include "platform/sqlite/sqlite_store.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;

// Most checks read the trace of the current run. FindLine gives the index of a matching line or
// -1, and its last argument is the line to search from, which is how the tests assert order. Stop
// followed by Start begins a new trace but keeps the save file.
class GameFlowTest : public GameFixture {
protected:
    // Looked up on each call, so the helper stays valid in tests that stop and start again.
    GameManager& gm() { return *GameManager::Instance(); }
    KeyValueStore& store() { return engine().store(); }
    // What the win screen does when its next button is pressed: the event after 2 s, then the
    // request for Loading after 1 s more.
    void PressNextAfterTwoSeconds() {
        Seconds(2.0);
        // Saving happens inside this call: the tests read the new values from the store as soon as
        // the helper returns, with no frame in between.
        WinScreenUIEvents::s_NextButtonClicked_event.Raise();
        // This only queues the request. The caller has to run more than one further second before
        // Loading is applied.
        gm().ChangeGameState(GameState::Loading, 1.0f);
    }
    double TimeOf(int line) const { return Line(line)["t"].get<double>(); }
    int FrameOf(int line) const { return Line(line)["frame"].get<int>(); }
};

// Each search starts at the line found before it, so the test fixes the order of the steps as well
// as their times. Loading, load started, load completed, level loaded and new day must follow one
// another.
TEST_F(GameFlowTest, StartUpLoadsTheSavedDayWithTheTimelineOfTheRun) {
    Start();
    Frames(30);
    const int loading = FindLine("event", "GameManager.s_OnStateChanged_event", json::array({"Loading"}));
    ASSERT_GE(loading, 0);
    EXPECT_EQ(FrameOf(loading), 2) << "Loading one frame after the first frame";

    const int started = FindLine("scene", "load started", nullptr, loading);
    ASSERT_GE(started, 0);
    EXPECT_EQ(Line(started)["index"], 1) << "no saved data: day scene 1";
    const int completed = FindLine("scene", "load completed", nullptr, started);
    ASSERT_GT(completed, started);
    EXPECT_GT(FrameOf(completed), FrameOf(started)) << "an asynchronous load completes on a later frame";

    const int loaded = FindLine("event", "LevelLoadSystem.s_LoadLevelCompleted_Event", nullptr, completed);
    ASSERT_GT(loaded, completed);
    // Two waits of 0.1 s come one after the other: load completed to this event, then this event
    // to NewDayLoaded. The new day is therefore announced about 0.2 s after the scene is in.
    EXPECT_NEAR(TimeOf(loaded) - TimeOf(completed), 0.1, 1e-3);
    const int newDay = FindLine("event", "GameManager.s_OnStateChanged_event", json::array({"NewDayLoaded"}), loaded);
    ASSERT_GT(newDay, loaded);
    EXPECT_NEAR(TimeOf(newDay) - TimeOf(loaded), 0.1, 1e-3);
    EXPECT_EQ(gm().State, GameState::NewDayLoaded);
    EXPECT_EQ(gm().m_State, GameState::NewDayLoaded);
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Day01");
}

TEST_F(GameFlowTest, FirstRunCreatesTheFiveKeysInOrderAndASecondRunWritesNone) {
    Start();
    Frames(30);
    // The writes are kept in trace order and compared as a whole, so a missing, extra, repeated or
    // misplaced write fails the test.
    std::vector<std::pair<std::string, int>> writes;
    for (const json& l : TraceLines())
        if (l["kind"] == "store") writes.emplace_back(l["key"], l["value"]);
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{
                          {"GlobalLevelNumber", 1}, {"DayNumber", 1}, {"SceneIndex", 1}, {"Coins", 0}, {"MiniLevelNumber", 1}}));
    // The second run finds the keys that the first one stored, so it has nothing to create.
    Stop();

    Start();
    Frames(30);
    EXPECT_EQ(FindLine("store", "GlobalLevelNumber"), -1);
    EXPECT_EQ(FindLine("store", "MiniLevelNumber"), -1);
    EXPECT_EQ(gm().State, GameState::NewDayLoaded);
}

// Covers three rules of state requests: one for the current state is silent, one with delay 0
// takes effect on the next frame, and one that comes due when its state is already reached is
// silent too.
TEST_F(GameFlowTest, StateRequestsApplyOnTimeAndOnlyWhenTheyChangeSomething) {
    Start();
    Frames(30);
    int raised = 0;
    struct Counter {
        int& n;
        void On(GameState) { ++n; }
    } counter{raised};
    const Subscription hearsState = GameManagerEvents::s_OnStateChanged_event.Listen<&Counter::On>(&counter);

    gm().ChangeGameState(GameState::NewDayLoaded, 0.0f);
    Frames(5);
    EXPECT_EQ(raised, 0) << "a request for the current state raises nothing";

    gm().ChangeGameState(GameState::DayCompleted, 0.0f);
    EXPECT_EQ(gm().State, GameState::NewDayLoaded) << "delay 0 still waits for the next frame";
    // Both requests are pending at once. The first applies on the next frame; the second comes due
    // at 6 s, finds DayCompleted already set and raises nothing.
    gm().ChangeGameState(GameState::DayCompleted, 6.0f);
    Frames(1);
    EXPECT_EQ(gm().State, GameState::DayCompleted);
    // Long enough to pass the 6 s of the second request, so that the count also covers it.
    Seconds(7.0);
    EXPECT_EQ(raised, 1) << "two pending DayCompleted requests raise once";
}

TEST_F(GameFlowTest, NextButtonSavesTheDayAndLoadsTheNextOneOnItsTimeline) {
    Start();
    Frames(30);
    // The 40 coins earned today and the 100 put in the store below are separate until the day is
    // saved; the sum, 140, is checked after the button.
    CoinManager::Instance()->UpdateCoins(40);
    store().SetInt("Coins", 100);
    gm().ChangeGameState(GameState::DayCompleted, 0.0f);
    Frames(1);
    const int dayDone = FindLine("event", "GameManager.s_OnStateChanged_event", json::array({"DayCompleted"}));
    ASSERT_GE(dayDone, 0);

    PressNextAfterTwoSeconds();
    const int next = FindLine("event", "WinScreenUI.s_NextButtonClicked_event");
    EXPECT_NEAR(TimeOf(next) - TimeOf(dayDone), 2.0, 1e-3);
    EXPECT_EQ(store().GetInt("DayNumber", 0), 2);
    EXPECT_EQ(store().GetInt("SceneIndex", 0), 2);
    EXPECT_EQ(store().GetInt("Coins", 0), 140);
    EXPECT_EQ(store().GetInt("MiniLevelNumber", 0), 1);
    const int saved = FindLine("event", "SimpleSaveSystem.s_SaveSystemUpdated_event", nullptr, next);
    // The search for the Coins write starts at the button event, so the 100 stored by the test
    // itself is not mistaken for the save.
    ASSERT_GT(saved, FindLine("store", "Coins", nullptr, next)) << "raised after the values are stored";

    // Covers the whole timeline after the button: Loading at 1.0 s, the load started at 1.5 s,
    // then the load itself and the short waits up to NewDayLoaded.
    Seconds(3.0);
    const int loading = FindLine("event", "GameManager.s_OnStateChanged_event", json::array({"Loading"}), next);
    ASSERT_GT(loading, next);
    EXPECT_NEAR(TimeOf(loading) - TimeOf(next), 1.0, 1e-3);
    const int started = FindLine("scene", "load started", nullptr, next);
    ASSERT_GT(started, next);
    EXPECT_EQ(Line(started)["index"], 2);
    EXPECT_NEAR(TimeOf(started) - TimeOf(next), 1.5, 1e-3);
    const int newDay = FindLine("event", "GameManager.s_OnStateChanged_event", json::array({"NewDayLoaded"}), started);
    ASSERT_GT(newDay, started);
    EXPECT_EQ(gm().State, GameState::NewDayLoaded);
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Day02");
    EXPECT_EQ(CoinManager::Instance()->CurrentCoins, 0) << "the day's counters reset when the load completes";
}

TEST_F(GameFlowTest, SceneIndexWrapsFromTenToOne) {
    struct Case {
        int stored;
        int expected;
    };
    // The two sides of the edge: 10 is the last day scene and goes back to 1, while 9 must still
    // go on to 10 and not wrap early.
    for (const Case c : {Case{10, 1}, Case{9, 10}}) {
        Start();
        // Set after Start, which opens the store, and before the first frames, in which the index
        // is read to choose the scene. After those frames it would be too late for this load.
        store().SetInt("SceneIndex", c.stored);
        Frames(30);
        EXPECT_EQ(engine().scenes().activeScene()->buildIndex(), c.stored);
        PressNextAfterTwoSeconds();
        EXPECT_EQ(store().GetInt("SceneIndex", 0), c.expected) << "stored " << c.stored;
        // Two seconds leave room for the 1 s delay of Loading and the half second before the load
        // starts.
        Seconds(2.0);
        EXPECT_EQ(engine().scenes().activeScene()->buildIndex(), c.expected);
        Stop();
    }
}

// An index outside 1 to 10 must not stop the start-up: it is logged and replaced by the default,
// and the run reaches NewDayLoaded as usual.
TEST_F(GameFlowTest, AStoredSceneIndexThatIsNoDaySceneLoadsDayOne) {
    Start();
    store().SetInt("SceneIndex", 42);
    Frames(30);
    EXPECT_GE(FindLine("log", R"(Save key "SceneIndex" is 42, not a day scene from 1 to 10: it takes its default, 1)"), 0);
    EXPECT_EQ(engine().scenes().activeScene()->buildIndex(), 1);
    EXPECT_EQ(gm().State, GameState::NewDayLoaded);
}

TEST_F(GameFlowTest, PendingLoadsAndUnloadsRaiseTheCompletionEventOnce) {
    Start();
    Frames(30);
    LevelLoadSystem& lls = *LevelLoadSystem::Instance();
    const int before = FindLine("event", "LevelLoadSystem.s_LoadLevelCompleted_Event");

    // Both loads are requested before a frame runs, so they are pending together. The event comes
    // when the last one is done, which gives one for the pair.
    lls.LoadLevel_Additive("Day03");
    lls.LoadLevel_Additive("Day04");
    Frames(30);
    int count = 0;
    for (const json& l : TraceLines())
        if (l["kind"] == "event" && l["name"] == "LevelLoadSystem.s_LoadLevelCompleted_Event") ++count;
    EXPECT_EQ(count, 2) << "one at start-up, one for both additive loads";

    // A load that completes while an unload is pending raises nothing.
    lls.LoadLevel_Additive("Day05");
    // Requested while Day05 is still loading, so that the load finishes with an operation
    // outstanding.
    lls.UnLoadLevel_Additive("Day03");
    lls.LoadLevel_Additive("../NotAScene");  // refused by name, never used as a path
    Frames(30);
    // Counts over the whole trace again, so 2 means that nothing was added since the first count.
    int after = 0;
    for (const json& l : TraceLines())
        if (l["kind"] == "event" && l["name"] == "LevelLoadSystem.s_LoadLevelCompleted_Event") ++after;
    EXPECT_GE(before, 0);
    EXPECT_EQ(after, 2) << "the load completed while the unload was still pending";
    // The refused name must not leave an entry behind either; a count that never returned to zero
    // would hold back later completion events.
    EXPECT_EQ(lls.PendingOperationCount(), 0u);
}

TEST_F(GameFlowTest, InstanceFindsTheSceneObjectAndDuplicatesDestroyThemselves) {
    Start();
    Frames(2);
    GameManager* first = GameManager::Instance();
    EXPECT_EQ(first->gameObject().name, "GameManager") << "the bootstrap scene's object, not a new one";
    GameObject& copy = engine().CreateObject("SecondGameManager");
    copy.AddComponent<GameManager>();
    // The copy removes itself within this one frame, and its whole object goes, not just the
    // component.
    Frames(1);
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_EQ(engine().scenes().activeScene()->Find("SecondGameManager"), nullptr);
    EXPECT_EQ(engine().FindObjectsOfType<GameManager>().size(), 1u);
}

TEST_F(GameFlowTest, DeleteSavedDataGivesTheFirstRunStateAfterARestart) {
    Start();
    Frames(30);
    SimpleSaveSystem::Instance()->SaveGlobalLvlNum();
    EXPECT_EQ(store().GetInt("GlobalLevelNumber", 0), 2);
    SimpleSaveSystem::Instance()->DeleteSavedData();
    EXPECT_GE(FindLine("log", "Deleted Saved Data"), 0);
    Stop();
    Start();
    Frames(30);
    // The fallback is 0, so reading 1 proves that the key exists and was not merely defaulted.
    EXPECT_EQ(store().GetInt("GlobalLevelNumber", 0), 1);
    EXPECT_GE(FindLine("store", "GlobalLevelNumber"), 0) << "the keys are created again";
}

}  // namespace
