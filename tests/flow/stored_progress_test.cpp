// Whatever the save holds when the game starts (a quit on the win screen, a damaged or hand-edited
// file), the real bootstrap and scene load give a day the player can go on with, and what gets
// stored afterwards is sound.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "box/lunch_box.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/simple_save_system.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/game_fixture.h"
#include "support/run_binary.h"
#include "ui/win_screen_ui.h"

namespace {

using nlohmann::json;

class StoredProgressTest : public GameFixture {
protected:
    void TearDown() override {
        Input::Reset();
        GameFixture::TearDown();
    }
    // Writes the values into the save file, as an earlier run (or an editor) left it.
    void Seed(const std::map<std::string, int>& values) {
        SqliteStore store(data.path());
        for (const auto& [key, value] : values) store.SetInt(key, value);
        store.Flush();
    }
    void Boot(const std::map<std::string, int>& values) {
        Seed(values);
        Start();
        Input::SetSource(script);
    }
    // A fresh save directory for the next case.
    void Wipe() {
        for (const auto& e : std::filesystem::directory_iterator(data.path())) std::filesystem::remove_all(e.path());
    }
    KeyValueStore& store() { return engine().store(); }
    LevelManager* Day() { return engine().FindObjectOfType<LevelManager>(); }
    WinScreenUI* Win() { return engine().FindObjectOfType<WinScreenUI>(); }
    int StoreWrites(const std::string& key, int from) const {
        int n = 0;
        for (int i = from; (i = FindLine("store", key, nullptr, i)) >= 0; ++i) ++n;
        return n;
    }
    // The next button pressed with a finger, where the player sees it.
    void PressNext() {
        ASSERT_NE(Win(), nullptr);
        Button* next = Win()->m_Next_Button.Get();
        ASSERT_TRUE(next && next->isActiveAndEnabled() && next->interactable) << "the Next button is there to press";
        const glm::vec2 at = next->gameObject().GetComponent<RectTransform>()->screenRect().center();
        script->Tap(engine().frameCount() + 1, at, 2);
        Frames(4);
    }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

// A stored mini-level number at the day's end (quit or killed on the win screen) comes back to the
// win screen with the day's coins; Next saves them once and the next day is played. (Past the end
// is damage: see BadStoredValuesStartASoundDayAndStoreTheCorrection.)
TEST_F(StoredProgressTest, ADayStoredAsPlayedShowsItsWinScreenAndGoesOnToTheNextDay) {
    struct Case {
        int miniLevel;  // 0: the day's own count, looked up after the load
        int coins;
    };
    for (const Case c : {Case{0, 100}, Case{0, 0}}) {
        SCOPED_TRACE("MiniLevelNumber " + std::to_string(c.miniLevel));
        // Day01's count, from a first boot of the same assets.
        Boot({});
        Seconds(1.0);
        ASSERT_NE(Day(), nullptr);
        const int count = static_cast<int>(Day()->miniLevels.size());
        const int reward = Day()->CoinsReward();
        Stop();
        Wipe();

        Boot({{"MiniLevelNumber", c.miniLevel ? c.miniLevel : count}, {"Coins", c.coins}});
        Seconds(2.0);
        EXPECT_EQ(GameManager::Instance()->State, GameState::DayCompleted);
        ASSERT_NE(Win(), nullptr);
        EXPECT_TRUE(Win()->gameObject().activeInHierarchy()) << "the win screen is up";
        EXPECT_EQ(Win()->m_FinalCoins_Text->text(), "+" + std::to_string(reward));
        EXPECT_TRUE(engine().FindObjectsOfType<LunchBox>().empty()) << "no box is played again";

        const int before = static_cast<int>(TraceLines().size());
        PressNext();
        Seconds(4.0);
        EXPECT_EQ(GameManager::Instance()->State, GameState::NewDayLoaded);
        EXPECT_EQ(engine().scenes().activeScene()->name(), "Day02");
        EXPECT_EQ(store().GetInt("Coins", -1), c.coins + reward);
        EXPECT_EQ(StoreWrites("Coins", before), 1) << "the coins are saved once";
        EXPECT_EQ(store().GetInt("MiniLevelNumber", -1), 1);
        EXPECT_EQ(store().GetInt("DayNumber", -1), 2);
        Seconds(1.0);
        EXPECT_EQ(engine().FindObjectsOfType<LunchBox>().size(), 1u) << "the next day's first box is shown";
        Stop();
        Wipe();
    }
}

// Values no run of the game writes: the game starts where it sensibly can, says so, and stores
// the corrected value rather than going on from the bad one.
TEST_F(StoredProgressTest, BadStoredValuesStartASoundDayAndStoreTheCorrection) {
    struct Case {
        std::map<std::string, int> stored;
        std::string warning;
        std::string scene;
        int sceneIndexAfter;
    };
    const Case cases[] = {
        {{{"MiniLevelNumber", 0}}, R"(Save key "MiniLevelNumber" is 0, below 1: it takes its default, 1)", "Day01", 1},
        {{{"MiniLevelNumber", -1}}, R"(Save key "MiniLevelNumber" is -1, below 1: it takes its default, 1)", "Day01", 1},
        {{{"MiniLevelNumber", INT_MIN}, {"SceneIndex", 3}},
         R"(Save key "MiniLevelNumber" is -2147483648, below 1: it takes its default, 1)",
         "Day03",
         3},
        {{{"SceneIndex", -5}}, R"(Save key "SceneIndex" is -5, not a day scene from 1 to 10: it takes its default, 1)", "Day01", 1},
        {{{"SceneIndex", 0}}, R"(Save key "SceneIndex" is 0, not a day scene from 1 to 10: it takes its default, 1)", "Day01", 1},
        {{{"SceneIndex", INT_MAX}},
         R"(Save key "SceneIndex" is 2147483647, not a day scene from 1 to 10: it takes its default, 1)",
         "Day01",
         1},
        // Beyond the day's end (which would mean the day was played): not the coins of boxes never packed.
        {{{"MiniLevelNumber", 1000000000}},
         R"(Save key "MiniLevelNumber" is 1000000000, no box of this day: it starts at its first box)",
         "Day01",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        Boot(c.stored);
        Seconds(1.0);
        EXPECT_GE(FindLine("log", c.warning), 0);
        EXPECT_EQ(engine().scenes().activeScene()->name(), c.scene);
        EXPECT_EQ(store().GetInt("SceneIndex", -1), c.sceneIndexAfter);
        ASSERT_NE(Day(), nullptr);
        EXPECT_EQ(Day()->CurrentMiniLvlNum, 1);
        const auto boxes = engine().FindObjectsOfType<LunchBox>();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], Day()->miniLevels[1].LunchBox.Get()) << "the day starts at its first box";
        EXPECT_EQ(Day()->miniLevels[1].State, MiniLevelState::WaitingForInput);
        Stop();
        Wipe();
    }
}

// Counters at the top of their range stay there: no wrap to a negative coin total or day.
TEST_F(StoredProgressTest, CountersAtTheTopOfTheirRangeSaturate) {
    // The day saved as played to its end: its coins and the win screen come back at once.
    const int dayEnd =
        static_cast<int>(nlohmann::json::parse(ReadFile(std::string(TIFFIN_SOURCE_ASSETS) + "/days/day_10.json"))["miniLevels"].size() + 1);
    Boot({{"DayNumber", INT_MAX}, {"Coins", INT_MAX - 5}, {"GlobalLevelNumber", INT_MAX}, {"SceneIndex", 10}, {"MiniLevelNumber", dayEnd}});
    Seconds(2.0);
    ASSERT_EQ(GameManager::Instance()->State, GameState::DayCompleted);
    ASSERT_GT(CoinManager::Instance()->CurrentCoins, 5);
    SimpleSaveSystem::Instance()->SaveGlobalLvlNum();
    CoinManager::Instance()->UpdateCoins(INT_MAX);
    EXPECT_EQ(CoinManager::Instance()->CurrentCoins, INT_MAX);
    PressNext();
    Seconds(4.0);
    EXPECT_EQ(store().GetInt("DayNumber", 0), INT_MAX);
    EXPECT_EQ(store().GetInt("Coins", 0), INT_MAX);
    EXPECT_EQ(store().GetInt("GlobalLevelNumber", 0), INT_MAX);
    EXPECT_EQ(store().GetInt("SceneIndex", 0), 1);
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Day01");
}

}  // namespace
