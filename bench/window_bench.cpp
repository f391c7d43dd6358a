// The game in its window, drawn offscreen (run with SDL_VIDEODRIVER=offscreen): the autoplay bot
// plays while every frame is drawn at 540 x 1170. Reports the time from the start of the program
// to the first drawn frame and to the first box on screen, and per frame the drawing's draw calls,
// triangles and main-thread time (the frame's logic, its drawing and the wait for the picture).
//
//   SDL_VIDEODRIVER=offscreen window_bench [--frames N] [--assets DIR] [--data-dir DIR]
//   (default 900 frames; a fresh data directory, so the launch is a first launch: it trusts the
//   shipped assets the build validated and stamped beside this binary, as the game's does, and
//   validates any others)
//   window_bench --stamp-assets DIR   validates DIR and stamps it beside this binary (the build's step)
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windowed.h"
#include "box/lunch_box.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();  // as close to the program's start as a static gets

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The main thread's own CPU time: what the frame costs the game's thread, whatever the
// rasteriser's helper threads and a busy machine do.
double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

template <class T>
T Quantile(std::vector<T> v, double q) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1))))];
}

bool BoxOnScreen(Engine& engine) {
    const LunchBox* box = engine.FindObjectOfType<LunchBox>();
    return box != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 900;
    std::string assets = TIFFIN_SOURCE_ASSETS;
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--data-dir") && i + 1 < argc) dataDir = argv[++i];
        else if (!std::strcmp(argv[i], "--assets") && i + 1 < argc) assets = argv[++i];
        else if (!std::strcmp(argv[i], "--stamp-assets") && i + 1 < argc) return RunValidate(argv[i + 1], true);
        else {
            std::fprintf(stderr,
                         "usage: SDL_VIDEODRIVER=offscreen window_bench [--frames N] [--assets DIR] [--data-dir DIR]\n"
                         "       window_bench --stamp-assets DIR\n");
            return 2;
        }
    }
    Log::SetConsoleLevel(LogType::Error);
    const bool fresh = dataDir.empty();
    const std::filesystem::path data = fresh
                                           ? std::filesystem::temp_directory_path() / ("tiffin-window-bench-" + std::to_string(::getpid()))
                                           : std::filesystem::path(dataDir);
    if (fresh) std::filesystem::remove_all(data);

    RunOptions o;
    o.autoplay = true;
    o.mute = true;
    o.ads = AdsMode::Instant;
    o.dataDir = data.string();
    o.assetsDir = assets;
    WindowConfig window;
    window.size = {540, 1170};
    window.hidden = true;
    window.vsync = false;

    std::vector<double> frameMs, threadMs;
    std::vector<int> calls, triangles;
    double firstFrameMs = -1.0, firstBoxMs = -1.0;
    int busiestCalls = 0, busiestMeshes = 0, worldDrawn = 0;
    {
        WindowedGame game(o, window);
        for (int f = 0; f < frames; ++f) {
            const Clock::time_point t0 = Clock::now();
            const double c0 = ThreadMs();
            const bool more = game.Step(1.0 / 60.0);
            glFinish();  // the picture is done, not only queued
            frameMs.push_back(MsSince(t0));
            threadMs.push_back(ThreadMs() - c0);
            if (firstFrameMs < 0.0) firstFrameMs = MsSince(g_start);
            if (firstBoxMs < 0.0 && BoxOnScreen(game.app().engine())) firstBoxMs = MsSince(g_start);
            const Renderer::Stats& s = game.renderer().stats();
            calls.push_back(s.drawCalls);
            if (!s.worldReused) ++worldDrawn;
            triangles.push_back(s.triangles);
            if (s.meshes > busiestMeshes) {
                busiestMeshes = s.meshes;
                busiestCalls = s.drawCalls;
            }
            if (!more) break;
        }
        game.Finish();
    }
    if (fresh) std::filesystem::remove_all(data);

    std::printf("%zu frames drawn offscreen at 540x1170\n", frameMs.size());
    std::printf("start to first drawn frame   %8.1f ms\n", firstFrameMs);
    std::printf("start to first box drawn     %8.1f ms\n", firstBoxMs);
    std::printf("frame (logic, drawing, finish) median %.2f ms, p99 %.2f ms, max %.2f ms\n", Quantile(frameMs, 0.5),
                Quantile(frameMs, 0.99), Quantile(frameMs, 1.0));
    double sum = 0.0;
    for (const double ms : frameMs) sum += ms;
    std::printf("frame mean %.2f ms (the world drawn afresh in %d of the frames; the others draw only the interface over it)\n",
                frameMs.empty() ? 0.0 : sum / static_cast<double>(frameMs.size()), worldDrawn);
    std::printf("main-thread CPU per frame    median %.2f ms, p99 %.2f ms, max %.2f ms\n", Quantile(threadMs, 0.5),
                Quantile(threadMs, 0.99), Quantile(threadMs, 1.0));
    std::printf("draw calls per frame         median %d, max %d\n", Quantile(calls, 0.5), Quantile(calls, 1.0));
    std::printf("triangles per frame          median %d, max %d\n", Quantile(triangles, 0.5), Quantile(triangles, 1.0));
    std::printf("busiest frame: %d meshes in %d draw calls\n", busiestMeshes, busiestCalls);
    return 0;
}
