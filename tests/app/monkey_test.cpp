// Random input over several days, through the bot's input path, with the game's invariants
// checked every frame: no exception or error logged, the game state and the mini-level states
// move only as the day flow allows, the save only moves forward.
//
// A short run here; scripts/reliability.sh runs a long one (TIFFIN_MONKEY_FRAMES=1000000).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay_bot.h"
#include "app/game_app.h"
#include "flow/events/all_events.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "support/monkey_input.h"
#include "support/temp_dir.h"

namespace {

// Runs the whole game under random input for a set number of frames and collects rule violations
// instead of stopping at the first. Invariants receives state changes through event subscriptions
// and errors through a log listener, while the frame loop hands it the save after each frame.
// These hooks are attached before the game is created and removed after it is destroyed, so boot
// and shutdown are watched too. Whatever was collected is reported as test failures at the end.
int64_t EnvOr(const char* name, int64_t fallback) {
    const char* v = std::getenv(name);
    // An unset or empty variable gives the fallback; text that does not begin with a number is
    // read as 0.
    return v && *v ? std::atoll(v) : fallback;
}

// Watches the game through its events and its save, and keeps what broke.
struct Invariants {
    std::vector<std::string> broken;
    GameState state = GameState::None;
    MiniLevelState mini = MiniLevelState::none;
    int days = 0, loads = 0;
    bool restarting = false;  // Restart this box was pressed: the day scene loads again
    int global = 0, day = 0, coins = 0;

    void Break(std::string what) {
        if (broken.size() < 20) broken.push_back(std::move(what));
    }
    static void OnState(void* self, GameState s) {
        auto* w = static_cast<Invariants*>(self);
        static const std::set<std::pair<GameState, GameState>> kAllowed = {
            {GameState::None, GameState::Loading},
            {GameState::Loading, GameState::NewDayLoaded},
            {GameState::NewDayLoaded, GameState::DayCompleted},
            {GameState::NewDayLoaded, GameState::ShowCaseLunchBoxes},
            {GameState::ShowCaseLunchBoxes, GameState::DayCompleted},
            {GameState::DayCompleted, GameState::Loading},
        };
        const bool restart = w->restarting && w->state == GameState::NewDayLoaded && s == GameState::Loading;
        if (!restart && !kAllowed.count({w->state, s})) w->Break(std::string("game state ") + ToString(w->state) + " -> " + ToString(s));
        if (s == GameState::Loading) w->mini = MiniLevelState::none;  // a new day scene starts its boxes afresh
        // The next day loaded: one finished. The same day loaded again for a restarted box is none.
        if (s == GameState::NewDayLoaded && w->loads++ > 0 && !w->restarting) ++w->days;
        if (s == GameState::NewDayLoaded) w->restarting = false;
        w->state = s;
    }
    static void OnMini(void* self, MiniLevelState s, MiniLevelType) {
        auto* w = static_cast<Invariants*>(self);
        static const std::set<std::pair<MiniLevelState, MiniLevelState>> kAllowed = {
            {MiniLevelState::none, MiniLevelState::WaitingForInput},      {MiniLevelState::WaitingForInput, MiniLevelState::Playing},
            {MiniLevelState::Playing, MiniLevelState::ShowPopups},        {MiniLevelState::ShowPopups, MiniLevelState::Completed},
            {MiniLevelState::Completed, MiniLevelState::WaitingForInput},
        };
        if (!kAllowed.count({w->mini, s})) w->Break(std::string("mini-level state ") + ToString(w->mini) + " -> " + ToString(s));
        w->mini = s;
    }
    // The save only moves forward: no counter goes back.
    void CheckSave(const KeyValueStore& store, int64_t frame) {
        const int g = store.GetInt("GlobalLevelNumber", 1), d = store.GetInt("DayNumber", 1), c = store.GetInt("Coins", 0);
        if (g < global || d < day || c < coins)
            Break("frame " + std::to_string(frame) + ": save went back to GlobalLevelNumber " + std::to_string(g) + ", DayNumber " +
                  std::to_string(d) + ", Coins " + std::to_string(c));
        global = g;
        day = d;
        coins = c;
    }
};

TEST(Monkey, RandomInputOverSeveralDaysBreaksNoInvariant) {
    const int64_t frames = EnvOr("TIFFIN_MONKEY_FRAMES", 60000);
    const uint32_t seed = static_cast<uint32_t>(EnvOr("TIFFIN_MONKEY_SEED", 1));
    TempDir data;
    RunOptions o;
    o.headless = true;
    o.dataDir = data.str();
    o.assetsDir = TIFFIN_SOURCE_ASSETS;
    o.seed = seed;
    o.ads = AdsMode::Simulated;

    Invariants inv;
    Log::AddListener(&inv, [&inv](const std::string& message, const std::string&, LogType type) {
        if (type >= LogType::Error) inv.Break(std::string(ToString(type)) + ": " + message);
        if (message.starts_with("Restarting box ")) inv.restarting = true;
    });
    const Subscription hearsGameState = GameManagerEvents::s_OnStateChanged_event.Listen<&Invariants::OnState>(&inv);
    const Subscription hearsMiniLevelState = MiniLevelEvents::s_OnStateChanged_event.Listen<&Invariants::OnMini>(&inv);
    int64_t presses = 0, monkeyFrames = 0;
    {
        GameApp app(o);
        auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        auto monkey = std::make_shared<MonkeyInput>(seed, bot);
        Input::SetSource(monkey);
        app.Boot();
        Engine& engine = app.engine();
        for (int64_t f = 0; f < frames && !bot->gaveUp(); ++f) {
            engine.Frame(1.0 / 60.0);
            inv.CheckSave(engine.store(), engine.frameCount());
        }
        if (bot->gaveUp()) inv.Break("the player under the monkey got stuck: " + bot->gaveUpReason());
        presses = monkey->presses();
        monkeyFrames = monkey->monkeyFrames();
        Input::Reset();
    }
    Log::RemoveListener(&inv);

    // The figures, for the long run's report.
    std::printf("monkey: seed %u, %lld frames (%lld of them random, %lld presses), %d day(s) finished, day %d, %d invariant(s) broken\n",
                seed, static_cast<long long>(frames), static_cast<long long>(monkeyFrames), static_cast<long long>(presses), inv.days,
                inv.day, static_cast<int>(inv.broken.size()));
    for (const std::string& b : inv.broken) ADD_FAILURE() << b;
    EXPECT_GE(inv.days, 1) << "the days go on under the monkey";
}

}  // namespace
