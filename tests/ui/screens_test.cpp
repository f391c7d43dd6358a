// The overlay screens against the game state, the win screen's next press through the pointer, and
// the radio buttons, on a small tree built in code with the real managers and save file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "publisher/offline_publisher_kit.h"
#include "support/headless_world.h"
#include "support/offline_kit.h"
#include "support/raises.h"
#include "ui/active_screen_ui.h"
#include "ui/choose_button.h"
#include "ui/coin_screen_ui.h"
#include "ui/fail_screen_ui.h"
#include "ui/ui_manager.h"
#include "ui/win_screen_ui.h"

namespace {

// Checks which screens are up after each game state, what their labels say and how their buttons
// behave over time. The fixture builds managers and six hidden screens, wires the references by
// hand and runs the first frames, so each test begins with the loading screen up. From there a
// test either raises the state event directly with EnterState, or goes through the game manager
// with RequestState when the manager's own state matters later. Hiding happens within the raise
// and showing a frame later, so the number of frames run before a check is part of what is tested.
constexpr double kFrame = kTestFrame;
// The order here is the order of the lists Shown returns. Expected lists are compared as vectors,
// so they must follow it: WinScreen before CoinScreen, LoadingScreen last.
constexpr UIScreenType kScreens[] = {UIScreenType::StartScreen, UIScreenType::ActiveScreen, UIScreenType::WinScreen,
                                     UIScreenType::FailScreen,  UIScreenType::CoinScreen,   UIScreenType::LoadingScreen};

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        Input::SetSource(script);
        world.OpenSave();
        gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        engine.CreateObject("SimpleSaveSystem").AddComponent<SimpleSaveSystem>();
        score = &engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
        coins = &engine.CreateObject("CoinManager").AddComponent<CoinManager>();
        engine.CreateObject("EventSystem").AddComponent<EventSystem>();

        GameObject& root = engine.CreateObject("UICanvas");
        root.AddComponent<Canvas>();
        ui = &root.AddComponent<UIManager>();
        ui->m_Start_Screen = &MakeScreen(root, "StartScreen");
        ui->m_Loading_Screen = &MakeScreen(root, "LoadingScreen");

        GameObject& active = MakeScreen(root, "ActiveScreen");
        activeUI = &active.AddComponent<ActiveScreenUI>();
        activeUI->m_Level_Text = &Label(active, "LevelText");
        activeUI->m_Score_Text = &Label(active, "ScoreText");
        ui->m_Active_Screen = &active;

        GameObject& win = MakeScreen(root, "WinScreen");
        winUI = &win.AddComponent<WinScreenUI>();
        winUI->m_FinalCoins_Text = &Label(win, "FinalCoinsText");
        nextButton = &Widget(win, "NextButton", {0, -600}, {560, 180}).AddComponent<Button>();
        // The button finds its handler by object and operation name. The compiler does not check
        // the string, so a renamed operation has to be changed here too.
        nextButton->bindings.push_back({&win, "NextButtonClicked"});
        winUI->m_Next_Button = nextButton;
        winUI->collectiongCoinRePos_Image = &Widget(win, "CoinIcon", {-150, -60}, {180, 180}).AddComponent<Image>();
        for (const char* name : {"Coin1", "Coin2"}) {
            // Switched off and away from the marker at {-150, -60}, so the test of the next press
            // can tell that the coins were both shown and moved.
            GameObject& coin = Widget(win, name, {300, 800}, {96, 96});
            coin.SetActive(false);
            winUI->collectingCoins_Images.push_back(&coin.AddComponent<Image>());
        }
        winUI->coinsUpdated_FB = &win.CreateChild("CoinsUpdatedFeedback").AddComponent<FeedbackPlayer>();
        ui->m_Win_Screen = &win;

        GameObject& fail = MakeScreen(root, "FailScreen");
        failUI = &fail.AddComponent<FailScreenUI>();
        failUI->m_FinalScore_Text = &Label(fail, "FinalScoreText");
        // Left without a binding; the test that presses it adds its own.
        failUI->m_Continue_Button = &Widget(fail, "ContinueButton", {0, -600}, {560, 180}).AddComponent<Button>();
        ui->m_Fail_Screen = &fail;

        GameObject& coin = MakeScreen(root, "CoinScreen");
        coin.AddComponent<CoinScreenUI>().m_Coins_Text = &Label(coin, "CoinsText");
        ui->m_Coin_Screen = &coin;

        // The game's start: Loading, and the loading screen up.
        engine.RunFrames(3, kFrame);
    }
    // Runs before the members are destroyed, so the scripted source is withdrawn while the engine
    // still exists.
    ~ScreensTest() override { Input::Reset(); }

    // Screens start hidden, so their components wake only when the manager shows them.
    static GameObject& MakeScreen(GameObject& root, const char* name) {
        GameObject& s = root.CreateChild(name);
        // Switched off before any component is added, which lets the constructor fill in a
        // screen's references before that screen first wakes.
        s.SetActive(false);
        s.AddComponent<RectTransform>();
        return s;
    }
    // Position and size are set because taps aim at the centre of this rect and the coin checks
    // compare screen positions.
    static GameObject& Widget(GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
        GameObject& w = parent.CreateChild(name);
        RectTransform& rt = w.AddComponent<RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return w;
    }
    // Gets no position or size: the tests read a label's text, never its place.
    static TextLabel& Label(GameObject& parent, const char* name) { return parent.CreateChild(name).AddComponent<TextLabel>(); }

    // Asks the manager for each screen, so all six of its screen fields must be set. Only the
    // screen's own active flag counts.
    std::vector<UIScreenType> Shown() const {
        std::vector<UIScreenType> out;
        for (UIScreenType t : kScreens)
            if (ui->ScreenOf(t)->activeSelf()) out.push_back(t);
        return out;
    }
    // Goes around the manager on purpose: a state that hides a screen can only be seen to do so if
    // the screen was up before.
    void ShowEveryScreen() {
        for (UIScreenType t : kScreens) ui->ScreenOf(t)->SetActive(true);
    }
    // Reaches the listeners at once, with no request to the game manager and no frame in between,
    // so a check right after it sees what was hidden.
    void EnterState(GameState s) { GameManagerEvents::s_OnStateChanged_event.Raise(s); }
    // Through the game manager, so that later requests compare against it; applies next frame.
    void RequestState(GameState s) {
        gm->ChangeGameState(s, 0.0f);
        world.Frames(1);
    }
    // A finger tap on the widget's centre, starting next frame; returns the game time of the lift.
    double Tap(const Button& button) {
        const glm::vec2 at = button.gameObject().GetComponent<RectTransform>()->screenRect().center();
        script->Tap(engine.frameCount() + 1, at);
        // One frame for the touch and one for the lift, which is when the clock is read.
        world.Frames(2);
        return engine.time();
    }
    const std::string& Text(const Ref<TextLabel>& label) const { return label->text(); }
    glm::vec2 ScreenPos(const Ref<Image>& image) const { return image->gameObject().GetComponent<RectTransform>()->screenPosition(); }

    // Members are built from the top down: engine refers into world, so world must stay above it,
    // and script must exist before the constructor body installs it.
    OfflineKitForTest kit;
    HeadlessEngine world;
    Engine& engine = world.engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    // Borrowed pointers to components on the engine's objects. The constructor sets them, and they
    // are good only as long as world lives.
    GameManager* gm = nullptr;
    ScoreManager* score = nullptr;
    CoinManager* coins = nullptr;
    UIManager* ui = nullptr;
    ActiveScreenUI* activeUI = nullptr;
    WinScreenUI* winUI = nullptr;
    FailScreenUI* failUI = nullptr;
    Button* nextButton = nullptr;
};

// Two snapshots for one state, taken before and after a single frame, to keep what is hidden at
// once apart from what is shown late. Both lists are in the order of kScreens.
struct StateCase {
    GameState state;
    std::vector<UIScreenType> shownAtOnce;  // with every screen shown before the state arrives
    std::vector<UIScreenType> shownNextFrame;
};
// GoogleTest finds this by argument type, so it must stay in the namespace of StateCase; failures
// then print the state's name.
void PrintTo(const StateCase& c, std::ostream* os) { *os << ToString(c.state); }

class ScreensFollowTheState : public ScreensTest, public ::testing::WithParamInterface<StateCase> {};

// For DayCompleted, six screens are up before the raise, none right after it, and the win and coin
// screens one frame later.
TEST_P(ScreensFollowTheState, HidesAtOnceAndShowsOneFrameLater) {
    const StateCase& c = GetParam();
    ShowEveryScreen();
    EnterState(c.state);
    EXPECT_EQ(Shown(), c.shownAtOnce);
    world.Frames(1);
    EXPECT_EQ(Shown(), c.shownNextFrame);
    world.Seconds(2.0);
    EXPECT_EQ(Shown(), c.shownNextFrame) << "nothing else changes afterwards";
}

// Must stay above kStates, which copies it. Objects in one source file are initialised in the
// order they are written, so a table placed higher would copy empty lists.
const std::vector<UIScreenType> kAll(std::begin(kScreens), std::end(kScreens));
const std::vector<UIScreenType> kAllButActive{UIScreenType::StartScreen, UIScreenType::WinScreen, UIScreenType::FailScreen,
                                              UIScreenType::CoinScreen, UIScreenType::LoadingScreen};
// The row for None expects all six screens both times, so a manager that hides anything on that
// state fails it.
const StateCase kStates[] = {
    // The loading screen is never taken down by Loading itself, so it cannot flicker.
    {GameState::Loading, {UIScreenType::LoadingScreen}, {UIScreenType::LoadingScreen}},
    {GameState::DayCompleted, {}, {UIScreenType::WinScreen, UIScreenType::CoinScreen}},
    {GameState::NewDayLoaded, {}, {UIScreenType::ActiveScreen}},
    // The showcase takes the day's bar down and leaves the rest.
    {GameState::ShowCaseLunchBoxes, kAllButActive, kAllButActive},
    {GameState::None, kAll, kAll},
};
// The state's name becomes the test's name. GoogleTest wants those unique and made of letters,
// digits and underscores, so a state can have only one row.
INSTANTIATE_TEST_SUITE_P(States, ScreensFollowTheState, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(ToString(info.param.state)); });

// A day resumed at its end: the day's bar asked for on load never comes over the showcase or the
// win screen that follow within the frame.
TEST_F(ScreensTest, AStateThatFollowsAtOnceTakesBackTheScreensTheLastOneAskedFor) {
    EnterState(GameState::NewDayLoaded);
    // No frame has run since the raise above, so the active screen is asked for but not yet up.
    // The showcase has to cancel that request, as hiding a screen that is still down would not
    // stop it from appearing.
    EnterState(GameState::ShowCaseLunchBoxes);
    world.Frames(2);
    // Empty because NewDayLoaded had already taken down the loading screen from the start; the
    // showcase itself would have left it.
    EXPECT_EQ(Shown(), std::vector<UIScreenType>{});
    EnterState(GameState::NewDayLoaded);
    EnterState(GameState::DayCompleted);
    world.Frames(2);
    EXPECT_EQ(Shown(), (std::vector<UIScreenType>{UIScreenType::WinScreen, UIScreenType::CoinScreen}));
}

// Pins down the state the constructor leaves behind. The continue test depends on it, as it
// expects the loading screen to be up still.
TEST_F(ScreensTest, TheGameStartsOnTheLoadingScreenAlone) {
    EXPECT_EQ(gm->State, GameState::Loading);
    EXPECT_EQ(Shown(), std::vector<UIScreenType>{UIScreenType::LoadingScreen});
}

struct CoinsCase {
    int coins;
    const char* text;
};
class WinScreenCoins : public ScreensTest, public ::testing::WithParamInterface<CoinsCase> {};

TEST_P(WinScreenCoins, ShowsTheDaysCoinsWithAPlus) {
    // Counted before the state arrives, so the total is there when the win screen comes up and
    // fills its text.
    coins->UpdateCoins(GetParam().coins);
    EnterState(GameState::DayCompleted);
    world.Frames(1);
    EXPECT_EQ(Text(winUI->m_FinalCoins_Text), GetParam().text);
}
// Zero is a case of its own: a day without coins still shows the plus sign.
INSTANTIATE_TEST_SUITE_P(Days, WinScreenCoins, ::testing::Values(CoinsCase{0, "+0"}, CoinsCase{40, "+40"}));

TEST_F(ScreensTest, NextPressedTwiceLeavesTheDayOnceOnTheClock) {
    // Stored before the coin screen is first shown, so its label starts from 100. With the day's
    // 40 the total must end at 140.
    engine.store().SetInt(SimpleSaveSystem::s_Coins_Key, 100);
    coins->UpdateCoins(40);
    // Goes through the manager because its State is checked further down, before and after the
    // change to Loading.
    RequestState(GameState::DayCompleted);
    world.Frames(1);
    CoinScreenUI& coinUI = *ui->m_Coin_Screen->GetComponent<CoinScreenUI>();
    ASSERT_EQ(Text(coinUI.m_Coins_Text), "100") << "the saved total before the save";

    // Starts recording before the press, so an event raised too early would be counted as well.
    Raises next(WinScreenUIEvents::s_NextButtonClicked_event);
    const double pressed = Tap(*nextButton);
    EXPECT_EQ(nextButton->clickCount(), 1);
    EXPECT_FALSE(nextButton->interactable);
    EXPECT_EQ(winUI->coinsUpdated_FB->playCount(), 1);
    for (const Ref<Image>& coin : winUI->collectingCoins_Images) {
        EXPECT_TRUE(coin->gameObject().activeSelf());
        EXPECT_EQ(ScreenPos(coin), ScreenPos(winUI->collectiongCoinRePos_Image)) << "the coins start at the marker";
    }
    world.Seconds(0.5);
    // Falls inside the 2 s wait. Had this tap restarted the wait, the event would come about 2.5 s
    // after the first press and miss the time checked below.
    Tap(*nextButton);
    EXPECT_EQ(nextButton->clickCount(), 1) << "the locked button takes no second press";

    // The coin screen turns to the new total in the very frame of the save, not before.
    for (int guard = 0; next.count() == 0 && guard < 300; ++guard) {
        ASSERT_EQ(Text(coinUI.m_Coins_Text), "100");
        world.Frames(1);
    }
    ASSERT_EQ(next.count(), 1u);
    // Events fall on frame boundaries, so the wait may be off by up to one frame; the tiny extra
    // covers rounding.
    EXPECT_NEAR(next.times()[0] - pressed, 2.0, kFrame + 1e-6);
    EXPECT_EQ(Text(coinUI.m_Coins_Text), "140");
    EXPECT_EQ(engine.store().GetInt(SimpleSaveSystem::s_Coins_Key, 0), 140);

    // An effect may have carried a coin off; it goes back once the screen is hidden.
    winUI->collectingCoins_Images[0]->gameObject().GetComponent<RectTransform>()->anchoredPosition = {400, 1000};
    // Checks at 0.9 s and 1.1 s after the event enclose the 1 s delay without depending on the
    // exact frame.
    world.Seconds(0.9);
    EXPECT_EQ(gm->State, GameState::DayCompleted);
    world.Seconds(0.2);
    EXPECT_EQ(gm->State, GameState::Loading) << "Loading is requested 1 s after the event";
    EXPECT_EQ(Shown(), std::vector<UIScreenType>{UIScreenType::LoadingScreen});
    EXPECT_EQ(ScreenPos(winUI->collectingCoins_Images[0]), ScreenPos(winUI->collectiongCoinRePos_Image));

    // Long enough for a leftover timer from the second tap to fire, if there were one.
    world.Seconds(3.0);
    EXPECT_EQ(next.count(), 1u);
}

TEST_F(ScreensTest, ActiveScreenShowsTheSavedDayAndFollowsTheScoreWhileShown) {
    // Set before the screen is shown, because the level text is read from the saved day number.
    engine.store().SetInt(SimpleSaveSystem::s_DayNum_Key, 3);
    EnterState(GameState::NewDayLoaded);
    world.Frames(1);
    EXPECT_EQ(Text(activeUI->m_Level_Text), "Level- 3");
    EXPECT_EQ(Text(activeUI->m_Score_Text), "0");
    // No frame runs before the check: the label changes within the update itself.
    score->UpdateScore(15);
    EXPECT_EQ(Text(activeUI->m_Score_Text), "15");

    EnterState(GameState::DayCompleted);
    // The raise above has already hidden the screen, so this update comes after it stopped
    // listening and the text stays at 15.
    score->UpdateScore(2);
    EXPECT_EQ(Text(activeUI->m_Score_Text), "15") << "a hidden bar no longer listens";
}

TEST_F(ScreensTest, ContinueRaisesOnceThenEveryScreenButLoadingGoesAfterOneSecond) {
    score->UpdateScore(17);
    // None of the states in kStates brings up the fail screen, so it is asked for directly. The
    // loading screen from the start stays up beside it.
    ui->ShowDisplayUIScreen(UIScreenType::FailScreen, 0.0f, true);
    world.Frames(1);
    ASSERT_EQ(Shown(), (std::vector<UIScreenType>{UIScreenType::FailScreen, UIScreenType::LoadingScreen}));
    EXPECT_EQ(Text(failUI->m_FinalScore_Text), "17");

    Raises cont(FailScreenUIEvents::s_ContinueButtonClick_Event);
    failUI->m_Continue_Button->bindings.push_back({&failUI->gameObject(), "ContinueButtonClicked"});
    // Click is called without a pointer, so no hit test is involved. The first call is accepted
    // and locks the button; the second returns false and raises nothing.
    EXPECT_TRUE(failUI->m_Continue_Button->Click());
    EXPECT_FALSE(failUI->m_Continue_Button->Click());
    EXPECT_EQ(cont.count(), 1u);
    // The fail screen is still up at 0.9 s and gone by 1.1 s, which places the delay at about 1 s.
    world.Seconds(0.9);
    EXPECT_TRUE(ui->m_Fail_Screen->activeSelf());
    world.Seconds(0.2);
    EXPECT_EQ(Shown(), std::vector<UIScreenType>{UIScreenType::LoadingScreen});
}

TEST_F(ScreensTest, ChooseButtonsLeaveExactlyOneSelectionShown) {
    GameObject& group = engine.CreateObject("Choices");
    std::vector<ChooseButton*> buttons;
    for (const char* name : {"Red", "Green", "Blue"}) {
        GameObject& b = group.CreateChild(name);
        ChooseButton& choose = b.AddComponent<ChooseButton>();
        choose.m_Selected_image = &b.CreateChild("Selected").AddComponent<Image>();  // all shown, as authored
        buttons.push_back(&choose);
    }
    // An inactive sibling whose image starts enabled. If choosing reached inactive buttons too,
    // this image would be switched off, and the last check would notice.
    GameObject& hidden = group.CreateChild("Hidden");
    ChooseButton& other = hidden.AddComponent<ChooseButton>();
    other.m_Selected_image = &hidden.AddComponent<Image>();
    hidden.SetActive(false);

    // Reads the enabled flag of each image in the order Red, Green, Blue; the inactive button is
    // left out and checked separately.
    const auto shown = [&] {
        std::vector<bool> out;
        for (ChooseButton* b : buttons) out.push_back(b->m_Selected_image->enabled());
        return out;
    };
    // Calls the operation by name, so no Button is needed. All three images start enabled, and
    // choosing Green must switch off the other two: false, true, false.
    buttons[1]->InvokeOperation("ChooseButtonClicked");
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    buttons[2]->InvokeOperation("ChooseButtonClicked");
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    buttons[2]->InvokeOperation("ChooseButtonClicked");
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "choosing the chosen one keeps it";
    EXPECT_TRUE(other.m_Selected_image->enabled()) << "an inactive button is not part of the group";
}

}  // namespace
