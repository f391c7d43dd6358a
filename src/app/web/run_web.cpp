// The browser's loop. The page owns the main thread: RunWindowed opens the game and returns, and
// the browser calls Tick once per animation frame (emscripten_set_main_loop on
// requestAnimationFrame), which runs one engine frame of the real elapsed time; the engine's own
// fixed-step accumulator runs the physics as on the desktop. Nothing here waits.
//
// After a frame whose store flush committed, the save folder is written to IndexedDB (the page's
// persistent storage, see pre.js), so a closed or reloaded page resumes from the last save.
// The page can watch the run through window.tiffin (library.js).
//
// The page test plays as a person does, through the browser's own touch and mouse events: it
// pauses the loop, asks tiffin_pilot() where the bot would put its finger in the next frame,
// sends that as a real event and runs the frame with tiffin_step(). The bot only advises: the
// game reads the browser's events, so a page that loses them cannot pack a box.
#include <cstdio>
#include <memory>
#include <string>

#include <emscripten.h>

#include "app/autoplay_bot.h"
#include "app/day_watcher.h"
#include "app/session_tape.h"
#include "app/windowed.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/screen.h"
#include "platform/sdl/audio.h"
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
    std::unique_ptr<AutoplayBot> pilot;  // the page test's adviser, made on its first question
    double lastSeconds = 0.0;
    uint64_t commits = 0;
    bool over = false;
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
    run.over = true;
    if (run.game) {
        const KeyValueStore& store = run.game->app().engine().store();
        PersistIfSaved(store);
    }
    GuardWindowed([&run] {
        run.pilot.reset();
        run.game.reset();  // the store writes what is still dirty
        return exit_code::kOk;
    });
    tiffin_persist();
    Trace::Close();
    tiffin_page_finished(code);
}

// One turn of the loop, `dt` seconds of game time.
void Turn(double dt, bool draw = true) {
    WebRun& run = Run();
    if (run.over || !run.game) return;
    bool goOn = true;
    const int code = GuardWindowed([&run, &goOn, dt, draw] {
        goOn = run.game->Step(dt, draw);
        return goOn ? exit_code::kOk : run.game->Finish();
    });
    if (goOn && code == exit_code::kOk) {
        Engine& engine = run.game->app().engine();
        const DayWatcher& days = run.game->days();
        PersistIfSaved(engine.store());
        tiffin_page_frame(static_cast<double>(engine.frameCount()), engine.time(), days.dayNumber, days.boxesDone, days.itemsInBox,
                          days.daysFinished, static_cast<int>(days.last));
        return;
    }
    End(code);
}

void Tick() {
    WebRun& run = Run();
    const double now = emscripten_get_now() / 1000.0;
    const double dt = now - run.lastSeconds;
    run.lastSeconds = now;
    Turn(dt);
    // The time spent away is not game time.
    if (run.game && run.game->paused()) run.lastSeconds = emscripten_get_now() / 1000.0;
}

}  // namespace

// The page test's frame: one frame of a sixtieth of a second, with the loop paused; drawn or not
// (software GL at a phone's full resolution draws a frame in a good part of a second).
extern "C" EMSCRIPTEN_KEEPALIVE void tiffin_step(int draw) { Turn(1.0 / 60.0, draw != 0); }

// Where the bot would have the pointer in the next frame, in the game's pixels from the top left:
// {"x":..,"y":..,"held":..,"down":..,"up":..,"screen":[w,h],"gaveUp":..}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiffin_pilot() {
    static std::string text;
    WebRun& run = Run();
    if (run.over || !run.game) return "null";
    if (!run.pilot) run.pilot = std::make_unique<AutoplayBot>(AutoplayBot::Options{});
    // The same start of a frame's state as Input::Poll gives a source.
    const InputState& previous = Input::State();
    InputState next;
    next.pointerPosition = previous.pointerPosition;
    next.pointerHeld = previous.pointerHeld && !previous.pointerUp;
    run.pilot->Poll(run.game->app().engine().frameCount(), previous, next);
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    char buf[256];
    std::snprintf(buf, sizeof buf, R"({"x":%.2f,"y":%.2f,"held":%s,"down":%s,"up":%s,"screen":[%d,%d],"gaveUp":%s})",
                  next.pointerPosition.x, Screen::height() - next.pointerPosition.y, flag(next.pointerHeld), flag(next.pointerDown),
                  flag(next.pointerUp), Screen::width(), Screen::height(), flag(run.pilot->gaveUp()));
    text = buf;
    return text.c_str();
}

// The page's menu. The session in play as a whole recording, for the player to download and attach
// to a report: the path of a copy in the page's memory, or "" when the run records nothing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiffin_session_copy() {
    static const char* const kCopy = "/tmp/tiffin-session.rec";
    WebRun& run = Run();
    if (!run.game || !run.game->recorder()) return "";
    return run.game->recorder()->WriteCopy(kCopy) ? kCopy : "";
}

// What the page's sound device holds and has played, for the page test:
// {"sounds":N,"tunes":N,"played":N,"music":"day","renderMs":X,"handOverMs":Y}: the most one frame
// spent rendering them, and handing them to the device.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiffin_sounds() {
    static std::string text;
    WebRun& run = Run();
    if (run.over || !run.game) return "null";
    const Audio& audio = run.game->audio();
    char buf[200];
    const WindowedGame::SoundFrameCost cost = run.game->soundFrameWorst();
    std::snprintf(buf, sizeof buf, R"({"sounds":%zu,"tunes":%zu,"played":%lld,"music":"%s","renderMs":%.2f,"handOverMs":%.2f})",
                  audio.soundCount(), audio.tuneCount(), static_cast<long long>(audio.playedCount()), audio.music().c_str(), cost.renderMs,
                  cost.handOverMs);
    text = buf;
    return text.c_str();
}

// The page's sound button: the M key's switch, pressed through the game's input.
extern "C" EMSCRIPTEN_KEEPALIVE void tiffin_sound_switch() {
    WebRun& run = Run();
    if (!run.over && run.game) run.game->PressKey("m");
}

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
