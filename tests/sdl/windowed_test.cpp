// The windowed game on the real assets, offscreen: pausing on focus loss, a clean quit that keeps
// what was saved, screenshots, and the picture of a box the bot is filling.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/windowed.h"
#include "box/food_item.h"
#include "box/lunch_box.h"
#include "flow/events/all_events.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/key_value_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/screen.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screenshot.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/text_label.h"
#include "platform/ui/widget_list.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_kit.h"
#include "sdl/sdl_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives the real game in a hidden window by queuing SDL events and then calling Step, whose
// result says whether the game is still running. An event pushed between two frames takes effect
// in a following Step, so the checks step first and look afterwards. Notifications and small
// listener structs collect what the game announces, while the picture tests read pixels back after
// the last frame and compare them with the scene's own colours. The Screenshots cases and
// WindowedSeries instead hand a whole run to RunWindowed and inspect its exit code and files.
// Tests that need a window skip when none can be made.
constexpr double kFrame = kHeadlessFrameTime;

RunOptions Options(const TempDir& data) {
    RunOptions o = WindowTestOptions(data);
    o.mute = true;
    return o;
}

// Whether this machine can make a window with a GL ES 3 context at all (Mesa's software GL).
bool CanOpenWindow(std::string& why) {
    try {
        SdlWindow probe(HiddenWindow());
        return true;
    } catch (const WindowError& e) {
        why = e.what();
        return false;
    }
}

// Queues a window event addressed to the game's own window by its id. SDL copies the event into
// its queue, so the local may go out of scope; nothing happens in the game until a later Step
// takes it out.
void Push(const WindowedGame& game, Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    e.window.windowID = const_cast<WindowedGame&>(game).window().id();
    SDL_PushEvent(&e);
}

// Records what the application notifications said.
struct Notifications {
    std::vector<bool> focus, pause;
    int quits = 0;
    Notifications() {
        listening.push_back(Application::focusChanged.Listen<&OnFocus>(this));
        listening.push_back(Application::pauseChanged.Listen<&OnPause>(this));
        listening.push_back(Application::quitting.Listen<&OnQuit>(this));
    }
    static void OnFocus(void* self, bool f) { static_cast<Notifications*>(self)->focus.push_back(f); }
    static void OnPause(void* self, bool p) { static_cast<Notifications*>(self)->pause.push_back(p); }
    static void OnQuit(void* self) { ++static_cast<Notifications*>(self)->quits; }
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

// A skip raised in SetUp keeps the test body from running, so the tests may use `game` without a
// null check.
class WindowedTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            game = std::make_unique<WindowedGame>(Options(data), HiddenWindow());
        } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    }
    // A failed ASSERT leaves this helper but not the test that called it. It also means that Step
    // must keep returning true while the game is paused.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(kFrame));
    }
    // Declared before `game` because members are destroyed in reverse order: the game goes first,
    // while its data directory still exists.
    TempDir data;
    std::unique_ptr<WindowedGame> game;
};

TEST_F(WindowedTest, LosingFocusPausesTheGameUntilItComesBack) {
    Notifications heard;
    Steps(5);
    Engine& engine = game->app().engine();
    EXPECT_FALSE(Application::IsHeadless()) << "the window opens addresses in the browser";

    Push(*game, SDL_WINDOWEVENT_FOCUS_LOST);
    Steps(1);
    // Taken after the step that handles the focus loss, so the ten steps that follow must leave
    // the count exactly here: Step still runs, but the engine's frames do not.
    const int64_t frozen = engine.frameCount();
    Steps(10);
    EXPECT_TRUE(game->paused());
    EXPECT_EQ(engine.frameCount(), frozen);
    EXPECT_EQ(heard.focus, std::vector<bool>{false});
    EXPECT_EQ(heard.pause, std::vector<bool>{true});

    // Minimised while away: still one pause, and coming back needs both.
    Push(*game, SDL_WINDOWEVENT_MINIMIZED);
    Push(*game, SDL_WINDOWEVENT_FOCUS_GAINED);
    Steps(2);
    EXPECT_TRUE(game->paused());
    Push(*game, SDL_WINDOWEVENT_RESTORED);
    Steps(3);
    EXPECT_FALSE(game->paused());
    EXPECT_GT(engine.frameCount(), frozen);
    // Two entries in each list, although four window events were sent: minimising an already
    // paused game added neither a focus nor a pause notification.
    EXPECT_EQ(heard.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(heard.pause, (std::vector<bool>{true, false}));

    // Hidden and shown again: the game goes on at once, before any focus comes back.
    Push(*game, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(*game, SDL_WINDOWEVENT_MINIMIZED);
    Steps(2);
    EXPECT_TRUE(game->paused());
    Push(*game, SDL_WINDOWEVENT_RESTORED);
    Steps(2);
    EXPECT_FALSE(game->paused());
}

// A click, as SDL delivers it, at a point in the game's pixels (origin bottom left).
void PushClick(WindowedGame& game, glm::vec2 pixels) {
    const glm::ivec2 window = game.window().windowSize(), drawable = game.window().drawableSize();
    const float sx = static_cast<float>(drawable.x) / window.x, sy = static_cast<float>(drawable.y) / window.y;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = game.window().id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(pixels.x / sx);
        e.button.y = static_cast<Sint32>((static_cast<float>(drawable.y) - pixels.y) / sy);
        SDL_PushEvent(&e);
    }
}

// Clicks on an interstitial, from the step right after it comes up, reach neither the box's
// buttons nor the game; one on its close button closes it.
TEST(WindowedAds, ClicksOnAnInterstitialReachNothingBeneathFromItsFirstFrame) {
    TempDir data;
    RunOptions options = Options(data);
    options.ads = AdsMode::Simulated;
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(options, HiddenWindow());
    } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    OfflinePublisherKit::SetPacing(0.0, 0.0);  // the interstitial is asked for at once
    int clicks = 0, taps = 0;
    struct Counter {
        int& n;
        void Click() { ++n; }
    } clickCounter{clicks}, tapCounter{taps};
    // Reload and Undo share one counter, so a click reaching either button shows up in `clicks`;
    // taps on the game itself are counted apart.
    const Subscription hearsReload = FoodPlacerEvents::s_ReloadButtonClicked_event.Listen<&Counter::Click>(&clickCounter);
    const Subscription hearsUndo = FoodPlacerEvents::s_UndoButtonClicked_event.Listen<&Counter::Click>(&clickCounter);
    const Subscription hearsTaps = PlayerInputEvents::s_OnUserTapInp_event.Listen<&Counter::Click>(&tapCounter);
    const auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(kFrame));
    };
    Engine& engine = game->app().engine();
    steps(60);
    LunchBox* box = engine.FindObjectOfType<LunchBox>();
    ASSERT_NE(box, nullptr);
    // The test opens the box by hand, with steps after each state so the game can react, until the
    // Reload button is on screen to be clicked.
    box->ChangeState(LunchBoxState::Open, 0.0f);
    steps(2);
    box->ChangeState(LunchBoxState::Opened, 0.0f);
    steps(30);
    // Negative means not found. The centre is kept because the same point is clicked twice: under
    // the advertisement and again after it has closed.
    glm::vec2 reload{-1.0f};
    for (const ShownWidget& w : ShownWidgets())
        if (w.object->name == "Reload") reload = w.rect.center();
    ASSERT_GE(reload.x, 0.0f) << "the Reload button shows";

    // The advertisement starts inside a frame, as the game asks for it, and is drawn at its end;
    // the click comes in before the next one.
    struct Starter {
        bool armed = true;
        void OnFrame(float, float) {
            // The exchange makes this fire once: the first call reads true, leaves false behind
            // and shows the advertisement; a later call reads false and returns.
            if (!std::exchange(armed, false)) return;
            PelraInterstitials::Show("boxFinished", [] {});
        }
    } starter;
    Subscription hearsJoystickInp = PlayerInputEvents::s_JoystickInp_event.Listen<&Starter::OnFrame>(&starter);
    steps(1);
    hearsJoystickInp.Reset();
    ASSERT_TRUE(OfflinePublisherKit::IsInterstitialShowing());
    PushClick(*game, reload);
    steps(2);
    // A second place, near the bottom left corner, tries the game's tap input away from the
    // button.
    PushClick(*game, {10.0f, 10.0f});
    steps(2);
    EXPECT_TRUE(OfflinePublisherKit::IsInterstitialShowing());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(taps, 0);

    PushClick(*game, InterstitialCloseButton().centre);
    steps(3);
    EXPECT_FALSE(OfflinePublisherKit::IsInterstitialShowing()) << "its close button closes it";
    // The click that closes the advertisement must not pass through as a tap either.
    EXPECT_EQ(taps, 0);
    // The control for the zeros above: the same click at the same point now counts, so the earlier
    // one was held back by the advertisement and had not simply missed the button.
    PushClick(*game, reload);
    steps(3);
    EXPECT_EQ(clicks, 1) << "and the game has its input back";
}

TEST_F(WindowedTest, ClosingTheWindowQuitsAndKeepsWhatWasSaved) {
    Notifications heard;
    Steps(3);
    // Written after the last frame: only the quit's flush can keep it.
    game->app().engine().store().SetInt("MiniLevelNumber", 3);
    Push(*game, SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(game->Step(kFrame));
    EXPECT_EQ(game->Finish(), exit_code::kOk);
    EXPECT_EQ(heard.quits, 1);
    // The game is destroyed before the store is opened again, so the value is read back from the
    // directory and not from the running game. The default of 0 differs from the 3 written, so a
    // lost write shows.
    game.reset();

    SqliteStore store(data.path());
    EXPECT_EQ(store.GetInt("MiniLevelNumber", 0), 3);
}

// On the desktop Escape is the quit key (the browser build leaves it to the browser).
TEST_F(WindowedTest, EscapeQuits) {
    Steps(3);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = game->window().id();
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    EXPECT_FALSE(game->Step(kFrame));
    EXPECT_EQ(game->Finish(), exit_code::kOk);
}

// Lightness and colourfulness apart: a shaded surface keeps its hue.
glm::vec3 Chroma(glm::vec3 c) { return c / std::max(c.r + c.g + c.b, 1e-3f); }

TEST(WindowedGameplay, ThePictureShowsTheBoxTheFoodTheBotPutInAndTheLabels) {
    TempDir data;
    RunOptions o = Options(data);
    o.autoplay = true;
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(o, HiddenWindow());
    } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    // Until the bot has put a few items into the first box and they have settled a moment.
    std::vector<Ref<FoodItem>> items;
    struct Spawns {
        std::vector<Ref<FoodItem>>* out;
        void On(FoodItem* item) { out->push_back(item); }
    } spawns{&items};
    Subscription hearsFoodItemSpawned = FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&Spawns::On>(&spawns);
    Engine& engine = game->app().engine();
    bool running = true;
    while (running && items.size() < 3 && engine.time() < 90.0) running = game->Step(kFrame);
    for (int i = 0; running && i < 60; ++i) running = game->Step(kFrame);
    // From here the list is fixed and no more frames are stepped, so the scene being measured
    // stays the one in the picture.
    hearsFoodItemSpawned.Reset();
    ASSERT_GE(items.size(), 3u) << "the bot put no food into the box";

    const Picture p = game->renderer().ReadPicture();
    ASSERT_EQ(p.width, Screen::width());
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    // Gives nothing for a point behind the camera or outside the picture. Screen y counts from the
    // bottom and picture rows from the top, hence the flip: in a picture 1170 high, y = 0 reads
    // row 1169.
    const auto pixelAt = [&](glm::vec3 world) -> std::optional<glm::vec3> {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        if (s.z <= 0.0f || s.x < 0 || s.y < 0 || s.x >= p.width || s.y >= p.height) return std::nullopt;
        return PixelColor(p, {static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y)});
    };
    // What a set of renderers or a label adds to the picture: pixels that change without them.
    const auto contribution = [&](const std::function<void(bool)>& show) {
        show(false);
        game->renderer().Render({Screen::width(), Screen::height()});
        const Picture without = game->renderer().ReadPicture();
        show(true);
        int changed = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            changed += std::abs(p.rgba[i] - without.rgba[i]) + std::abs(p.rgba[i + 1] - without.rgba[i + 1]) +
                           std::abs(p.rgba[i + 2] - without.rgba[i + 2]) >
                       30;
        return changed;
    };
    // Grey has a chroma of one third in each channel, so this is the distance from grey. (0.8,
    // 0.4, 0.4) lies about 0.20 away and passes; near-greys are left out because their hue would
    // prove little.
    const auto saturated = [](glm::vec3 c) { return glm::distance(Chroma(c), glm::vec3(1.0f / 3.0f)) > 0.08f; };

    // The food the bot put in is drawn, and its colourful parts in their colours.
    std::vector<MeshRenderer*> food;
    int colourful = 0, colourfulSeen = 0;
    for (const Ref<FoodItem>& item : items) {
        if (!item) continue;
        for (MeshRenderer* r : item->gameObject().GetComponentsInChildren<MeshRenderer>()) {
            food.push_back(r);
            const glm::vec3 want(r->EffectiveColor());
            if (!saturated(want)) continue;
            ++colourful;
            const Bounds b = r->bounds();
            // Samples the middle of the part, 2% of its height below the top of its bounds: a part
            // from y = 0 to y = 1 is read at 0.98. Another item may cover that point, which is why
            // one match among the parts is enough.
            const auto seen = pixelAt({b.center().x, b.max.y - 0.02f * b.size().y, b.center().z});
            if (seen && glm::distance(Chroma(*seen), Chroma(want)) < 0.08f) ++colourfulSeen;
        }
    }
    ASSERT_FALSE(food.empty()) << "the food the bot put in is gone";
    EXPECT_GT(contribution([&](bool on) {
                  for (MeshRenderer* r : food) r->SetEnabled(on);
              }),
              150);
    // Stacked items hide each other; the top one shows.
    if (colourful > 0) { EXPECT_GE(colourfulSeen, 1) << "none of " << colourful << " colourful parts is drawn in its colour"; }

    // The box, in its colour.
    LunchBox* box = engine.FindObjectOfType<LunchBox>();
    ASSERT_NE(box, nullptr);
    // The search through the box's children can also return the food lying in it, so renderers
    // belonging to the recorded items are removed; otherwise the food could pass for the box.
    std::vector<MeshRenderer*> boxParts = box->gameObject().GetComponentsInChildren<MeshRenderer>();
    for (const Ref<FoodItem>& item : items)
        std::erase_if(boxParts, [&](MeshRenderer* r) { return item && r->gameObject().GetComponentInParent<FoodItem>() == item.Get(); });
    EXPECT_GT(contribution([&](bool on) {
                  for (MeshRenderer* r : boxParts) r->SetEnabled(on);
              }),
              5000);
    int partsInColour = 0;
    for (MeshRenderer* r : boxParts) {
        const Bounds b = r->bounds();
        // Aims at the top of the part near its low-z edge, a tenth of the depth in: with z from 2
        // to 3 that is 2.1.
        const auto seen = pixelAt({b.center().x, b.max.y, b.min.z + 0.1f * b.size().z});
        if (seen && saturated(glm::vec3(r->EffectiveColor())) &&
            glm::distance(Chroma(*seen), Chroma(glm::vec3(r->EffectiveColor()))) < 0.06f)
            ++partsInColour;
    }
    EXPECT_GT(partsInColour, 0) << "no part of the box is drawn in its colour";

    // A label's words.
    TextLabel* label = nullptr;
    // Widgets without text have a null `text`. The last label that has words and is more than half
    // opaque wins, since a faint one might change too few pixels.
    for (const ShownWidget& w : ShownWidgets())
        if (w.text && !w.text->text().empty() && w.text->color.a > 0.5f) label = w.text;
    ASSERT_NE(label, nullptr);
    EXPECT_GT(contribution([&](bool on) { label->SetEnabled(on); }), 100) << label->text();

    // Guards against a blank or nearly flat picture. Every fifth pixel is sampled (20 bytes
    // apart), with red, green and blue packed into one number and alpha left out.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < p.rgba.size(); i += size_t{4} * 5) colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u);
}

struct ShotCase {
    const char* name;
    bool missingDirectory;
    int exitCode;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of raw bytes, so it must stay in the namespace of ShotCase.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class Screenshots : public ::testing::TestWithParam<ShotCase> {};

TEST_P(Screenshots, TheLastFrameIsWrittenOrTheRunFails) {
    if (std::string why; !CanOpenWindow(why)) GTEST_SKIP() << "no window: " << why;
    TempDir data;
    RunOptions o = Options(data);
    o.frames = 20;
    // The test does not create "nowhere", so writing there must fail, and the run has to report
    // that in its exit code rather than end as if the picture had been saved.
    o.screenshotPath = (data.path() / (GetParam().missingDirectory ? "nowhere/last.png" : "last.png")).string();
    EXPECT_EQ(RunWindowed(o), GetParam().exitCode);
    const Picture p = ReadPng(o.screenshotPath);
    if (GetParam().missingDirectory) {
        EXPECT_TRUE(p.empty());
        return;
    }
    ASSERT_FALSE(p.empty()) << "no screenshot";
    EXPECT_EQ(p.width, 540);  // offscreen: half the reference phone
    EXPECT_EQ(p.height, 1170);
    std::set<uint32_t> colours;
    for (size_t i = 0; i < p.rgba.size(); i += size_t{4} * 5) colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
    EXPECT_GT(colours.size(), 20u);
}

// The last argument names the instances after the case, so the name must be unique and hold only
// characters GoogleTest allows in test names.
INSTANTIATE_TEST_SUITE_P(Windowed, Screenshots,
                         ::testing::Values(ShotCase{"Written", false, exit_code::kOk},
                                           ShotCase{"MissingDirectory", true, exit_code::kFailure}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowedSeries, AScreenshotEverySoManySecondsOfGameTime) {
    if (std::string why; !CanOpenWindow(why)) GTEST_SKIP() << "no window: " << why;
    TempDir data;
    RunOptions o = Options(data);
    o.frames = 130;  // 2.17 s of game time offscreen
    o.screenshotEvery = 1.0;
    // The test does not create this directory; the run must, or the listing below would throw.
    o.screenshotDir = (data.path() / "series").string();
    ASSERT_EQ(RunWindowed(o), exit_code::kOk);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(o.screenshotDir)) names.push_back(f.path().filename().string());
    // A directory is listed in no particular order. The zero-padded numbers make sorting by name
    // the same as sorting by number.
    std::sort(names.begin(), names.end());
    // The run passes two whole seconds, at 1 s and 2 s, yet three pictures are expected: the
    // series holds one more than the number of full intervals.
    EXPECT_EQ(names, (std::vector<std::string>{"shot-0001.png", "shot-0002.png", "shot-0003.png"}));
}

}  // namespace
