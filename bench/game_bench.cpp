// The whole game played by the autoplay bot headless, as a player's phone would run it: game
// seconds per wall second, the cost of each frame's logic and physics (bot included) by what the
// frame showed (a day loading, a regular box, a special box, the unlock popups, the day-end
// showcase), with the worst frame of each kind and when it came, and the process's peak memory. Frames are timed on the thread's own CPU
// clock, so a busy machine that takes the processor away does not count against the game.
//
//   game_bench [--days N] [--assets DIR] [--seed N]    (default: the ten days)
//   game_bench --benchmark-day                          (the first day only)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay_bot.h"
#include "app/game_app.h"
#include "box/lunch_box.h"
#include "flow/events/all_events.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "platform/input.h"
#include "platform/log.h"

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct DayCounter {
    int newDays = 0;
    static void On(void* self, GameState s) {
        if (s == GameState::NewDayLoaded) ++static_cast<DayCounter*>(self)->newDays;
    }
};

// What the frame showed, read as the game's own state holders see it.
const char* FrameKind(Engine& engine) {
    if (const GameManager* gm = engine.FindObjectOfType<GameManager>()) {
        if (gm->State == GameState::ShowCaseLunchBoxes) return "showcase";
        if (gm->State == GameState::Loading) return "loading";  // the frame that builds the day is one of these
    }
    LevelManager* day = engine.FindObjectOfType<LevelManager>();
    if (!day) return "other";
    if (day->popupsOpned) return "popups";
    const MiniLevel* level = day->CurrentMiniLevel();
    if (!level || !level->LunchBox || !level->LunchBox->gameObject().activeInHierarchy()) return "other";
    return level->levelType == MiniLevelType::SpecialLevel ? "special" : "regular";
}

struct Series {
    std::vector<double> frames;  // seconds
    double worst = 0.0;
    int64_t worstFrame = -1;
    double worstAt = 0.0;  // game time
    void Add(double seconds, int64_t frame, double at) {
        frames.push_back(seconds);
        if (seconds > worst) {
            worst = seconds;
            worstFrame = frame;
            worstAt = at;
        }
    }
    double Quantile(double q) {
        if (frames.empty()) return 0.0;
        std::sort(frames.begin(), frames.end());
        const size_t i = std::min(frames.size() - 1, static_cast<size_t>(std::lround(q * static_cast<double>(frames.size() - 1))));
        return frames[i];
    }
};

}  // namespace

int main(int argc, char** argv) {
    int days = 10;
    uint32_t seed = 1;
    std::string assets = TIFFIN_SOURCE_ASSETS;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--days") && i + 1 < argc) days = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--benchmark-day")) days = 1;
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--assets") && i + 1 < argc) assets = argv[++i];
        else {
            std::fprintf(stderr, "usage: game_bench [--days N | --benchmark-day] [--assets DIR] [--seed N]\n");
            return 2;
        }
    }
    Log::SetConsoleLevel(LogType::Error);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("tiffin-game-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);

    int code = 0;
    {
        RunOptions o;
        o.headless = true;
        o.autoplay = true;
        o.seed = seed;
        o.dataDir = data.string();
        o.assetsDir = assets;
        auto app = std::make_unique<GameApp>(o);
        auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        Input::SetSource(bot);
        DayCounter counter;
        GameManagerEvents::s_OnStateChanged_event.Subscribe(&counter, &DayCounter::On);
        app->Boot();

        Engine& engine = app->engine();
        std::map<std::string, Series> byKind;
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        // The day after the last one has loaded: every asked-for day was played to its end.
        while (counter.newDays <= days && !bot->gaveUp() && engine.frameCount() < int64_t(60) * 600 * days) {
            const char* kind = FrameKind(engine);
            const double t0 = ThreadSeconds();
            engine.Frame(1.0 / 60.0);
            byKind[kind].Add(ThreadSeconds() - t0, engine.frameCount(), engine.time());
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = ThreadSeconds() - cpuStart;
        if (bot->gaveUp()) {
            std::fprintf(stderr, "game_bench: the bot gave up: %s\n", bot->gaveUpReason().c_str());
            code = 1;
        }

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%d day(s), %lld frames, %.1f s of game time\n", days, static_cast<long long>(engine.frameCount()), engine.time());
        std::printf("game seconds per wall second  %8.0f   (per CPU second %.0f)\n", engine.time() / wall, engine.time() / cpu);
        std::printf("peak memory                   %8.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
        std::printf("logic+physics per frame, thread CPU time, microseconds:\n");
        std::printf("  %-9s %8s %9s %9s %9s   %s\n", "kind", "frames", "median", "p99", "max", "the worst at");
        const char* worstKind = nullptr;
        const Series* worst = nullptr;
        for (const char* kind : {"loading", "regular", "special", "popups", "showcase", "other"}) {
            auto it = byKind.find(kind);
            if (it == byKind.end()) {
                std::printf("  %-9s %8d %9s %9s %9s\n", kind, 0, "-", "-", "-");
                continue;
            }
            Series& s = it->second;
            std::printf("  %-9s %8zu %9.1f %9.1f %9.1f   frame %lld (%.2f s)\n", kind, s.frames.size(), s.Quantile(0.5) * 1e6,
                        s.Quantile(0.99) * 1e6, s.worst * 1e6, static_cast<long long>(s.worstFrame), s.worstAt);
            if (!worst || s.worst > worst->worst) {
                worst = &s;
                worstKind = kind;
            }
        }
        if (worst)
            std::printf("worst frame                   %8.1f us, %s, frame %lld\n", worst->worst * 1e6, worstKind,
                        static_cast<long long>(worst->worstFrame));
        GameManagerEvents::s_OnStateChanged_event.Unsubscribe(&counter, &DayCounter::On);
        Input::SetSource(nullptr);
    }
    std::filesystem::remove_all(data);
    return code;
}
