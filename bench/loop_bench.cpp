// The cost of resuming a routine after Wait, and of one idle frame of the bootstrap plus a day scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game_app.h"
#include "flow/events/all_events.h"
#include "flow/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace {

class Ticker : public Component {
    TIFFIN_COMPONENT(Ticker)
    int64_t resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await Wait(0.0);
            ++resumes;
        }
    }
};

// N routines each waiting 0 s, so every frame resumes all of them; the figure per item is the
// cost of one resume (the frame's fixed cost is measured by the empty case).
void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    GameObject& go = engine.CreateObject("Tickers");
    Ticker& t = go.AddComponent<Ticker>();
    for (int i = 0; i < state.range(0); ++i) t.StartRoutine(t.Loop());
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    benchmark::DoNotOptimize(t.resumes);
}

void BM_IdleDayFrame(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "tiffin-bench-idle";
    std::filesystem::remove_all(data);
    RunOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.assetsDir = TIFFIN_SOURCE_ASSETS;
    Log::SetConsoleLevel(LogType::Error);
    {
        GameApp app(o);
        app.Boot();
        Engine& engine = app.engine();
        while (GameManager::Instance()->State != GameState::NewDayLoaded && engine.frameCount() < 600) engine.Frame(1.0 / 60.0);
        for (auto _ : state) engine.Frame(1.0 / 60.0);
    }
    std::filesystem::remove_all(data);
}

}  // namespace

BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_IdleDayFrame);
BENCHMARK_MAIN();
