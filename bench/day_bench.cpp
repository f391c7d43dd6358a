// One whole day played by the autoplay bot headless: game seconds per wall-clock second, the
// slowest frame, and the process's peak memory. The argument is the day: 1 is all food boxes,
// 2 ends with a special box.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/autoplay_bot.h"
#include "app/game_app.h"
#include "flow/events/all_events.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sqlite/sqlite_store.h"

namespace {

// Counts how often the game reports NewDayLoaded. The event hands back a raw pointer to this
// struct, so it must outlive its subscription.
struct DayCounter {
    int newDays = 0;
    static void On(void* self, GameState s) {
        if (s == GameState::NewDayLoaded) ++static_cast<DayCounter*>(self)->newDays;
    }
};

void BM_AutoplayOneDay(benchmark::State& state) {
    Log::SetConsoleLevel(LogType::Error);
    double slowest = 0.0, gameSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "tiffin-bench-day";
        std::filesystem::remove_all(data);
        // Day 1 needs no save, as the folder was just emptied. For later days the store is flushed
        // and closed at the end of this block, before GameApp is given the same folder.
        if (const int day = static_cast<int>(state.range(0)); day > 1) {
            // A save that stands at the start of that day.
            SqliteStore store(data);
            store.SetInt("DayNumber", day);
            store.SetInt("SceneIndex", day);
            store.Flush();
        }
        RunOptions o;
        o.headless = true;
        o.autoplay = true;
        o.dataDir = data.string();
        o.assetsDir = TIFFIN_SOURCE_ASSETS;
        auto app = std::make_unique<GameApp>(o);
        auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        Input::SetSource(bot);
        DayCounter days;
        // Subscribed before Boot, so a day loaded at any point from there on is counted.
        GameManagerEvents::s_OnStateChanged_event.Subscribe(&days, &DayCounter::On);
        app->Boot();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        Engine& engine = app->engine();
        // The first load is the day under test and the second is the day after it, so a count of 2
        // means the day was played through. The cap of 36000 frames, 600 s at 60 frames a second,
        // ends a run that never gets there.
        while (days.newDays < 2 && !bot->gaveUp() && engine.frameCount() < 60LL * 600) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.Frame(1.0 / 60.0);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += engine.time();

        state.PauseTiming();
        // Runs before `days` goes out of scope, and the app is destroyed before its data folder is
        // deleted.
        GameManagerEvents::s_OnStateChanged_event.Unsubscribe(&days, &DayCounter::On);
        Input::SetSource(nullptr);
        app.reset();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Summed over the iterations before dividing, so longer runs weigh more.
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["slowest_frame_ms"] = slowest * 1000.0;
    // Linux gives ru_maxrss in KiB. It is the peak since the process started, so the day 2 figure
    // can't fall below day 1's when both run together.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_AutoplayOneDay)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
