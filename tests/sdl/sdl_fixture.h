#pragma once
// A hidden offscreen window with the renderer, and a small lunch-box scene built in code: a table,
// a box with walls, food of several shapes, a camera and a key light, and a canvas with a title,
// a half-filled bar and two buttons. Tests probe the picture where they know things stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "app/options.h"
#include "platform/camera.h"
#include "platform/engine.h"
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
#include "support/temp_dir.h"

// Colours of the scene, sRGB.
namespace scene_colors {
inline const glm::vec4 kBackground{0.55f, 0.80f, 0.95f, 1.0f};  // sky blue
inline const glm::vec4 kTable{0.93f, 0.74f, 0.50f, 1.0f};  // wood
inline const glm::vec4 kBox{0.30f, 0.55f, 0.95f, 1.0f};  // blue plastic
inline const glm::vec4 kTomato{0.95f, 0.20f, 0.15f, 1.0f};
inline const glm::vec4 kCheese{1.00f, 0.85f, 0.20f, 1.0f};
inline const glm::vec4 kBar{0.20f, 0.80f, 0.30f, 1.0f};
inline const glm::vec4 kButton{1.00f, 0.50f, 0.10f, 1.0f};
}  // namespace scene_colors

// The hidden phone-sized window the window tests play in: no display needed, no vsync to wait for.
inline WindowConfig HiddenWindow() {
    WindowConfig w;
    w.size = {540, 1170};
    w.hidden = true;
    w.vsync = false;
    return w;
}

// A first launch of the shipped game with its save in `data`: interstitials at once, only errors logged.
inline RunOptions WindowTestOptions(const TempDir& data) {
    RunOptions o;
    o.dataDir = data.str();
    o.assetsDir = TIFFIN_SOURCE_ASSETS;
    o.ads = AdsMode::Instant;
    o.logLevel = LogType::Error;
    return o;
}

// A window and renderer for the whole test program: making a GL context costs more than a test.
class SdlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            s_window = std::make_unique<SdlWindow>(HiddenWindow());
            s_renderer = std::make_unique<Renderer>();
        } catch (const std::exception& e) {
            s_why = e.what();
            s_renderer.reset();
            s_window.reset();
        }
    }
    static void TearDownTestSuite() {
        s_renderer.reset();
        s_window.reset();
        Screen::ResetToDefault();
    }
    void SetUp() override {
        // Only when a GL context truly cannot be made (no Mesa): everything else must work.
        if (!s_renderer) GTEST_SKIP() << "no OpenGL ES 3.0 context: " << s_why;
        Screen::Set(540, 1170, SdlWindow::DpiFor({540, 1170}));
    }

    Renderer& renderer() { return *s_renderer; }
    Picture Draw(const FeedbackEffects* effects = nullptr, const OverlayState& overlay = {}) {
        renderer().Render({Screen::width(), Screen::height()}, effects, overlay);
        return renderer().ReadPicture();
    }

    static MeshRenderer& Mesh(GameObject& parent, const char* name, MeshKind kind, glm::vec3 at, glm::vec3 scale, glm::vec4 color) {
        GameObject& o = parent.CreateChild(name);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalScale(scale);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.shape.kind = kind;
        r.color = color;
        return r;
    }
    static GameObject& Widget(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 at, glm::vec2 size) {
        GameObject& w = parent.CreateChild(name);
        RectTransform& rt = w.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return w;
    }

    // The lunch box on its table, seen from above and in front.
    void BuildWorld() {
        using namespace scene_colors;
        GameObject& cam = engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().SetLocalPosition({0.0f, 5.5f, -4.2f});
        cam.transform().SetLocalRotation(glm::angleAxis(glm::radians(52.0f), glm::vec3(1, 0, 0)));
        camera = &cam.AddComponent<Camera>();
        camera->fieldOfView = 50.0f;
        camera->backgroundColor = kBackground;

        GameObject& sun = engine.CreateObject("Sun");
        sun.transform().SetLocalRotation(glm::angleAxis(glm::radians(55.0f), glm::vec3(1, 0, 0)) *
                                         glm::angleAxis(glm::radians(-30.0f), glm::vec3(0, 1, 0)));
        light = &sun.AddComponent<Light>();
        light->shadows = true;

        world = &engine.CreateObject("World");
        table = &Mesh(*world, "Table", MeshKind::RoundedBox, {0.0f, -0.25f, 0.0f}, {7.0f, 0.5f, 7.0f}, kTable);
        GameObject& box = world->CreateChild("LunchBox");
        boxFloor = &Mesh(box, "Floor", MeshKind::RoundedBox, {0.0f, 0.05f, 0.0f}, {3.0f, 0.1f, 2.0f}, kBox);
        Mesh(box, "WallBack", MeshKind::RoundedBox, {0.0f, 0.35f, 0.95f}, {3.0f, 0.6f, 0.12f}, kBox);
        Mesh(box, "WallFront", MeshKind::RoundedBox, {0.0f, 0.35f, -0.95f}, {3.0f, 0.6f, 0.12f}, kBox);
        Mesh(box, "WallLeft", MeshKind::RoundedBox, {-1.45f, 0.35f, 0.0f}, {0.12f, 0.6f, 2.0f}, kBox);
        Mesh(box, "WallRight", MeshKind::RoundedBox, {1.45f, 0.35f, 0.0f}, {0.12f, 0.6f, 2.0f}, kBox);
        tomato = &Mesh(box, "Tomato", MeshKind::Sphere, {-0.7f, 0.45f, 0.0f}, glm::vec3(0.7f), kTomato);
        cheese = &Mesh(box, "Cheese", MeshKind::Cylinder, {0.65f, 0.35f, 0.1f}, {0.8f, 0.5f, 0.8f}, kCheese);
    }

    // The interface: a title at the top, a half-filled bar below it, two buttons at the bottom.
    void BuildCanvas() {
        using namespace scene_colors;
        GameObject& root = engine.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        title = &Widget(root, "Title", {0.5f, 1.0f}, {0.0f, -160.0f}, {900.0f, 160.0f}).AddComponent<TextLabel>();
        title->SetText("Day 1");
        title->fontSize = 110.0f;
        title->color = {0.10f, 0.10f, 0.15f, 1.0f};
        GameObject& track = Widget(root, "BarTrack", {0.5f, 1.0f}, {0.0f, -330.0f}, {800.0f, 60.0f});
        track.AddComponent<Image>().color = {1.0f, 1.0f, 1.0f, 1.0f};
        bar = &Widget(track, "BarFill", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 60.0f}).AddComponent<Image>();
        bar->color = kBar;
        bar->fillMethod = ImageFillMethod::Horizontal;
        bar->SetFillAmount(0.5f);
        for (int i = 0; i < 2; ++i) {
            GameObject& b = Widget(root, i == 0 ? "Undo" : "Next", {0.5f, 0.0f}, {i == 0 ? -250.0f : 250.0f, 260.0f}, {400.0f, 180.0f});
            b.AddComponent<Image>().color = kButton;
            (i == 0 ? undo : next) = &b.AddComponent<Button>();
        }
    }

    // (x, y) in the picture, top-left origin, of a world point seen by the camera.
    glm::ivec2 PixelOf(glm::vec3 worldPoint) const {
        const glm::vec3 s = camera->WorldToScreenPoint(worldPoint);
        return {static_cast<int>(s.x), Screen::height() - 1 - static_cast<int>(s.y)};
    }
    // The same for a screen point (bottom-left origin), e.g. a widget's rect.
    static glm::ivec2 PixelOfScreen(glm::vec2 s) { return {static_cast<int>(s.x), Screen::height() - 1 - static_cast<int>(s.y)}; }

    Engine engine;
    Camera* camera = nullptr;
    Light* light = nullptr;
    GameObject* world = nullptr;
    MeshRenderer* table = nullptr;
    MeshRenderer* boxFloor = nullptr;
    MeshRenderer* tomato = nullptr;
    MeshRenderer* cheese = nullptr;
    TextLabel* title = nullptr;
    Image* bar = nullptr;
    Button* undo = nullptr;
    Button* next = nullptr;

    static inline std::unique_ptr<SdlWindow> s_window;
    static inline std::unique_ptr<Renderer> s_renderer;
    static inline std::string s_why;
};

// Colour helpers for probing pictures.
inline glm::vec3 PixelColor(const Picture& p, glm::ivec2 at) {
    const uint8_t* c = p.At(at.x, at.y);
    return glm::vec3(c[0], c[1], c[2]) / 255.0f;
}
// The hue family of a colour: which channel leads, and by how much over the others.
inline float Lead(glm::vec3 c, int channel) {
    const float others = channel == 0 ? std::max(c.g, c.b) : channel == 1 ? std::max(c.r, c.b) : std::max(c.r, c.g);
    return c[channel] - others;
}
