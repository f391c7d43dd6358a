// The day flow over real boxes: the order of its states, the saves after each box, the coins at
// the end. A day that starts already played is tested through the real bootstrap (stored_progress_test).
#include <gtest/gtest.h>

#include <vector>

#include "box/lunch_box.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/simple_save_system.h"
#include "platform/engine.h"
#include "platform/sqlite/sqlite_store.h"
#include "publisher/offline_publisher_kit.h"
#include "support/offline_kit.h"
#include "support/temp_dir.h"

namespace {

// Builds a small engine with just the managers that the day flow needs, without the bootstrap
// scene. A test makes a day with Day(), then Play() drives its boxes while the store callback
// records progress.
class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = std::make_unique<SqliteStore>(data.path());
        // Installed before the store is handed to the engine and before the managers exist, so the
        // write that creates the key is recorded as well. That is why the expected lists begin
        // with 1.
        store->onWrite = [this](std::string_view key, int value) {
            if (key != "MiniLevelNumber") return;
            miniLevelSaves.push_back(value);
            miniLevelSaveFrames.push_back(engine.frameCount());
        };
        engine.SetStore(std::move(store));
        GameObject& managers = engine.CreateObject("Managers");
        managers.AddComponent<GameManager>();
        managers.AddComponent<SimpleSaveSystem>();
        managers.AddComponent<CoinManager>();
        managers.AddComponent<AdPlaySequenceSystem>().ShowAds = false;
    }

    // A day of `boxes` boxes (entry 0 is the placeholder), worth 40 coins.
    LevelManager& Day(int boxes) {
        // The whole day is put together before a frame runs, so the LevelManager finds its list,
        // boxes and shelves complete when it starts.
        GameObject& day = engine.CreateObject("Day");
        for (int i = 1; i <= boxes; ++i) {
            GameObject& box = day.CreateChild("Box" + std::to_string(i));
            box.SetActive(false);
            box.AddComponent<LunchBox>();
            GameObject& shelf = day.CreateChild("Shelf" + std::to_string(i));
            shelf.SetActive(false);
        }
        LevelManager& lm = day.AddComponent<LevelManager>();
        lm.coinsRewardAmount = 40;
        // One more than the number of boxes: Day(4) has five entries and uses 1 to 4.
        lm.miniLevels.resize(boxes + 1);
        for (int i = 1; i <= boxes; ++i) {
            lm.miniLevels[i].levelType = MiniLevelType::RegularLevel;
            lm.miniLevels[i].LunchBox = day.Find("Box" + std::to_string(i))->GetComponent<LunchBox>();
            lm.miniLevels[i].ItemSetting = day.Find("Shelf" + std::to_string(i));
        }
        return lm;
    }

    // Plays whatever box is waiting, as quickly as the boxes allow, for up to `seconds`.
    void Play(double seconds) {
        // Counts in frames of 1/60 s, so Play(60) is 3600 frames. It runs them all, even when the
        // day is over sooner.
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            for (LunchBox* box : engine.FindObjectsOfType<LunchBox>()) {
                // Each check reads State anew, so a box may take more than one step in a frame if
                // a change applies at once. Boxes in other states are left to their own timing.
                if (box->State == LunchBoxState::StartClosed) box->ChangeState(LunchBoxState::Open, 0);
                if (box->State == LunchBoxState::Open) box->ChangeState(LunchBoxState::Opened, 0);
                // Tells the box that its food sets are empty, which finishes it without placing a
                // single food.
                if (box->State == LunchBoxState::Opened) box->OnEmptyFoodSets();
            }
            engine.Frame(1.0 / 60.0);
        }
    }

    // Members are destroyed in reverse order, so the engine and the store it owns go before the
    // directory that holds the save file.
    TempDir data;
    OfflineKitForTest kit;
    Engine engine;
    // The values written to MiniLevelNumber, and below them the frames of those writes; the same
    // index in both lists is the same write.
    std::vector<int> miniLevelSaves;
    std::vector<int64_t> miniLevelSaveFrames;
};

TEST_F(LevelManagerTest, ADayOfFourBoxesSavesEachBoxAndGrantsTheCoinsAtTheEnd) {
    LevelManager& lm = Day(4);
    std::vector<int> numbers;
    struct Listener {
        std::vector<int>& numbers;
        void On(int v) { numbers.push_back(v); }
    } listener{numbers};
    const Subscription hearsNumbers = LevelManagerEvents::s_CurrentMiniLvlNum_event.Listen<&Listener::On>(&listener);
    Play(60);

    // The number moves on after the last box too, so four boxes end at 5, one past the end.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(miniLevelSaves, (std::vector<int>{1, 2, 3, 4, 5})) << "created, then after each box";
    // Starts at 1 and gains one for each box: 1 + 4 = 5.
    EXPECT_EQ(engine.store().GetInt("GlobalLevelNumber", 0), 5);
    EXPECT_EQ(CoinManager::Instance()->CurrentCoins, 40);
    EXPECT_EQ(GameManager::Instance()->State, GameState::DayCompleted);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(lm.miniLevels[i].State, MiniLevelState::Completed);
}

// A box counts when it completes: a game closed in the transition after it resumes at the next box.
TEST_F(LevelManagerTest, ABoxsProgressIsStoredInTheFrameItCompletes) {
    struct Listener {
        Engine* engine;
        std::vector<int64_t> completedAt;
        void On(MiniLevelState s, MiniLevelType) {
            if (s == MiniLevelState::Completed) completedAt.push_back(engine->frameCount());
        }
    } listener{&engine, {}};
    const Subscription hearsState = MiniLevelEvents::s_OnStateChanged_event.Listen<&Listener::On>(&listener);
    Day(4);
    Play(60);
    ASSERT_EQ(listener.completedAt.size(), 4u);
    ASSERT_EQ(miniLevelSaveFrames.size(), 5u) << "created, then after each box";
    // The save lists are one ahead, because entry 0 is the write that created the key. The first
    // completed box goes with save 1.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(miniLevelSaveFrames[i + 1], listener.completedAt[i]) << "box " << i + 1;
}

// Seven boxes give eight writes, ending at 8, and the global number also reaches 1 + 7 = 8. Play
// gets twice the time of the four-box days.
TEST_F(LevelManagerTest, ALongDayStoresEveryBoxSoThatARestartResumesWhereItStopped) {
    Day(7);
    Play(120);
    EXPECT_EQ(miniLevelSaves, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "created, then after each box, 6 and beyond too";
    EXPECT_EQ(engine.store().GetInt("GlobalLevelNumber", 0), 8);
    EXPECT_EQ(GameManager::Instance()->State, GameState::DayCompleted);
}

// Listens as the showcase does: the boxes it is sent, in order.
struct ShowcaseListener {
    std::vector<LunchBox*> boxes;
    void On(LunchBox* box) { boxes.push_back(box); }
    // Starts listening on construction and hands out the address of this object, so a listener
    // must stay where it was made. It is declared after `boxes`, which therefore exists before the
    // first event can arrive.
    Subscription listening = LevelManagerEvents::s_SendLunchBox_event.Listen<&ShowcaseListener::On>(this);
};

TEST_F(LevelManagerTest, WithAShowcaseTheDaysBoxesGoOnShowInPlayOrderInsteadOfTheWinScreen) {
    // Made before the day is played. That someone listens to the event is the only difference from
    // the four-box day above, and it changes the state the day ends in.
    ShowcaseListener showcase;
    LevelManager& lm = Day(4);
    Play(60);
    ASSERT_EQ(showcase.boxes.size(), 4u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(showcase.boxes[i - 1], lm.miniLevels[i].LunchBox.Get());
    EXPECT_EQ(CoinManager::Instance()->CurrentCoins, 40) << "the coins come first";
    EXPECT_EQ(GameManager::Instance()->State, GameState::ShowCaseLunchBoxes) << "the showcase ends the day";
}

TEST_F(LevelManagerTest, AResumedDayShowsOnlyTheBoxesPackedSinceItResumed) {
    // Stored before the first frame, so the day starts at box 3. Boxes 1 and 2 count as packed
    // earlier and are not sent to the showcase.
    engine.store().SetInt("MiniLevelNumber", 3);
    ShowcaseListener showcase;
    LevelManager& lm = Day(4);
    Play(40);
    EXPECT_EQ(showcase.boxes, (std::vector<LunchBox*>{lm.miniLevels[3].LunchBox.Get(), lm.miniLevels[4].LunchBox.Get()}));
}

}  // namespace
