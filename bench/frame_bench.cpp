// Frame time of the window at 540 x 1170 (half a 1080 x 2340 phone) during a busy box: a table, a
// lunch box with dividers, sixty food items of three parts each in it, a shelf of food sets below
// and the interface on top. One iteration is a whole frame: the engine's frame, drawing (shadow map,
// multisampled scene, interface) and the wait for the GPU. "budget" is the frame time over the
// 16.7 ms of a 60 Hz phone; here the GPU is Mesa's software rasteriser, so read it as a ratio
// between runs, not as a phone's figure. The peers leave out shadows and multisampling.
//
// Two more: the busy box under the half-faded screen cover, and the real first day at its showcase.
//
// Runs offscreen: SDL_VIDEODRIVER=offscreen is set unless the caller chose a driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include <glm/gtc/quaternion.hpp>

#include "app/autoplay_bot.h"
#include "app/game_app.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/screen.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "showcase/lunch_box_placer.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

MeshRenderer& Part(GameObject& parent, MeshKind kind, glm::vec3 at, glm::vec3 scale, glm::vec4 color) {
    GameObject& o = parent.CreateChild("Part");
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalScale(scale);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.shape.kind = kind;
    r.color = color;
    return r;
}

// A food item of three parts: a body, a topping and a garnish, in one of a few looks.
void Food(GameObject& parent, int i, glm::vec3 at) {
    static const glm::vec4 colors[] = {{0.95f, 0.2f, 0.15f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.4f, 0.8f, 0.3f, 1},
                                       {0.98f, 0.95f, 0.9f, 1}, {0.6f, 0.35f, 0.2f, 1}, {1.0f, 0.55f, 0.2f, 1}};
    static const MeshKind bodies[] = {MeshKind::Sphere, MeshKind::RoundedBox, MeshKind::Cylinder, MeshKind::Torus, MeshKind::Capsule};
    GameObject& item = parent.CreateChild("Food");
    item.transform().SetLocalPosition(at);
    item.transform().SetLocalRotation(glm::angleAxis(glm::radians(17.0f * i), glm::vec3(0, 1, 0)));
    Part(item, bodies[i % 5], {0, 0, 0}, glm::vec3(0.22f), colors[i % 6]);
    Part(item, MeshKind::Hemisphere, {0, 0.09f, 0}, glm::vec3(0.16f), colors[(i + 2) % 6]);
    Part(item, MeshKind::Cone, {0.04f, 0.15f, 0}, glm::vec3(0.05f, 0.08f, 0.05f), colors[(i + 4) % 6]);
}

GameObject& Widget(GameObject& parent, glm::vec2 anchor, glm::vec2 at, glm::vec2 size) {
    GameObject& w = parent.CreateChild("Widget");
    RectTransform& rt = w.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    return w;
}

void BuildBusyBox(Engine& engine) {
    GameObject& cam = engine.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetLocalPosition({0.0f, 5.5f, -4.2f});
    cam.transform().SetLocalRotation(glm::angleAxis(glm::radians(52.0f), glm::vec3(1, 0, 0)));
    cam.AddComponent<Camera>().fieldOfView = 50.0f;
    GameObject& sun = engine.CreateObject("Sun");
    sun.transform().SetLocalRotation(glm::angleAxis(glm::radians(55.0f), glm::vec3(1, 0, 0)));
    sun.AddComponent<Light>().shadows = true;
    GameObject& spot = engine.CreateObject("Spot");
    spot.transform().SetLocalPosition({0, 4, -1});
    spot.transform().SetLocalRotation(glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0)));
    Light& s = spot.AddComponent<Light>();
    s.type = LightType::Spot;
    s.range = 8.0f;
    s.spotAngle = 50.0f;

    GameObject& world = engine.CreateObject("World");
    Part(world, MeshKind::RoundedBox, {0, -0.25f, 0}, {7, 0.5f, 7}, {0.93f, 0.74f, 0.5f, 1});
    GameObject& box = world.CreateChild("LunchBox");
    const glm::vec4 pink{1.0f, 0.62f, 0.7f, 1};
    Part(box, MeshKind::RoundedBox, {0, 0.05f, 0}, {3, 0.1f, 2}, {0.98f, 0.98f, 0.98f, 1});
    Part(box, MeshKind::RoundedBox, {0, 0.35f, 0.95f}, {3, 0.6f, 0.12f}, pink);
    Part(box, MeshKind::RoundedBox, {0, 0.35f, -0.95f}, {3, 0.6f, 0.12f}, pink);
    Part(box, MeshKind::RoundedBox, {-1.45f, 0.35f, 0}, {0.12f, 0.6f, 2}, pink);
    Part(box, MeshKind::RoundedBox, {1.45f, 0.35f, 0}, {0.12f, 0.6f, 2}, pink);
    Part(box, MeshKind::RoundedBox, {-0.5f, 0.3f, 0}, {0.06f, 0.5f, 1.8f}, pink);
    Part(box, MeshKind::RoundedBox, {0.5f, 0.3f, 0}, {0.06f, 0.5f, 1.8f}, pink);
    Part(box, MeshKind::RoundedBox, {0, 1.1f, 1.4f}, {3, 0.15f, 2}, pink);  // the open lid
    for (int i = 0; i < 60; ++i) {
        const int layer = i / 30, row = (i / 10) % 3;
        Food(box, i, {-1.25f + 0.25f * (i % 10), 0.22f + 0.2f * layer, -0.75f + 0.3f * row + 0.1f * layer});
    }
    GameObject& shelf = world.CreateChild("Shelf");
    Part(shelf, MeshKind::RoundedBox, {0, 0.05f, -2.3f}, {6, 0.1f, 0.8f}, {0.85f, 0.65f, 0.45f, 1});
    for (int i = 0; i < 10; ++i) Food(shelf, i + 7, {-2.4f + 0.53f * i, 0.25f, -2.3f});

    GameObject& ui = engine.CreateObject("Canvas");
    ui.AddComponent<Canvas>();
    Widget(ui, {0.5f, 1}, {0, -65}, {1000, 130}).AddComponent<Image>().color = {0.95f, 0.95f, 0.93f, 1};
    TextLabel& level = Widget(ui, {0.5f, 1}, {0, -65}, {900, 130}).AddComponent<TextLabel>();
    level.SetText("Level- 12");
    level.fontSize = 64;
    for (int i = 0; i < 2; ++i) {
        GameObject& b = Widget(ui, {1, 1}, {-330.0f + 210.0f * i, -330}, {190, 150});
        b.AddComponent<Image>().color = i ? glm::vec4(1, 0.56f, 0.64f, 1) : glm::vec4(0.49f, 0.51f, 0.99f, 1);
        b.AddComponent<Button>();
        TextLabel& t = Widget(b, {0.5f, 0.5f}, {0, 0}, {190, 150}).AddComponent<TextLabel>();
        t.SetText(i ? "Reload" : "Undo");
        t.fontSize = 40;
        t.color = {1, 1, 1, 1};
    }
    TextLabel& praise = Widget(ui, {0.5f, 0.5f}, {0, 560}, {900, 160}).AddComponent<TextLabel>();
    praise.SetText("Perfect");
    praise.fontSize = 96;
    praise.color = {1, 0.7f, 0, 1};
}

struct Window {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
};

void BM_BusyBoxFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool shadows = state.range(0) != 0;
    const int samples = static_cast<int>(state.range(1));
    WindowConfig config;
    config.size = {540, 1170};
    config.hidden = true;
    config.vsync = false;
    Window w;
    try {
        w.window = std::make_unique<SdlWindow>(config);
        RenderSettings settings;
        settings.samples = samples;
        settings.shadowMapSize = shadows ? RenderSettings{}.shadowMapSize : 0;
        w.renderer = std::make_unique<Renderer>(settings);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Engine engine;
    BuildBusyBox(engine);
    const glm::ivec2 size = w.window->drawableSize();
    Screen::Set(size.x, size.y, SdlWindow::DpiFor(size));
    engine.Frame(1.0 / 60.0);
    w.renderer->Render(size);  // uploads meshes and label textures once
    glFinish();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        w.renderer->Render(size);
        w.renderer->Present(size);
        glFinish();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / std::max<double>(state.iterations(), 1);
    state.counters["budget"] = ms / kBudgetMs;
    state.counters["meshes"] = w.renderer->stats().meshes;
    state.SetLabel(std::string(shadows ? "shadows" : "no shadows") + ", " + std::to_string(w.renderer->samples()) + "x MSAA");
    Screen::ResetToDefault();
}

}  // namespace

BENCHMARK(BM_BusyBoxFrame)->Args({1, 4})->Args({0, 4})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The same busy box under the screen cover between boxes, caught half-way through its fade: one
// full-screen see-through image over the whole picture.
void BM_BusyBoxFrameUnderCover(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowConfig config;
    config.size = {540, 1170};
    config.hidden = true;
    config.vsync = false;
    Window w;
    try {
        w.window = std::make_unique<SdlWindow>(config);
        w.renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Engine engine;
    BuildBusyBox(engine);
    GameObject& cover = engine.CreateObject("Cover");
    cover.AddComponent<Canvas>().sortOrder = 5;
    GameObject& veil = cover.CreateChild("Veil");
    RectTransform& rt = veil.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    Image& image = veil.AddComponent<Image>();
    image.color = {1.0f, 0.96f, 0.92f, 0.5f};
    image.raycastTarget = false;
    const glm::ivec2 size = w.window->drawableSize();
    Screen::Set(size.x, size.y, SdlWindow::DpiFor(size));
    engine.Frame(1.0 / 60.0);
    w.renderer->Render(size);
    glFinish();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        w.renderer->Render(size);
        w.renderer->Present(size);
        glFinish();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / std::max<double>(state.iterations(), 1);
    state.counters["budget"] = ms / kBudgetMs;
    state.counters["widgets"] = w.renderer->stats().widgets;
    state.SetLabel("shadows, 4x MSAA, cover at half alpha");
    Screen::ResetToDefault();
}

// The real first day at its showcase: the school scenery, the class with its pupils (breathing,
// cheering), the four boxes open on their desks, the background camera and the interface, as the
// bot leaves it after putting every box on show.
void BM_ShowcaseFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowConfig config;
    config.size = {540, 1170};
    config.hidden = true;
    config.vsync = false;
    Window w;
    try {
        w.window = std::make_unique<SdlWindow>(config);
        w.renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const glm::ivec2 size = w.window->drawableSize();
    Screen::Set(size.x, size.y, SdlWindow::DpiFor(size));
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("tiffin-bench-" + std::to_string(::getpid()));
    RunOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.assetsDir = TIFFIN_SOURCE_ASSETS;
    o.ads = AdsMode::Off;
    o.logLevel = LogType::Error;
    Log::SetConsoleLevel(LogType::Error);
    {
        GameApp app(o);
        auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        Input::SetSource(bot);
        app.Boot();
        Engine& engine = app.engine();
        const auto placed = [&] {
            const LunchBoxPlacer* p = engine.FindObjectOfType<LunchBoxPlacer>();
            return p && p->State == LuncBoxPlacerState::AllBoxesPlaced;
        };
        while (!placed() && engine.time() < 300.0) engine.Frame(1.0 / 60.0);
        for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);  // the last box opens, the view rests
        if (!placed()) state.SkipWithError("the showcase was not reached");
        w.renderer->Render(size);
        glFinish();
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            engine.Frame(1.0 / 60.0);
            w.renderer->Render(size);
            w.renderer->Present(size);
            glFinish();
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / std::max<double>(state.iterations(), 1);
        state.counters["budget"] = ms / kBudgetMs;
        state.counters["meshes"] = w.renderer->stats().meshes;
        state.SetLabel("day 1 showcase, shadows, 4x MSAA");
        Input::SetSource(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    Screen::ResetToDefault();
}

}  // namespace

BENCHMARK(BM_BusyBoxFrameUnderCover)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
