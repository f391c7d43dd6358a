// The player's settings in the window, offscreen (frames run undrawn): what the save says reaches
// the sound and the vibration, and the keyboard's M switches all sound through the Settings, whose
// save follows, also while the bot plays; a finger on the gear opens the Settings.
#include <gtest/gtest.h>

#include <memory>

#include <SDL.h>

#include "app/windowed.h"
#include "box/food_item.h"
#include "flow/events/all_events.h"
#include "flow/player_settings.h"
#include "platform/engine.h"
#include "platform/screen.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/haptics.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/rect_transform.h"
#include "sdl/sdl_fixture.h"
#include "support/temp_dir.h"

namespace {

// Autoplay is on, so food gets dropped without any input; the touch test sets it back to false on
// its own copy.
RunOptions Options(const TempDir& data) {
    RunOptions o = WindowTestOptions(data);
    o.autoplay = true;
    return o;
}

// Must run before the game is made on the same directory. The store is flushed and then closed on
// return, so the game starts from these values. The music key isn't written, which is why the
// caller can expect music to be on in both rounds.
void SaveSettings(const TempDir& data, bool effects, bool vibration) {
    SqliteStore store(data.path());
    player_settings::Set(store, player_settings::kSoundEffects_Key, effects);
    player_settings::Set(store, player_settings::kVibration_Key, vibration);
    store.FlushAndWait();
}

// The listener is a static function that gets its object back as a void pointer, so Listen takes
// the function and the address of the counter separately.
struct Spawns {
    int count = 0;
    static void On(void* self, FoodItem*) { ++static_cast<Spawns*>(self)->count; }
};

TEST(SettingsInTheWindow, DropsIntoSlotsBuzzOnlyWithVibrationOnAndTheEffectsSwitchReachesTheSound) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "vibration and effects on" : "vibration and effects off");
        // Each round has its own directory, declared before the game so that the game is destroyed
        // first.
        TempDir data;
        SaveSettings(data, on, on);
        std::unique_ptr<WindowedGame> game;
        // Only a WindowError skips; any other exception fails the test. The skip returns from the
        // whole test, so the second round isn't tried either.
        try {
            game = std::make_unique<WindowedGame>(Options(data), HiddenWindow());
        } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
        EXPECT_EQ(game->audio().effectsOn(), on);
        EXPECT_TRUE(game->audio().musicOn()) << "music was left as it was: on";
        Spawns spawns;
        // Declared after the counter it points to, so it is destroyed before it.
        const Subscription hearsFoodItemSpawned = FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&Spawns::On>(&spawns);
        // The wait ends at the second spawn, when Step returns false, or at 90 seconds of engine
        // time, whichever comes first.
        bool running = true;
        while (running && spawns.count < 2 && game->app().engine().time() < 90.0) running = game->Step(kHeadlessFrameTime, false);
        for (int i = 0; running && i < 10; ++i) running = game->Step(kHeadlessFrameTime, false);
        // Without this check the round with vibration off would pass even if no food was dropped,
        // since zero requests is what it expects.
        ASSERT_GE(spawns.count, 2) << "the bot dropped no food";
        // Asked of the device: a machine without a motor has nothing to give, but was asked.
        if (on) EXPECT_GE(game->haptics().askedCount(), spawns.count);
        else EXPECT_EQ(game->haptics().askedCount(), 0);
    }
}

TEST(SettingsInTheWindow, TheMKeySwitchesAllSoundOffAndOnAndTheSaveFollows) {
    TempDir data;
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(Options(data), HiddenWindow());
    } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    for (int i = 0; i < 30; ++i) game->Step(kHeadlessFrameTime, false);
    const KeyValueStore& store = game->app().engine().store();
    // The save starts empty with sound on, so the first press must give false and the second true.
    for (const bool expected : {false, true}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = game->window().id();
        key.key.keysym.sym = SDLK_m;
        SDL_PushEvent(&key);
        for (int i = 0; i < 3; ++i) game->Step(kHeadlessFrameTime, false);
        EXPECT_EQ(player_settings::IsOn(store, player_settings::kSoundEffects_Key), expected);
        EXPECT_EQ(player_settings::IsOn(store, player_settings::kMusic_Key), expected);
        EXPECT_EQ(game->audio().effectsOn(), expected);
        EXPECT_EQ(game->audio().musicOn(), expected);
    }
}

// A finger down and up on the middle of a widget, as the phone's touch screen reports it.
void Touch(WindowedGame& game, const std::string& path) {
    // A failed assertion here returns from this helper only; the calling test goes on.
    GameObject* widget = game.app().engine().scenes().persistentScene().Find(path);
    ASSERT_NE(widget, nullptr) << path;
    const glm::vec2 at = widget->GetComponent<RectTransform>()->screenRect().center();
    // The frames run after each event let the press be handled before the release is queued.
    for (const Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 1;
        // SDL gives finger positions as fractions from the top left, while the rect is in pixels
        // from the bottom left, so y is flipped. On a 540 by 1170 screen, (270, 292.5) becomes
        // (0.5, 0.75).
        e.tfinger.x = at.x / static_cast<float>(Screen::width());
        e.tfinger.y = 1.0f - at.y / static_cast<float>(Screen::height());
        SDL_PushEvent(&e);
        for (int i = 0; i < 4; ++i) game.Step(kHeadlessFrameTime, false);
    }
}

TEST(SettingsInTheWindow, AFingerOnTheGearOpensTheSettingsAndOnASwitchTurnsItOff) {
    TempDir data;
    RunOptions o = Options(data);
    // With the bot off, the touches below are the only input.
    o.autoplay = false;
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(o, HiddenWindow());
    } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    for (int i = 0; i < 90; ++i) game->Step(kHeadlessFrameTime, false);  // the day is in, its play screen shown
    const std::string ui = "PersistantObject/Screens/UICanvas/";
    Touch(*game, ui + "ActiveScreen/TopBar/SettingsButton");
    GameObject* settings = game->app().engine().scenes().persistentScene().Find(ui + "Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->activeSelf()) << "the gear opened the Settings";
    // Effects start on in a fresh save, so one tap must turn them off, both in the store and in
    // the running audio.
    Touch(*game, ui + "Settings/EffectsButton");
    EXPECT_FALSE(player_settings::IsOn(game->app().engine().store(), player_settings::kSoundEffects_Key));
    EXPECT_FALSE(game->audio().effectsOn());
    Touch(*game, ui + "Settings/CloseButton");
    EXPECT_FALSE(settings->activeSelf());
}

}  // namespace
