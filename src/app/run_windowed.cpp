// The desktop's loop: real frame time from the steady clock, and a blocking wait for the window's
// events while the game is paused. Frames are paced to at most 120 a second: where the swap does
// not wait for the display (a virtual display, a driver that ignores vsync) the loop would
// otherwise spin a core at hundreds of frames nobody sees.
#include <chrono>
#include <cstdio>
#include <thread>

#include <SDL.h>

#include "app/stop_signals.h"
#include "app/windowed.h"
#include "platform/trace.h"

int RunWindowed(const RunOptions& given) {
    Log::SetConsoleLevel(given.logLevel);
    RunOptions options = given;
    if (!PrepareReplay(options)) return exit_code::kUsage;
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) {
        std::fprintf(stderr, "tiffin: cannot write the trace file %s\n", options.tracePath.c_str());
        return exit_code::kFailure;
    }
    const int code = GuardWindowed([&options] {
        WindowedGame game(options);
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        constexpr auto kShortestFrame = std::chrono::microseconds(1000000 / 120);
        for (;;) {
            const Clock::time_point now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (!game.Step(dt)) break;
            if (game.paused()) {
                SDL_WaitEventTimeout(nullptr, 250);
                last = Clock::now();  // the time spent away is not game time
            } else if (!game.offscreen()) {
                std::this_thread::sleep_until(now + kShortestFrame);
            }
        }
        return game.Finish();
    });
    return CloseTrace(options, code);
}

// The entry of the window module (app/window_module.h), for a game binary that loads it.
extern "C" __attribute__((visibility("default"))) int tiffin_window_main(const RunOptions& options) { return RunWindowed(options); }
