// The finishing touches: the screen cover between mini-levels, the per-object colour, the
// spinners' axis rule and the developer keys.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "box/lunch_box.h"
#include "flow/events/flow_events.h"
#include "flow/game_manager.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/input.h"
#include "platform/render/mesh_renderer.h"
#include "presentation/autorotate.h"
#include "presentation/color_setter.h"
#include "presentation/rotate_anim.h"
#include "presentation/screen_fader.h"
#include "presentation/video_moments_control.h"

namespace {

// Builds a fader with a cover and two feedback players whose play counts tell how often each fade
// was started.
class ScreenFaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& go = engine.CreateObject("ScreenFader");
        fader = &go.AddComponent<ScreenFader>();
        cover = &go.CreateChild("Cover");
        // The cover starts hidden, so that the test can see the new day turning it on.
        cover->SetActive(false);
        fader->canvas = cover;
        fader->show_FB = &go.CreateChild("Show").AddComponent<FeedbackPlayer>();
        fader->unshow_FB = &go.CreateChild("Unshow").AddComponent<FeedbackPlayer>();
        engine.RunFrames(1);
    }
    // The handlers run inside Raise, so tests read the fader's state right after this call without
    // running a frame.
    void Level(MiniLevelState s) { MiniLevelEvents::s_OnStateChanged_event.Raise(s, MiniLevelType::RegularLevel); }

    Engine engine;
    ScreenFader* fader = nullptr;
    GameObject* cover = nullptr;
};

// Walks one fader through a day and into the next, because what a waiting level does depends on
// the state the previous one left: it fades out only after a completion has faded in.
TEST_F(ScreenFaderTest, TheFirstMiniLevelFadesNothingOutAndLaterOnesFadeOutWhatCompletedFadedIn) {
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::NewDayLoaded);
    EXPECT_TRUE(cover->activeSelf());
    // Nothing has been completed yet, so the state stays none and no fade-out plays.
    Level(MiniLevelState::WaitingForInput);
    EXPECT_EQ(fader->State, ScreenFaderState::none);
    EXPECT_EQ(fader->unshow_FB->playCount(), 0);
    Level(MiniLevelState::Playing);
    Level(MiniLevelState::Completed);
    EXPECT_EQ(fader->State, ScreenFaderState::Showing);
    EXPECT_EQ(fader->show_FB->playCount(), 1);
    Level(MiniLevelState::WaitingForInput);
    EXPECT_EQ(fader->State, ScreenFaderState::UnShowing);
    Level(MiniLevelState::WaitingForInput);  // already fading out: nothing more
    EXPECT_EQ(fader->unshow_FB->playCount(), 1);

    // The day's last box, the showcase, and the next day: it fades out from the completion.
    Level(MiniLevelState::Completed);
    // The showcase hides the cover but has to leave the Showing state alone. The next day's first
    // waiting level finds that state and plays the second fade-out.
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::ShowCaseLunchBoxes);
    EXPECT_FALSE(cover->activeSelf());
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::NewDayLoaded);
    Level(MiniLevelState::WaitingForInput);
    EXPECT_EQ(fader->unshow_FB->playCount(), 2);
}

TEST(ColorSetterTest, WritesItsColourIntoTheRenderersBlockUnlessItOnlyResets) {
    Engine engine;
    GameObject& go = engine.CreateObject("Tinted");
    MeshRenderer& mesh = go.AddComponent<MeshRenderer>();
    // White is the renderer's own colour. The setter puts red into a per-object property block,
    // which takes precedence in EffectiveColor without changing this field.
    mesh.color = {1, 1, 1, 1};
    ColorSetter& setter = go.AddComponent<ColorSetter>();
    setter.color = {1, 0, 0, 1};
    engine.RunFrames(1);
    EXPECT_EQ(mesh.EffectiveColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(mesh.color, glm::vec4(1, 1, 1, 1)) << "the shared colour is untouched";

    // With resetMPB set, ApplyColor empties the setter's block and does not pass it on. Blue
    // therefore never reaches the renderer, which still shows the red it was given before.
    setter.resetMPB = true;
    setter.color = {0, 0, 1, 1};
    setter.ApplyColor();
    EXPECT_EQ(mesh.EffectiveColor(), glm::vec4(1, 0, 0, 1)) << "the renderer keeps what it received";
    EXPECT_TRUE(setter.MPB().isEmpty());
    // Switching the object off must not undo the colour either.
    go.SetActive(false);
    EXPECT_EQ(mesh.EffectiveColor(), glm::vec4(1, 0, 0, 1));
}

TEST(SpinnerTest, RotateAnimUsesTheFirstSetAxisOnly) {
    Engine engine;
    struct Case {
        bool x, y, z;
        glm::vec3 axis;
    };
    // The cases fix the precedence: x wins over z, y wins over z, z turns alone, and with no axis
    // set nothing turns.
    for (const Case c : {Case{true, false, true, {1, 0, 0}}, Case{false, true, true, {0, 1, 0}}, Case{false, false, true, {0, 0, 1}},
                         Case{false, false, false, {0, 0, 0}}}) {
        GameObject& go = engine.CreateObject("Spinner");
        // The object starts out tilted, so for x and y a turn about its own axis differs from one
        // about the parent's.
        go.transform().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
        const glm::quat start = go.transform().localRotation();
        RotateAnim& spin = go.AddComponent<RotateAnim>();
        spin.xRot = c.x;
        spin.yRot = c.y;
        spin.zRot = c.z;
        spin.rotationSpeed = 90.0f;
        // 30 frames of 1/60 s are half a second, and at 90 degrees per second that is 45 degrees.
        engine.RunFrames(30, 1.0 / 60.0);
        // Putting the inverse of the start on the left expresses the turn in the object's own
        // axes; on the right it would give the parent's axes.
        const glm::quat turn = glm::inverse(start) * go.transform().localRotation();  // about its own axes
        if (c.axis == glm::vec3(0)) {
            // No turn is the identity quaternion, whose w is 1 or -1 since q and -q are the same
            // rotation. It has no meaningful axis, so the axis check is left to the other branch.
            EXPECT_NEAR(std::abs(turn.w), 1.0f, 1e-5f);
        } else {
            EXPECT_NEAR(glm::degrees(glm::angle(turn)), 45.0f, 0.1f);
            EXPECT_NEAR(std::abs(glm::dot(glm::axis(turn), c.axis)), 1.0f, 1e-4f);
        }
        // Removes the spinner so that it does not go on turning through the next case's frames.
        engine.DestroyImmediate(go);
    }
}

TEST(SpinnerTest, AutorotateTurnsAboutTheObjectsOwnAxesInLocalOrWorldSpace) {
    Engine engine;
    GameObject& parent = engine.CreateObject("Parent");
    // The tilted parent keeps the object's own z axis apart from the world's z axis. A turn about
    // the world axis would fail the axis check below.
    parent.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    for (bool local : {true, false}) {
        GameObject& go = parent.CreateChild("Spinner");
        go.transform().SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
        const glm::quat startWorld = go.transform().rotation();
        Autorotate& spin = go.AddComponent<Autorotate>();
        spin.rotationSpeed = {0, 0, 60};
        spin.localSpace = local;
        engine.RunFrames(60, 1.0 / 60.0);
        // Measured from world rotations, but expressed in the object's own axes. Both modes must
        // give the same 60 degrees about its own z after one second.
        const glm::quat turn = glm::inverse(startWorld) * go.transform().rotation();
        EXPECT_NEAR(glm::degrees(glm::angle(turn)), 60.0f, 0.2f) << (local ? "local" : "world");
        EXPECT_NEAR(std::abs(glm::dot(glm::axis(turn), glm::vec3(0, 0, 1))), 1.0f, 1e-4f);
        engine.DestroyImmediate(go);
    }
}

// The developer keys, with a box to open and close and a game to complete.
class DevKeysTest : public ::testing::Test {
protected:
    // Input is static, so it is cleared before the script is attached, and again in the teardown.
    void SetUp() override {
        Input::Reset();
        Input::SetSource(script);
        game = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        GameObject& go = engine.CreateObject("VideoMoments");
        keys = &go.AddComponent<VideoMomentsControl>();
        keys->Perfect_FB = &go.CreateChild("Perfect").AddComponent<FeedbackPlayer>();
        keys->X_FB = &go.CreateChild("X").AddComponent<FeedbackPlayer>();
        keys->Fail_FB = &go.CreateChild("Fail").AddComponent<FeedbackPlayer>();
        keys->FailText_FB = &go.CreateChild("FailText").AddComponent<FeedbackPlayer>();
        engine.RunFrames(1);
    }
    void TearDown() override {
        // The option is static as well and would stay on for later tests.
        Application::SetDevKeys(false);
        Input::Reset();
    }
    // Presses all the names in the same frame. They are scripted for frameCount() + 1, the frame
    // that RunFrames then runs, so scripting has to come first.
    void Keys(std::initializer_list<const char*> names) {
        for (const char* k : names) script->Key(engine.frameCount() + 1, k);
        engine.RunFrames(1);
    }
    // One sum over all four players, so a single zero proves that none of them played.
    int Plays() const {
        return keys->Perfect_FB->playCount() + keys->X_FB->playCount() + keys->Fail_FB->playCount() + keys->FailText_FB->playCount();
    }

    Engine engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    GameManager* game = nullptr;
    VideoMomentsControl* keys = nullptr;
};

TEST_F(DevKeysTest, WithoutTheOptionNoKeyDoesAnything) {
    LunchBox& box = engine.CreateObject("Box").AddComponent<LunchBox>();
    engine.RunFrames(2);
    Keys({"p", "x", "f", "w", "o", "c"});
    // Two seconds, longer than the one second the fail effects wait, so a delayed play would also
    // be caught.
    engine.RunFrames(120);
    EXPECT_EQ(Plays(), 0);
    EXPECT_EQ(box.State, LunchBoxState::StartClosed);
    EXPECT_NE(game->State, GameState::DayCompleted);
}

TEST_F(DevKeysTest, WithTheOptionEveryKeyActsAndOWithoutABoxDoesNothing) {
    Application::SetDevKeys(true);
    // There is no box yet, so the o key is pressed with nothing to open and must simply be
    // ignored.
    Keys({"p", "x", "f", "o"});
    EXPECT_EQ(keys->Perfect_FB->playCount(), 1);
    EXPECT_EQ(keys->X_FB->playCount(), 1);
    EXPECT_EQ(keys->Fail_FB->playCount(), 0) << "the fail effects wait a second";
    // One frame more than a second, so that the delayed effects have surely started.
    engine.RunFrames(61);
    EXPECT_EQ(keys->Fail_FB->playCount(), 1);
    EXPECT_EQ(keys->FailText_FB->playCount(), 1);

    LunchBox& box = engine.CreateObject("Box").AddComponent<LunchBox>();
    // Gives the new box its first frames before the key is pressed, and the extra frame after the
    // key lets its state change.
    engine.RunFrames(2);
    Keys({"o"});
    engine.RunFrames(1);
    EXPECT_EQ(box.State, LunchBoxState::Open);
    Keys({"w"});
    // Completing the day takes effect over a few frames, so the state is read only after eight of
    // them.
    engine.RunFrames(8);
    EXPECT_EQ(game->State, GameState::DayCompleted);
}

}  // namespace
