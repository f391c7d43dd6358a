// Cameras and screen fit: phones and tablets told apart, the placing view picked per device on
// every opened box, the aspect table's first matching row, and the background filling the view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/events/box_events.h"
#include "flow/events/flow_events.h"
#include "platform/animation_controller.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/screen.h"
#include "platform/virtual_camera.h"
#include "presentation/camera_switcher.h"
#include "presentation/device_type_checker.h"
#include "presentation/environment_manager.h"
#include "presentation/resolution_handler.h"
#include "presentation/scale_to_fit_screen.h"

namespace {

// The density that gives a screen of w x h pixels the diagonal `inches`.
float DpiFor(int w, int h, float inches) { return std::sqrt(static_cast<float>(w) * w + static_cast<float>(h) * h) / inches; }

struct Device {
    int width, height;
    float inches;
    ENUM_Device_Type expected;
};

class DeviceTypeTest : public ::testing::TestWithParam<Device> {
protected:
    void TearDown() override { Screen::ResetToDefault(); }
};

// The density is worked out from the wanted diagonal: 2400 x 1080 pixels measure about 2632 along
// the diagonal, so 6.7 inches need about 393 dpi. The checker then has to recover those inches
// from the screen alone.
TEST_P(DeviceTypeTest, TellsPhonesFromTablets) {
    const Device d = GetParam();
    Screen::Set(d.width, d.height, DpiFor(d.width, d.height, d.inches));
    EXPECT_NEAR(DeviceTypeChecker::DeviceDiagonalSizeInInches(), d.inches, 1e-3f);
    EXPECT_EQ(DeviceTypeChecker::GetDeviceType(), d.expected);
    // Only the sides change places; the density stays, so the diagonal and the answer must stay
    // too.
    Screen::Set(d.height, d.width, Screen::dpi());  // turned on its side, the same device
    EXPECT_EQ(DeviceTypeChecker::GetDeviceType(), d.expected);
}

// Neither size nor shape decides alone. The 6.7 inch row is above the 6.5 bound and still a phone
// because it is long, while the 1280 x 800 rows have the same 1.6 ratio as the 10.1 inch tablet
// and are phones because they are small.
INSTANTIATE_TEST_SUITE_P(Table, DeviceTypeTest,
                         ::testing::Values(Device{2400, 1080, 6.7f, ENUM_Device_Type::Phone},  // long: ratio 2
                                           Device{2000, 1200, 10.0f, ENUM_Device_Type::Tablet},
                                           Device{1280, 800, 6.0f, ENUM_Device_Type::Phone},  // small
                                           Device{1280, 800, 6.5f, ENUM_Device_Type::Phone},  // at the bound
                                           Device{1600, 2560, 10.1f, ENUM_Device_Type::Tablet}));

// A rig as the day scenes have it: four views, an animator whose states make one of them live.
class CameraRigTest : public ::testing::Test {
protected:
    // Builds the rig in the order the switcher needs: animator and views first, then the switcher
    // with its references filled in, and only then a frame, so the components have started before
    // a test raises an event.
    void SetUp() override {
        GameObject& rig = engine.CreateObject("CameraRig");
        auto controller = std::make_shared<AnimatorController>();
        // The tests compare these names with the animator's current state, so they must be the
        // same names the switcher asks for.
        for (const char* s : {"WinBoxClose", "PlaceFood", "PlaceFoodIpad", "ShowCase"}) controller->states.push_back({s, ""});
        controller->defaultState = "WinBoxClose";
        animator = &rig.AddComponent<Animator>();
        animator->SetController(controller);
        placeFood = &rig.CreateChild("VCam_PlaceFood").AddComponent<VirtualCamera>();
        placeFoodIpad = &rig.CreateChild("VCam_PlaceFoodIpad").AddComponent<VirtualCamera>();
        switcher = &rig.AddComponent<CameraSwitcher>();
        switcher->placefood_Vcam = placeFood;
        switcher->placefoodIpad_Vcam = placeFoodIpad;
        engine.RunFrames(1);
    }
    void TearDown() override { Screen::ResetToDefault(); }
    // Raises the box event and runs one frame, so that the checks see the animator and the views
    // after both the handler and an update. The event is static and reaches the switcher without a
    // reference to it.
    void BoxState(LunchBoxState s) {
        LunchBoxEvents::s_OnStateChanged_event.Raise(s);
        engine.RunFrames(1);
    }

    Engine engine;
    // These point at components that live in the engine's objects; they are null until SetUp has
    // run and end with the engine.
    Animator* animator = nullptr;
    VirtualCamera* placeFood = nullptr;
    VirtualCamera* placeFoodIpad = nullptr;
    CameraSwitcher* switcher = nullptr;
};

TEST_F(CameraRigTest, OnATabletEveryOpenedBoxTakesTheTabletPlacingView) {
    // The screen is set after the switcher's first frame, so the device has to be judged when a
    // box opens and not once at the start. 1600 x 2560 at 320 dpi is about 9.4 inches, a tablet.
    Screen::Set(1600, 2560, 320);
    // Three rounds show that the switch is not made just once: each round enables the phone view
    // again and expects the opened box to disable it.
    for (int box = 0; box < 3; ++box) {
        placeFood->SetEnabled(true);  // as if something had switched it back
        BoxState(LunchBoxState::Opened);
        EXPECT_EQ(animator->currentStateName(), "PlaceFoodIpad") << "box " << box;
        EXPECT_FALSE(placeFood->enabled());
        EXPECT_TRUE(placeFoodIpad->enabled());
        BoxState(LunchBoxState::Close);
        EXPECT_EQ(animator->currentStateName(), "WinBoxClose");
    }
}

TEST_F(CameraRigTest, OnAPhoneTheViewsAreNeverSwitchedByCode) {
    // About 2577 pixels of diagonal at 440 dpi make 5.9 inches, a phone.
    Screen::Set(1080, 2340, 440);
    // The tablet view is turned off as a marker. If the phone path touched the views, one of the
    // two enabled checks below would turn.
    placeFoodIpad->SetEnabled(false);
    BoxState(LunchBoxState::Opened);
    EXPECT_EQ(animator->currentStateName(), "PlaceFood");
    EXPECT_TRUE(placeFood->enabled());
    EXPECT_FALSE(placeFoodIpad->enabled());
    // The animator stands in PlaceFood, which is not its default state, so a stray return to the
    // default would show up as well.
    for (LunchBoxState s : {LunchBoxState::StartClosed, LunchBoxState::Open, LunchBoxState::FinishClosed}) {
        BoxState(s);
        EXPECT_EQ(animator->currentStateName(), "PlaceFood") << ToString(s) << " changes nothing";
    }
    // No frame runs between this event and the check, so the state has to change inside the
    // handler.
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::ShowCaseLunchBoxes);
    EXPECT_EQ(animator->currentStateName(), "ShowCase");
}

TEST(EnvironmentManagerTest, TheShowcaseSwapsTheKitchenForTheSchool) {
    Engine engine;
    GameObject& kitchen = engine.CreateObject("Kitchen");
    GameObject& school = engine.CreateObject("School");
    // The school starts inactive, so the final check proves that the showcase turned it on.
    school.SetActive(false);
    EnvironmentManager& env = engine.CreateObject("Environment").AddComponent<EnvironmentManager>();
    env.environment1 = &kitchen;
    env.schoolenvironment1 = &school;
    engine.RunFrames(1);
    // Completing the day must not swap anything yet; without this step a handler that reacted to
    // every game state would pass.
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::DayCompleted);
    EXPECT_TRUE(kitchen.activeSelf());
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::ShowCaseLunchBoxes);
    EXPECT_FALSE(kitchen.activeSelf());
    EXPECT_TRUE(school.activeSelf());
}

// The aspect table on a camera that fills the screen.
class ResolutionTest : public ::testing::Test {
protected:
    // The start values are chosen so that mistakes show. The spot has a different number on each
    // axis, and the moved object's parent sits at x = 10, so that a local and a world position
    // cannot be confused.
    void SetUp() override {
        GameObject& view = engine.CreateObject("Main Camera");
        camera = &view.AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
        spot = &engine.CreateObject("Spot");
        spot->transform().SetLocalPosition({1.0f, 4.0f, 2.0f});
        moved = &engine.CreateObject("Parent").CreateChild("Moved");
        moved->parent()->transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    }
    void TearDown() override { Screen::ResetToDefault(); }
    // Runs a handler with these rows on a screen of aspect w / h.
    ResolutionHandler& Run(int w, int h, std::vector<ResolutionCamData> rows) {
        // The screen is set before the handler exists, because the handler picks its row from the
        // aspect during the one frame run below.
        Screen::Set(w, h, 440);
        // Each call adds another handler. The earlier ones stay in the engine and get the later
        // frames too.
        ResolutionHandler& r = engine.CreateObject("Resolution").AddComponent<ResolutionHandler>();
        r.cam = camera;
        r.SpotLight = spot;
        r.resData = std::move(rows);
        // All fields must be filled by now: the tests read the result straight after this single
        // frame.
        engine.RunFrames(1);
        return r;
    }

    Engine engine;
    Camera* camera = nullptr;
    GameObject* spot = nullptr;
    GameObject* moved = nullptr;
};

TEST_F(ResolutionTest, RowsMatchAtTheirBoundsAndTheEarlierOfTwoOverlappingRowsWins) {
    // With a height of 2000 the widths give 0.4, 0.5, 0.75 and 0.76. The first three lie on a
    // bound, so they fail if a comparison is strict; 0.76 is just outside both rows.
    struct Case {
        int w, h;
        float fov;
    };
    // Rows [0.4, 0.5] and [0.5, 0.75]: 0.5 lies in both, the first wins; 0.75 is the second's bound.
    for (const Case c : {Case{800, 2000, 50}, Case{1000, 2000, 50}, Case{1500, 2000, 44}, Case{1520, 2000, 60}}) {
        // The camera is shared by all cases, so it goes back to 60 each time. That is also the
        // value expected when no row matches.
        camera->fieldOfView = 60.0f;
        Run(c.w, c.h,
            {{.aspectRange = {0.4f, 0.5f}, .FOV = 50, .SpotLightPos = 5}, {.aspectRange = {0.5f, 0.75f}, .FOV = 44, .SpotLightPos = 7}});
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov) << c.w << " x " << c.h;
    }
}

TEST_F(ResolutionTest, AMatchingRowSetsTheSpotHeightAndMovesItsObjectLocallyOrInTheWorld) {
    // 1080 / 2340 is about 0.46, inside the row's range.
    Run(1080, 2340,
        {{.aspectRange = {0.3f, 0.6f}, .FOV = 52, .objectToMove = moved, .objectPos = {1, 2, 3}, .isLocalMove = true, .SpotLightPos = 6}});
    EXPECT_EQ(spot->transform().localPosition(), glm::vec3(1.0f, 6.0f, 2.0f)) << "only the height changes";
    EXPECT_EQ(moved->transform().localPosition(), glm::vec3(1, 2, 3));
    // The same row, now in world space. Under the parent at x = 10 the object needs the local
    // position (-9, 2, 3) to stand at (1, 2, 3), so treating the position as local would give x =
    // 11.
    Run(1080, 2340, {{.aspectRange = {0.3f, 0.6f}, .FOV = 52, .objectToMove = moved, .objectPos = {1, 2, 3}, .isLocalMove = false}});
    EXPECT_EQ(moved->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(ResolutionTest, ARowWithoutAnObjectStillSetsTheViewAndNoMatchChangesNothing) {
    Run(1080, 2340, {{.aspectRange = {0.3f, 0.6f}, .FOV = 48, .SpotLightPos = 3}});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 48.0f);
    EXPECT_FLOAT_EQ(spot->transform().localPosition().y, 3.0f);
    // Turned on its side the screen has an aspect of about 2.17, outside the row. The 48 and the 3
    // expected below are what the first run left behind, not the start values 60 and 4.
    Run(2340, 1080, {{.aspectRange = {0.3f, 0.6f}, .FOV = 30, .SpotLightPos = 9}});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 48.0f);
    EXPECT_FLOAT_EQ(spot->transform().localPosition().y, 3.0f);
}

TEST(ScaleToFitScreenTest, TheSpriteCoversTheOrthographicViewExactly) {
    Engine engine;
    Screen::Set(1080, 1920, 440);
    GameObject& view = engine.CreateObject("Background Camera");
    Camera& cam = view.AddComponent<Camera>();
    cam.orthographic = true;
    // The orthographic size is half the view's height, so the view is 8 units high and 8 * 1080 /
    // 1920 = 4.5 wide.
    cam.orthographicSize = 4.0f;
    GameObject& bg = engine.CreateObject("Background");
    SpriteRenderer& sprite = bg.AddComponent<SpriteRenderer>();
    // The sprite's 1:2 shape differs from the view's 9:16, so it must be scaled per axis, by 2.25
    // across and 2 up; one common factor could not meet both checks.
    sprite.size = {2.0f, 4.0f};
    bg.AddComponent<ScaleToFitScreen>().cam = &cam;
    engine.RunFrames(1);
    const Bounds b = sprite.bounds();
    EXPECT_NEAR(b.max.y - b.min.y, 8.0f, 1e-5f);
    EXPECT_NEAR(b.max.x - b.min.x, 8.0f * 1080.0f / 1920.0f, 1e-5f);
    // There is no fixture here to restore the screen. The EXPECT checks do not leave the test when
    // they fail, so this line is still reached.
    Screen::ResetToDefault();
}

}  // namespace
