// Cameras: screen and world conversions, matrices, viewport rects, the main camera, and the brain
// that follows virtual cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "content/component_registry.h"
#include "content/scene_builder.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/screen.h"
#include "platform/virtual_camera.h"
#include "support/headless_world.h"

// Checks cameras against geometry worked out independently of them. The parameterised conversion
// tests place one camera per case and compare its screen, world, ray and matrix results with
// values built from the same case data. The next group covers viewport rects, an empty screen, the
// choice of the main camera, draw order and loading from a scene description. The last group runs
// frames with a brain that moves the real camera to the chosen virtual one, by cut or by blend.
// Screen is global state, so the fixtures that set its size also restore it in TearDown.
void RegisterCameraComponents(ComponentRegistry& r);

namespace {

// Takes pitch, yaw and roll in degrees about x, y and z. Views look along local +z, so {90, 0, 0}
// turns (0, 0, 1) into (0, -1, 0), a camera looking straight down.
glm::quat Euler(glm::vec3 degrees) { return glm::quat(glm::radians(degrees)); }

// Copies both arguments first, so a call passed in runs once however many components are compared.
// The do/while makes it one statement, which the unbraced loops below need. The loop takes its
// length from the first value, so both must have the same number of components.
#define EXPECT_VEC_NEAR(a, b, tol)                                                                       \
    do {                                                                                                 \
        const auto va = (a);                                                                             \
        const auto vb = (b);                                                                             \
        for (int i_ = 0; i_ < va.length(); ++i_) EXPECT_NEAR(va[i_], vb[i_], tol) << "component " << i_; \
    } while (0)

// The rect holds x, y, width and height as fractions of the screen, with y counted from the bottom
// edge.
struct CameraCase {
    const char* name;
    bool orthographic;
    glm::vec4 rect;
    glm::vec3 position;
    glm::vec3 eulerDegrees;
};
void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
protected:
    // The lens values are set here because the tests repeat them as literals: 50 degrees gives the
    // tan(25) below, size 4 the orthographic half height, and 0.5 and 80 the near and far depths.
    // Change them together.
    void SetUp() override {
        Screen::Set(1080, 2340, 440);
        const CameraCase& c = GetParam();
        GameObject& go = engine.CreateObject("Camera");
        go.transform().SetLocalPosition(c.position);
        go.transform().SetLocalRotation(Euler(c.eulerDegrees));
        cam = &go.AddComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->fieldOfView = 50.0f;
        cam->orthographicSize = 4.0f;
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 80.0f;
        cam->rect = c.rect;
    }
    void TearDown() override { Screen::ResetToDefault(); }

    // The camera's rectangle in pixels, worked out from the screen here rather than by the camera.
    glm::vec4 PixelRect() const {
        // Scales without clipping, which holds as long as each case keeps its rect inside the
        // screen. The shelf strip of height 0.3 gives {0, 0, 1080, 702}.
        const glm::vec4 r = GetParam().rect;
        return {r.x * 1080.0f, r.y * 2340.0f, r.z * 1080.0f, r.w * 2340.0f};
    }
    // Four corners, the centre and one point off both axes of symmetry, so that a flipped axis
    // cannot pass unnoticed. For the top right quarter the last point is (540 + 108, 1170 + 1053)
    // = (648, 2223).
    std::vector<glm::vec2> ScreenPoints() const {
        const glm::vec4 r = PixelRect();
        return {{r.x, r.y},
                {r.x + r.z, r.y},
                {r.x, r.y + r.w},
                {r.x + r.z, r.y + r.w},
                {r.x + r.z * 0.5f, r.y + r.w * 0.5f},
                {r.x + r.z * 0.2f, r.y + r.w * 0.9f}};
    }
    // Undoes the camera's pose with the case's own numbers: position first, then rotation. The z
    // of the result is the depth along the view axis.
    glm::vec3 ToLocal(glm::vec3 world) const { return glm::inverse(Euler(GetParam().eulerDegrees)) * (world - GetParam().position); }

    Engine engine;
    Camera* cam = nullptr;
};

TEST_P(CameraConversions, ScreenToWorldAndBackAtDepth) {
    for (const glm::vec2 p : ScreenPoints())
        for (const float depth : {0.5f, 3.0f, 40.0f}) {
            const glm::vec3 world = cam->ScreenToWorldPoint({p, depth});
            // Depth is measured along the forward axis, not as the distance from the camera, so a
            // corner and the centre at depth 3 both have local z = 3.
            EXPECT_NEAR(ToLocal(world).z, depth, 1e-3f);
            // The tolerance is in pixels for x and y. At depth 0.5 the full-screen perspective
            // view is 2 * 0.5 * tan(25) = 0.466 units high, about 5000 pixels per unit, so a
            // rounding error of 1e-5 units already moves the point by 0.05 pixels.
            EXPECT_VEC_NEAR(cam->WorldToScreenPoint(world), glm::vec3(p, depth), 5e-2f);
        }
    // And from the world side: a point in view comes back at its own depth.
    const glm::vec3 world = GetParam().position + Euler(GetParam().eulerDegrees) * glm::vec3(0.7f, -0.4f, 6.0f);
    const glm::vec3 screen = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(screen.z, 6.0f, 1e-4f);
    EXPECT_VEC_NEAR(cam->ScreenToWorldPoint(screen), world, 1e-4f);
}

TEST_P(CameraConversions, CentreRayIsTheForwardAxis) {
    const glm::vec4 r = PixelRect();
    const Ray ray = cam->ScreenPointToRay({r.x + r.z * 0.5f, r.y + r.w * 0.5f});
    const glm::vec3 forward = Euler(GetParam().eulerDegrees) * glm::vec3(0, 0, 1);
    EXPECT_VEC_NEAR(ray.direction, forward, 1e-5f);
    // Rays start on the near plane, 0.5 in front of the camera, for both projections.
    EXPECT_VEC_NEAR(ray.origin, GetParam().position + forward * 0.5f, 1e-4f);
}

TEST_P(CameraConversions, CornersLieOnTheFrustumEdges) {
    const glm::vec4 r = PixelRect();
    // The shape of the camera's own rectangle counts, not that of the screen: the shelf strip has
    // 1080 / 702 = 1.54 where the full screen has 0.46.
    const float aspect = r.z / r.w;
    // For a perspective camera this is the half height at depth 1, to be scaled by depth later.
    // For an orthographic one it is the half height at any depth.
    const float halfHeight = GetParam().orthographic ? 4.0f : std::tan(glm::radians(25.0f));
    const float depth = 10.0f;
    for (const glm::vec2 sign : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
        // Maps a sign of -1 to the low edge of the rect and +1 to the high edge.
        const glm::vec2 corner = glm::vec2(r.x, r.y) + (sign * 0.5f + 0.5f) * glm::vec2(r.z, r.w);
        const float scale = GetParam().orthographic ? 1.0f : depth;
        // Full-screen perspective at depth 10: half height 0.4663 * 10 = 4.663 and half width
        // 4.663 * 0.4615 = 2.152.
        const glm::vec3 expected(sign.x * halfHeight * aspect * scale, sign.y * halfHeight * scale, depth);
        EXPECT_VEC_NEAR(ToLocal(cam->ScreenToWorldPoint({corner, depth})), expected, 1e-3f);
        // The picking ray through the corner runs along the same edge.
        const Ray ray = cam->ScreenPointToRay(corner);
        const glm::vec3 local = ToLocal(ray.origin);
        EXPECT_NEAR(local.z, 0.5f, 1e-4f);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The direction has length 1, so its dot product with the forward axis is the depth gained
        // per unit of travel. Dividing the remaining 9.5 of depth by it gives the distance along
        // the ray. An orthographic ray gains 1 per unit, so there the distance is 9.5 itself.
        const glm::vec3 onEdge =
            ray.GetPoint((depth - local.z) / glm::dot(ray.direction, Euler(GetParam().eulerDegrees) * glm::vec3(0, 0, 1)));
        EXPECT_VEC_NEAR(ToLocal(onEdge), expected, 1e-3f);
    }
}

TEST_P(CameraConversions, MatricesProjectLikeTheConversions) {
    const glm::mat4 vp = cam->viewProjectionMatrix();
    const glm::vec4 r = PixelRect();
    for (const glm::vec2 p : ScreenPoints())
        for (const float depth : {0.5f, 7.0f, 80.0f}) {
            // The divide by w brings in the perspective. For an orthographic camera w stays 1 and
            // the divide changes nothing.
            const glm::vec4 clip = vp * glm::vec4(cam->ScreenToWorldPoint({p, depth}), 1.0f);
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // Normalised coordinates run from -1 to 1 across the camera's rect, so they are scaled
            // by that rect and then shifted by its corner to get back to screen pixels.
            EXPECT_VEC_NEAR(glm::vec2(r.x, r.y) + (glm::vec2(ndc) * 0.5f + 0.5f) * glm::vec2(r.z, r.w), p, 5e-2f);
            // Exact comparison works here because depth is a copy of the literals in the list.
            // Depth 7 has its x and y checked but not its z.
            if (depth == 0.5f) {
                EXPECT_NEAR(ndc.z, -1.0f, 1e-3f);  // near plane
            } else if (depth == 80.0f) {
                EXPECT_NEAR(ndc.z, 1.0f, 1e-3f);  // far plane
            }
        }
}

// Each case runs through all the tests of the fixture. Between them they cover both projections,
// rotation about each axis, a rect wider than it is high and one whose corner is not at the
// screen's origin. The case name becomes part of the test name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraConversions,
                         ::testing::Values(CameraCase{"PerspectiveFullScreen", false, {0, 0, 1, 1}, {0, 0, 0}, {0, 0, 0}},
                                           CameraCase{"PerspectiveLookingDown", false, {0, 0, 1, 1}, {1, 8, -6}, {50, 20, 5}},
                                           CameraCase{"PerspectiveShelfStrip", false, {0, 0, 1, 0.3f}, {-2, 3, 1}, {10, -35, 0}},
                                           CameraCase{"OrthographicFullScreen", true, {0, 0, 1, 1}, {0, 10, 0}, {90, 0, 0}},
                                           CameraCase{
                                               "OrthographicTopRightQuarter", true, {0.5f, 0.5f, 0.5f, 0.5f}, {3, 2, -5}, {30, 60, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Set(1080, 2340, 440); }
    void TearDown() override { Screen::ResetToDefault(); }
    Engine engine;
};

TEST_F(CameraTest, ViewportRectMapsOnlyItsPartOfTheScreen) {
    Camera& shelf = engine.CreateObject("ShelfCamera").AddComponent<Camera>();
    shelf.rect = {0.0f, 0.0f, 1.0f, 0.25f};
    EXPECT_FLOAT_EQ(shelf.aspect(), 1080.0f / 585.0f);
    // Viewport coordinates are relative to the strip: its height is 0.25 * 2340 = 585 pixels, so y
    // = 585 is its top edge, 1.0.
    EXPECT_VEC_NEAR(shelf.ScreenToViewportPoint({540.0f, 585.0f}), glm::vec2(0.5f, 1.0f), 1e-6f);
    // A point above the strip is outside its view: above the top edge of its frustum.
    const glm::vec3 above = shelf.ScreenToWorldPoint({540.0f, 1170.0f, 1.0f});
    // The camera stands unrotated at the origin and the point is at depth 1, so the top edge of a
    // 60 degree view is at y = tan(30) = 0.577. Pixel 1170 is two strip heights up, three half
    // heights above the centre, or 1.73.
    EXPECT_GT(above.y, std::tan(glm::radians(30.0f)));
    EXPECT_VEC_NEAR(shelf.WorldToScreenPoint(above), glm::vec3(540.0f, 1170.0f, 1.0f), 1e-2f);

    // A rect hanging off the screen is cut to the screen.
    shelf.rect = {0.5f, -0.5f, 1.0f, 1.0f};
    // Uncut, the rect would span x from 540 to 1620 and y from -1170 to 1170. Cutting moves the
    // lower edge up to 0 and shortens both sides, rather than shifting the rect.
    EXPECT_VEC_NEAR(shelf.pixelRect(), glm::vec4(540.0f, 0.0f, 540.0f, 1170.0f), 1e-3f);
}

TEST_F(CameraTest, ScreenWithoutAreaKeepsTheMathsFinite) {
    Camera& cam = engine.CreateObject("Camera").AddComponent<Camera>();
    Screen::Set(0, 0, 440);  // a minimised window
    // Width over height would be 0 / 0 here, and a NaN would spread into the matrices and rays, so
    // a square shape stands in.
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
    const Ray ray = cam.ScreenPointToRay({0.0f, 0.0f});
    const glm::mat4 vp = cam.viewProjectionMatrix();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(ray.direction[i]) && std::isfinite(ray.origin[i]));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(vp[i][j]));
}

struct MainCase {
    const char* name;
    // Enabled is the component's own switch and active is that of its object. A camera needs both
    // to be chosen.
    struct Cam {
        const char* tag;
        bool enabled;
        bool active;
    };
    std::vector<Cam> cameras;
    int expected;  // index into cameras, -1 for none
};
void PrintTo(const MainCase& c, std::ostream* os) { *os << c.name; }

class MainCameraSelection : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainCameraSelection, PicksTheTaggedEnabledCameraElseTheFirstEnabled) {
    Engine engine;
    std::vector<Camera*> cams;
    for (const auto& c : GetParam().cameras) {
        GameObject& go = engine.CreateObject(std::string("Cam") + std::to_string(cams.size()));
        go.tag = c.tag;
        Camera& cam = go.AddComponent<Camera>();
        // Switched off after being added, so a camera that was live for a moment must drop out of
        // the choice again.
        cam.SetEnabled(c.enabled);
        go.SetActive(c.active);
        cams.push_back(&cam);
    }
    const int expected = GetParam().expected;
    // Main is looked up without naming an engine, so it has to reflect the one living in this
    // test. The index is used only when it is not negative.
    EXPECT_EQ(Camera::main(), expected < 0 ? nullptr : cams[expected]);
}

// In TaggedButDisabled the tag at 0 does not count and 1 is off too, so 2 is chosen. In
// AllDisabled the second camera is enabled but its object is inactive, which leaves none.
INSTANTIATE_TEST_SUITE_P(
    Cameras, MainCameraSelection,
    ::testing::Values(MainCase{"NoCamera", {}, -1}, MainCase{"OnlyUntagged", {{"Untagged", true, true}, {"Untagged", true, true}}, 0},
                      MainCase{"TaggedAfterUntagged", {{"Untagged", true, true}, {"MainCamera", true, true}}, 1},
                      MainCase{"FirstOfTwoTagged", {{"MainCamera", true, true}, {"MainCamera", true, true}}, 0},
                      MainCase{"TaggedButDisabled", {{"MainCamera", false, true}, {"Untagged", false, true}, {"Untagged", true, true}}, 2},
                      MainCase{"TaggedOnInactiveObject", {{"Untagged", true, true}, {"MainCamera", true, false}}, 0},
                      MainCase{"AllDisabled", {{"MainCamera", false, true}, {"Untagged", true, false}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, AllCamerasDrawInDepthOrder) {
    auto make = [&](const char* name, float depth) -> Camera& {
        Camera& c = engine.CreateObject(name).AddComponent<Camera>();
        c.depth = depth;
        return c;
    };
    // Created out of depth order on purpose, so creation order alone would fail. MainA and MainB
    // share depth 0 and must keep the order in which they were made.
    Camera& overlay = make("Overlay", 1.0f);
    Camera& back = make("Back", -1.0f);
    Camera& mainA = make("MainA", 0.0f);
    Camera& mainB = make("MainB", 0.0f);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&back, &mainA, &mainB, &overlay}));
}

TEST_F(CameraTest, SceneFilesSetEveryCameraField) {
    ComponentRegistry registry;
    RegisterCameraComponents(registry);
    const nlohmann::json doc = nlohmann::json::parse(R"({
        "name": "Rig",
        "components": [
            { "type": "Camera", "fields": { "orthographic": true, "orthographicSize": 7, "fieldOfView": 35,
              "nearClipPlane": 0.1, "farClipPlane": 50, "viewportPosition": [0, 0.1], "viewportSize": [1, 0.3],
              "depth": 2, "clearFlags": "Depth", "cullingLayers": ["Default"] } },
            { "type": "CameraBrain", "fields": { "defaultBlend": 0.4 } },
            { "type": "VirtualCamera", "fields": { "priority": 30, "fieldOfView": 42 } },
            { "type": "Joystick", "fields": { "mode": "Fixed", "center": [200, 300], "radius": 90,
              "areaPosition": [0, 0], "areaSize": [1, 1] } }
        ] })");
    AssetErrors errors;
    const BuildContext ctx{registry, nullptr};
    const auto prefab = ReadPrefabNode(doc, "rig.json", &ctx, errors);
    // Stops the test with the collected messages before the result is dereferenced.
    ASSERT_TRUE(prefab) << errors.Joined();
    GameObject& rig = BuildPrefab(*prefab, ctx, engine.scenes().persistentScene(), nullptr, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));

    const Camera* cam = rig.GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7.0f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 35.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 50.0f);
    // The file's separate position and size end up in the one rect as x, y, width, height.
    EXPECT_VEC_NEAR(cam->rect, glm::vec4(0.0f, 0.1f, 1.0f, 0.3f), 1e-6f);
    EXPECT_FLOAT_EQ(cam->depth, 2.0f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    // Layers are named in the file and stored as bits: Default is bit 0, so the mask is 1.
    EXPECT_EQ(cam->cullingMask(), 1u);
    EXPECT_FLOAT_EQ(rig.GetComponent<CameraBrain>()->defaultBlend, 0.4f);
    EXPECT_EQ(rig.GetComponent<VirtualCamera>()->priority, 30);
    EXPECT_FLOAT_EQ(rig.GetComponent<VirtualCamera>()->fieldOfView, 42.0f);
    const Joystick* stick = rig.GetComponent<Joystick>();
    EXPECT_EQ(stick->mode, JoystickMode::Fixed);
    EXPECT_VEC_NEAR(stick->center, glm::vec2(200.0f, 300.0f), 1e-6f);
    EXPECT_FLOAT_EQ(stick->radius, 90.0f);
    EXPECT_VEC_NEAR(stick->areaSize, glm::vec2(1.0f, 1.0f), 1e-6f);
}

// A camera with a brain, a wide view A and a close-up B of higher priority that starts disabled.
class CameraBrainTest : public ::testing::Test, public HeadlessEngine {
protected:
    void SetUp() override {
        GameObject& camObject = engine.CreateObject("Main Camera");
        camObject.tag = "MainCamera";
        cam = &camObject.AddComponent<Camera>();
        brain = &camObject.AddComponent<CameraBrain>();
        a = &MakeView("Wide", {0, 5, -10}, {20, 0, 0}, 50.0f, 10);
        b = &MakeView("CloseUp", {4, 2, -3}, {40, -30, 0}, 30.0f, 20);
        // With B off, the first frame has A as its sole candidate, and a test brings B in when it
        // needs a change of view.
        b->SetEnabled(false);
    }
    VirtualCamera& MakeView(const char* name, glm::vec3 position, glm::vec3 euler, float fov, int priority) {
        GameObject& go = engine.CreateObject(name);
        go.transform().SetLocalPosition(position);
        go.transform().SetLocalRotation(Euler(euler));
        VirtualCamera& v = go.AddComponent<VirtualCamera>();
        v.fieldOfView = fov;
        v.priority = priority;
        return v;
    }
    void ExpectAt(const VirtualCamera& v) {
        EXPECT_VEC_NEAR(cam->transform().position(), v.transform().position(), 1e-4f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(cam->transform().rotation(), v.transform().rotation())), 1.0f, 1e-5f);
        EXPECT_NEAR(cam->fieldOfView, v.fieldOfView, 1e-3f);
    }
    // How far the camera is along the way from A to B, by position.
    float Progress() const {
        // Projects the camera's offset from A onto the line to B: 0 at A, 1 at B. The line is (4,
        // -3, 7) with squared length 74, so an offset of (2, -1.5, 3.5) gives 37 / 74 = 0.5.
        // Neither view may move during the blend.
        const glm::vec3 from = a->transform().position(), to = b->transform().position();
        return glm::dot(cam->transform().position() - from, to - from) / glm::dot(to - from, to - from);
    }

    Camera* cam = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
};

TEST_F(CameraBrainTest, AViewWithoutALensKeepsTheCamerasOwnWhateverOtherViewsSet) {
    brain->defaultBlend = 0.0f;
    cam->fieldOfView = 47.0f;  // fitted to the screen before the first frame
    // Zero means the view has no lens of its own and leaves the field of view to the camera.
    a->fieldOfView = 0.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 47.0f);
    b->SetEnabled(true);  // a view with a lens of its own
    Frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30.0f);
    b->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 47.0f) << "back to the camera's own, not the last view's";
    cam->fieldOfView = 52.0f;  // fitted anew
    Frames(1);
    // A value written while a view without a lens is followed becomes the camera's own and must
    // survive the frame.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 52.0f);
}

TEST_F(CameraBrainTest, FirstViewCutsIn) {
    Frames(1);
    ExpectAt(*a);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraBrainTest, BlendEasesInAndOutAndArrivesOnTime) {
    brain->defaultBlend = 1.0f;
    Frames(1);
    b->SetEnabled(true);
    Frames(1);  // the change is seen: the blend starts where the camera is
    ExpectAt(*a);
    EXPECT_TRUE(brain->IsBlending());
    Frames(15);  // a quarter of the way in time, less of the way in distance
    // The easing is 3t² - 2t³. At t = 15 / 60 = 0.25 that is 0.1875 - 0.03125 = 0.15625, and the
    // lens follows the same curve: 50 - 20 * 0.15625 = 46.875.
    EXPECT_NEAR(Progress(), 0.15625f, 1e-3f);
    EXPECT_NEAR(cam->fieldOfView, 50.0f - 20.0f * 0.15625f, 1e-2f);
    Frames(15);
    EXPECT_NEAR(Progress(), 0.5f, 1e-3f);
    Frames(30);
    ExpectAt(*b);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraBrainTest, ChangedViewMidBlendContinuesFromWhereTheCameraIs) {
    Frames(1);
    b->SetEnabled(true);
    // One frame starts the blend and 30 advance it, which is half of a blend lasting one second.
    Frames(31);
    const glm::vec3 midway = cam->transform().position();
    b->SetEnabled(false);  // back to A, half way to B
    Frames(1);
    // The new blend starts from the camera's present pose. Starting from B's pose would make the
    // picture jump.
    EXPECT_VEC_NEAR(cam->transform().position(), midway, 1e-4f);
    Frames(60);
    ExpectAt(*a);
}

TEST_F(CameraBrainTest, FollowsTheLiveViewOfHighestPriority) {
    brain->defaultBlend = 0.0f;  // cuts, so every step shows its choice at once
    Frames(1);
    b->SetEnabled(true);
    Frames(1);
    ExpectAt(*b);

    b->gameObject().SetActive(false);  // an animator state switching the view's object off
    Frames(1);
    ExpectAt(*a);

    VirtualCamera& c = MakeView("Showcase", {-3, 1, 2}, {0, 90, 0}, 45.0f, 10);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &c) << "of equal priorities the latest to go live wins";
    // Switching A off and on makes it the latest to go live, so it overtakes the showcase view of
    // equal priority.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);

    a->SetEnabled(false);
    c.SetEnabled(false);
    const glm::vec3 before = cam->transform().position();
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    // With no live view left the brain lets the camera stay where it is.
    EXPECT_VEC_NEAR(cam->transform().position(), before, 1e-6f);
}

TEST_F(CameraBrainTest, ViewFollowedWhileItMoves) {
    Frames(1);
    // The active view stays the same, so its movement is copied within the next frame instead of
    // starting a blend.
    a->transform().SetLocalPosition({1, 6, -9});
    Frames(1);
    ExpectAt(*a);
}

}  // namespace
