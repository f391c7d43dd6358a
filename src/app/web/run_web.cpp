// The browser's loop. The page owns the main thread: RunWindowed opens the game and returns, and
// the browser calls Tick once per animation frame (emscripten_set_main_loop on
// requestAnimationFrame), which runs one engine frame of the real elapsed time; the engine's own
// fixed-step accumulator runs the physics as on the desktop. Nothing here waits.
//
// After a frame whose store flush committed, the save folder is written to IndexedDB (the page's
// persistent storage, see pre.js), so a closed or reloaded page resumes from the last save.
// The page can watch the run through window.tiffin (library.js).
#include <cstdio>
#include <memory>

#include <emscripten.h>

#include "app/day_watcher.h"
#include "app/windowed.h"
#include "platform/engine.h"
#include "platform/key_value_store.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/trace.h"

extern "C" {
// library.js
void tiffin_persist();
void tiffin_page_started(int width, int height);
void tiffin_page_frame(double frame, double gameTime, int dayNumber, int boxesPacked, int itemsInBox, int daysFinished, int gameState);
void tiffin_page_progress(const char* json);
void tiffin_page_finished(int exitCode);
}

namespace {

struct WebRun {
    std::unique_ptr<WindowedGame> game;
    double lastSeconds = 0.0;
    uint64_t commits = 0;
};

WebRun& Run() {
    static WebRun run;
    return run;
}

// The stored keys as one JSON object, for the page (the same keys `tiffin progress` prints).
void PublishProgress(const KeyValueStore& store) {
    std::string json = "{";
    for (const auto& [key, value] : store.Entries()) {
        if (json.size() > 1) json += ",";
        json += "\"" + key + "\":" + std::to_string(value);
    }
    json += "}";
    tiffin_page_progress(json.c_str());
}

// Writes the save folder to IndexedDB after every committed flush.
void PersistIfSaved(const KeyValueStore& store) {
    const auto* sqlite = dynamic_cast<const SqliteStore*>(&store);
    if (!sqlite || sqlite->stats().commits == Run().commits) return;
    Run().commits = sqlite->stats().commits;
    tiffin_persist();
    PublishProgress(store);
}

void End(int code) {
    emscripten_cancel_main_loop();
    WebRun& run = Run();
    if (run.game) {
        const KeyValueStore& store = run.game->app().engine().store();
        PersistIfSaved(store);
    }
    GuardWindowed([&run] {
        run.game.reset();  // the store writes what is still dirty
        return exit_code::kOk;
    });
    tiffin_persist();
    Trace::Close();
    tiffin_page_finished(code);
}

void Tick() {
    WebRun& run = Run();
    const double now = emscripten_get_now() / 1000.0;
    const double dt = now - run.lastSeconds;
    run.lastSeconds = now;
    bool goOn = true;
    const int code = GuardWindowed([&run, &goOn, dt] {
        goOn = run.game->Step(dt);
        return goOn ? exit_code::kOk : run.game->Finish();
    });
    if (goOn && code == exit_code::kOk) {
        Engine& engine = run.game->app().engine();
        const DayWatcher& days = run.game->days();
        PersistIfSaved(engine.store());
        tiffin_page_frame(static_cast<double>(engine.frameCount()), engine.time(), days.dayNumber, days.boxesDone, days.itemsInBox,
                          days.daysFinished, static_cast<int>(days.last));
        if (run.game->paused()) run.lastSeconds = emscripten_get_now() / 1000.0;  // the time spent away is not game time
        return;
    }
    End(code);
}

}  // namespace

int RunWindowed(const RunOptions& options) {
    Log::SetConsoleLevel(options.logLevel);
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) {
        std::fprintf(stderr, "tiffin: cannot write the trace file %s\n", options.tracePath.c_str());
        tiffin_page_finished(exit_code::kFailure);
        return exit_code::kFailure;
    }
    WebRun& run = Run();
    const int code = GuardWindowed([&options, &run] {
        run.game = std::make_unique<WindowedGame>(options);
        return exit_code::kOk;
    });
    if (code != exit_code::kOk) {
        Trace::Close();
        tiffin_page_finished(code);
        return code;
    }
    const KeyValueStore& store = run.game->app().engine().store();
    if (const auto* sqlite = dynamic_cast<const SqliteStore*>(&store)) run.commits = sqlite->stats().commits;
    PublishProgress(store);
    tiffin_page_started(run.game->window().drawableSize().x, run.game->window().drawableSize().y);
    run.lastSeconds = emscripten_get_now() / 1000.0;
    // 0 frames per second: the browser's animation frames; no simulated endless loop, so main()
    // returns and the runtime stays for the loop.
    emscripten_set_main_loop(Tick, 0, 0);
    return exit_code::kOk;
}
