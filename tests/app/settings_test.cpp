// The Settings screen on the real assets and a real save file: reached by a finger on the gear
// of the start, the play and the win screens; its switches kept in the save across a restart of
// the game; Restart this box in the states of a box where a player can press it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/autoplay_bot.h"
#include "box/lunch_box.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/player_settings.h"
#include "platform/input.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/game_fixture.h"
#include "ui/settings_screen_ui.h"

namespace {

// Runs the game inside the test through GameFixture and plays it with a ScriptedInput or, where a
// box has to be opened or packed, with an AutoplayBot. A test may write a save first, then calls
// Begin, waits for a closed box, and acts through taps or through the settings screen itself.
// Results are read from the widgets, the store, the score and the trace, where a remembered line
// index limits a search to what happened after it. Widgets are found by their path from the
// persistent scene, so renaming an object there breaks these tests.
const std::string kUi = "PersistantObject/Screens/UICanvas/";
const std::string kSettings = kUi + "Settings/";

// Adds to the fixture the finger, the widget lookup and the wait for a box that the tests below
// share. A test can go through Stop and Begin more than once, and the save on disk carries over
// between the runs.
class SettingsTest : public GameFixture {
protected:
    // Input is static, so a script or bot left in it would still be there for the next test.
    void TearDown() override {
        Input::Reset();
        GameFixture::TearDown();
    }
    // The same script serves each start of the game within a test.
    void Begin() {
        Start();
        Input::SetSource(script);
    }
    // Throws with the path, so a missing object ends the test with its name and not with a null
    // dereference.
    GameObject& Object(const std::string& path) {
        GameObject* o = engine().scenes().persistentScene().Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    SettingsScreenUI& Settings() { return *Object("PersistantObject/Settings").GetComponent<SettingsScreenUI>(); }
    const std::string& Label(const std::string& button) { return Object(kSettings + button + "/Label").GetComponent<TextLabel>()->text(); }
    // A finger on the middle of a widget, through the same input path the window uses.
    void TapOn(const std::string& path) {
        const glm::vec2 at = Object(path).GetComponent<RectTransform>()->screenRect().center();
        script->Tap(engine().frameCount() + 1, at, 3);
        Frames(8);
    }
    // Dereferences without a check, so call it only while a day is loaded, as after UntilBoxWaits.
    LevelManager& Day() { return *engine().FindObjectOfType<LevelManager>(); }
    // Null when the day has no current level. The tests dereference the result directly, relying
    // on UntilBoxWaits having returned normally.
    LunchBox* BoxInPlay() {
        const MiniLevel* level = Day().CurrentMiniLevel();
        return level ? level->LunchBox.Get() : nullptr;
    }
    // Frames until the day's box stands closed before the player, under the play screen.
    void UntilBoxWaits() {
        for (int i = 0; i < 1200; ++i) {
            if (LevelManager* day = engine().FindObjectOfType<LevelManager>();
                day && GameManager::Instance()->State == GameState::NewDayLoaded)
                if (const MiniLevel* level = day->CurrentMiniLevel();
                    level && level->State == MiniLevelState::WaitingForInput && Object(kUi + "ActiveScreen").activeInHierarchy())
                    return;
            Frames(1);
        }
        FAIL() << "no box came";
    }
    // Call it before Begin: the values have to be on disk when the game opens its own store. No
    // settings key is written, which is what makes it an old save for the first test.
    void WriteSave(int scene, int day, int box) {
        SqliteStore store(data.path());
        store.SetInt("SceneIndex", scene);
        store.SetInt("DayNumber", day);
        store.SetInt("MiniLevelNumber", box);
        store.FlushAndWait();
    }

    // Held by the fixture as well as by Input, so it outlives a spell in which the bot is the
    // source.
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

TEST_F(SettingsTest, AnOldSaveReadsAllOnAndTheSwitchesAreKeptAcrossARestartOfTheGame) {
    WriteSave(1, 1, 1);  // progress from before the settings existed
    Begin();
    UntilBoxWaits();
    TapOn(kUi + "ActiveScreen/TopBar/SettingsButton");
    ASSERT_TRUE(Settings().isOpen());
    EXPECT_EQ(Label("EffectsButton"), "Sound effects: On");
    EXPECT_EQ(Label("MusicButton"), "Music: On");
    EXPECT_EQ(Label("VibrationButton"), "Vibration: On");
    EXPECT_FALSE(engine().store().HasKey("SoundEffects")) << "nothing is written until the player changes a switch";

    TapOn(kSettings + "EffectsButton");
    TapOn(kSettings + "VibrationButton");
    EXPECT_EQ(Label("EffectsButton"), "Sound effects: Off");
    EXPECT_EQ(Label("VibrationButton"), "Vibration: Off");
    Seconds(0.2);
    Stop();

    Begin();
    UntilBoxWaits();
    const KeyValueStore& store = engine().store();
    // Checked twice, in the store the restarted game opened and then on the labels, so a value
    // kept but not shown would be noticed too.
    EXPECT_FALSE(player_settings::IsOn(store, player_settings::kSoundEffects_Key));
    EXPECT_TRUE(player_settings::IsOn(store, player_settings::kMusic_Key));
    EXPECT_FALSE(player_settings::IsOn(store, player_settings::kVibration_Key));
    Settings().Open();
    EXPECT_EQ(Label("EffectsButton"), "Sound effects: Off");
    EXPECT_EQ(Label("MusicButton"), "Music: On");
    EXPECT_EQ(Label("VibrationButton"), "Vibration: Off");
}

TEST_F(SettingsTest, TheKeyboardsSoundSwitchTurnsAllSoundOffAndBackOnAndTheScreenFollows) {
    Begin();
    UntilBoxWaits();
    Settings().Open();
    Settings().ToggleMusic();  // music off alone: M still means "sound off"
    // Effects start on and music off. The first press turns both off, the second turns both on, so
    // music does not go back to its earlier off.
    for (const char* expected : {"Off", "On"}) {
        script->Key(engine().frameCount() + 1, "m");
        Frames(2);
        EXPECT_EQ(Label("EffectsButton"), std::string("Sound effects: ") + expected);
        EXPECT_EQ(Label("MusicButton"), std::string("Music: ") + expected);
    }
}

TEST_F(SettingsTest, TheGearOpensTheSettingsOverTheStartThePlayAndTheWinScreens) {
    Begin();
    UntilBoxWaits();
    for (const char* screen : {"StartScreen", "ActiveScreen", "WinScreen"}) {
        // Shows exactly one of the three screens by switching the objects directly, without
        // playing the game to its win.
        for (const char* other : {"StartScreen", "ActiveScreen", "WinScreen"}) Object(kUi + other).SetActive(std::string(other) == screen);
        Frames(1);
        // The play screen keeps its gear one level deeper: ActiveScreen/TopBar/SettingsButton
        // against StartScreen/SettingsButton.
        const std::string gear = kUi + screen + (std::string(screen) == "ActiveScreen" ? "/TopBar" : "") + "/SettingsButton";
        TapOn(gear);
        EXPECT_TRUE(Settings().isOpen()) << screen;
        TapOn(kSettings + "CloseButton");
        EXPECT_FALSE(Settings().isOpen()) << screen;
        EXPECT_TRUE(Object(kUi + screen).activeSelf()) << screen << " is still there under it";
    }
}

TEST_F(SettingsTest, APressOnTheOpenScreenNeverReachesTheGameBeneath) {
    Begin();
    UntilBoxWaits();
    Settings().Open();
    // Searching from the current end of the trace leaves out earlier presses; FindLine gives -1
    // when nothing matches.
    const int before = static_cast<int>(TraceLines().size());
    TapOn(kSettings + "Title");  // over the box and the shelf
    EXPECT_EQ(FindLine("event", "PlayerInput.s_OnUserTapInp_event", nullptr, before), -1);
    EXPECT_EQ(FindLine("event", "PlayerInput.s_OnUserReleasedInp_event", nullptr, before), -1);
    TapOn(kSettings + "CloseButton");
    const int after = static_cast<int>(TraceLines().size());
    // The counterpart of the two checks above: with the screen closed a tap does leave this event
    // in the trace, so its absence before means the press was held back.
    TapOn(kUi + "ActiveScreen/TopBar/LevelText");
    EXPECT_GE(FindLine("event", "PlayerInput.s_OnUserTapInp_event", nullptr, after), 0) << "closed, the game has its presses again";
}

// A box restarts through the game's reload of the day scene: the same box comes back closed and
// empty, the save stays as it was, and the score keeps what was earned outside this box's food.
TEST_F(SettingsTest, RestartThisBoxBringsTheSameBoxBackWhereverItIsPressedBeforeTheLidCloses) {
    struct Case {
        const char* name;
        int scene, day, box;
        LunchBoxState state;  // where the box is when Restart is pressed
    };
    // No case uses box 1, so a restart that fell back to the first box of the day would fail the
    // name and box number checks.
    for (const Case& c : {Case{"closed, waiting", 1, 1, 2, LunchBoxState::StartClosed}, Case{"lid opening", 1, 1, 2, LunchBoxState::Open},
                          Case{"opened, with food", 1, 1, 2, LunchBoxState::Opened}, Case{"special box", 2, 2, 4, LunchBoxState::Opened}}) {
        SCOPED_TRACE(c.name);
        WriteSave(c.scene, c.day, c.box);
        Begin();
        UntilBoxWaits();
        auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        if (c.state != LunchBoxState::StartClosed) {
            Input::SetSource(bot);  // a player opens the box (and packs some of it)
            // The state is looked at after every single frame, so the passing Open state can be
            // caught before it becomes Opened. If 3000 frames are not enough, the assertion below
            // stops the test.
            for (int i = 0; i < 3000 && BoxInPlay()->State != c.state; ++i) Frames(1);
            if (c.state == LunchBoxState::Opened) Seconds(c.box == 4 ? 6.0 : 3.0);
            // TapOn writes to the script, so its taps reach the game only once the script has
            // replaced the bot.
            Input::SetSource(script);
            Input::Reset();
            Input::SetSource(script);
        }
        ASSERT_EQ(BoxInPlay()->State, c.state);
        const std::string boxName = BoxInPlay()->gameObject().name;
        // Score and food are read before the restart, because the box that comes back is empty.
        const int score = ScoreManager::Instance()->CurrentScore;
        const int food = static_cast<int>(BoxInPlay()->foodItems.size());
        if (c.state == LunchBoxState::Opened && c.box != 4) { EXPECT_GT(food, 0) << "the bot packed something"; }

        Settings().Open();
        Frames(1);
        ASSERT_TRUE(Object(kSettings + "RestartButton").GetComponent<Button>()->IsInteractable());
        TapOn(kSettings + "RestartButton");
        EXPECT_FALSE(Settings().isOpen());
        const int restart = FindLine("log", "Restarting box " + std::to_string(c.box));
        ASSERT_GE(restart, 0);
        UntilBoxWaits();
        EXPECT_EQ(BoxInPlay()->gameObject().name, boxName);
        EXPECT_EQ(BoxInPlay()->State, LunchBoxState::StartClosed);
        EXPECT_TRUE(BoxInPlay()->foodItems.empty());
        // Each piece in the box takes back one GainSmall_Score, never going below 0. With 4 pieces
        // the score drops by four times that amount; with none, as in the closed case, it stays
        // the same.
        EXPECT_EQ(ScoreManager::Instance()->CurrentScore, std::max(0, score - ScoreManager::GainSmall_Score * food));
        EXPECT_EQ(engine().store().GetInt("MiniLevelNumber", 0), c.box);
        EXPECT_EQ(FindLine("store", "MiniLevelNumber", nullptr, restart), -1) << "the save is left as it was";
        EXPECT_EQ(FindLine("store", "GlobalLevelNumber", nullptr, restart), -1);
        // The loop starts the game anew for each case, while TearDown runs only once, after the
        // last.
        Stop();
        Input::Reset();
    }
}

TEST_F(SettingsTest, APackedBoxCannotBeRestarted) {
    Begin();
    UntilBoxWaits();
    Input::SetSource(std::make_shared<AutoplayBot>(AutoplayBot::Options{}));
    for (int i = 0; i < 6000 && BoxInPlay()->State != LunchBoxState::Close; ++i) Frames(1);
    ASSERT_EQ(BoxInPlay()->State, LunchBoxState::Close);
    Input::Reset();
    Input::SetSource(script);
    // The waits add up: with the single frame run in each pass, the checks fall about 1, 122 and
    // 363 frames after the box reached Close.
    for (int frames : {0, 120, 240}) {  // closing, packed, its popups
        Frames(frames);
        Settings().Open();
        Frames(1);
        EXPECT_FALSE(Object(kSettings + "RestartButton").GetComponent<Button>()->IsInteractable()) << frames;
        // Called past the greyed button, so RestartBox itself has to refuse as well.
        Settings().RestartBox();
        Settings().Close();
    }
    Seconds(1.0);
    EXPECT_EQ(FindLine("log", "Restarting box 1"), -1);
    int loads = 0;
    for (int i = 0; (i = FindLine("event", "GameManager.s_OnStateChanged_event", {"Loading"}, i)) >= 0; ++i) ++loads;
    EXPECT_EQ(loads, 1) << "no second load of the day";
}

}  // namespace
