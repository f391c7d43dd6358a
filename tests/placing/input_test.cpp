// The player's input events: which of them a frame raises, in which order, and the changed-value
// filter of the joystick and drag values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "placing/player_input.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/screen.h"

namespace {

// Listens to every input event and writes what it heard, one word per raise.
struct Recorder {
    std::vector<std::string> heard;
    std::vector<float> joystickH, joystickV, drag;

    void Hold() { heard.push_back("hold"); }
    void Tap() { heard.push_back("tap"); }
    void Release() { heard.push_back("release"); }
    void Fixed() { heard.push_back("fixed"); }
    void Late() { heard.push_back("late"); }
    void Joystick(float h, float v) {
        heard.push_back("joystick");
        joystickH.push_back(h);
        joystickV.push_back(v);
    }
    void Drag(float x) {
        heard.push_back("drag");
        drag.push_back(x);
    }

    void Clear() {
        heard.clear();
        joystickH.clear();
        joystickV.clear();
        drag.clear();
    }

    Recorder() {
        listening.push_back(PlayerInput::s_OnUserTapandHoldingInp_event.Listen<&Recorder::Hold>(this));
        listening.push_back(PlayerInput::s_OnUserTapInp_event.Listen<&Recorder::Tap>(this));
        listening.push_back(PlayerInput::s_OnUserReleasedInp_event.Listen<&Recorder::Release>(this));
        listening.push_back(PlayerInput::s_OnUserTapandHoldingInp_FixedUpdate_event.Listen<&Recorder::Fixed>(this));
        listening.push_back(PlayerInput::s_OnUserTapandHoldingInp_LateUpdate_event.Listen<&Recorder::Late>(this));
        listening.push_back(PlayerInput::s_JoystickInp_event.Listen<&Recorder::Joystick>(this));
        listening.push_back(PlayerInput::s_OnMouseXDrag_event.Listen<&Recorder::Drag>(this));
    }
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

// Upper half of the screen: outside the joystick's default area, so presses leave it alone.
constexpr glm::vec2 kAbove{540.0f, 2000.0f};

class PlayerInputTest : public ::testing::Test {
protected:
    // One physics step per frame, so the fixed-step event shows once per held frame.
    static constexpr double kStep = 0.02;

    void SetUp() override {
        Screen::ResetToDefault();
        Input::Reset();
        Input::SetSource(script);
        GameObject& go = engine.CreateObject("Input");
        joystick = &go.AddComponent<Joystick>();
        input = &go.AddComponent<PlayerInput>();
        input->m_Joystick = joystick;
        gameManager = GameManager::Instance();
    }
    void TearDown() override { Input::Reset(); }

    // Runs the next frame and returns what it raised.
    std::vector<std::string> NextFrame() {
        recorder.heard.clear();
        engine.Frame(kStep);
        return recorder.heard;
    }
    int64_t next() const { return engine.frameCount() + 1; }

    Engine engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    Joystick* joystick = nullptr;
    PlayerInput* input = nullptr;
    GameManager* gameManager = nullptr;
    Recorder recorder;
};

using Words = std::vector<std::string>;

TEST_F(PlayerInputTest, PointerEventsOfAFrame) {
    struct Case {
        const char* name;
        bool adPlaying;
        // Pointer actions relative to the first recorded frame: press at 0, release at `releaseAt`.
        int releaseAt;
        std::vector<Words> frames;
    };
    const Words idle{"joystick", "drag"};
    const Case cases[] = {
        {"press, hold, release",
         false,
         2,
         {{"fixed", "hold", "tap", "joystick", "drag", "late"},
          {"fixed", "hold", "joystick", "drag", "late"},
          {"release", "joystick", "drag"},
          idle}},
        {"down and up in one frame is a tap only", false, 0, {{"fixed", "hold", "tap", "joystick", "drag", "late"}, idle}},
        {"an interstitial silences the pointer, not the sticks", true, 1, {idle, idle, idle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameManager->ChangeInterAdState(c.adPlaying ? InterAdState::InterAdStarted : InterAdState::none);
        const int64_t first = next();
        script->Press(first, kAbove);
        script->Release(first + c.releaseAt);
        for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(NextFrame(), c.frames[i]) << "frame " << i;
    }
}

TEST_F(PlayerInputTest, ChangedValueFilter) {
    // Still joystick, still pointer: a vertical value shows once, a horizontal one every frame
    // as the drag value (the mouse step stores 0 in between), and never on the joystick event.
    joystick->SetValue(0.5f, 0.0f);
    for (int i = 0; i < 3; ++i) NextFrame();
    EXPECT_EQ(recorder.drag, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(recorder.joystickH, (std::vector<float>{0.0f, 0.0f, 0.0f}));

    joystick->SetValue(0.0f, 0.8f);
    recorder.Clear();
    for (int i = 0; i < 3; ++i) NextFrame();
    // The joystick event carries the previous frame's vertical value.
    EXPECT_EQ(recorder.joystickV, (std::vector<float>{0.0f, 0.8f, 0.0f}));

    // Joystick at rest, pointer moving the same amount every frame: the movement shows on the
    // joystick event (a frame late), the drag value stays 0.
    joystick->SetValue(0.0f, 0.0f);
    const float perFrame = 27.5f;  // pixels: 1.0 "Mouse X" at 440 dpi
    const int64_t first = next();
    script->Press(first, kAbove);
    for (int i = 1; i <= 4; ++i) script->Move(first + i, kAbove + glm::vec2(perFrame * i, 0.0f));
    NextFrame();  // the press jumps the pointer from wherever it was
    recorder.Clear();
    for (int i = 0; i < 4; ++i) NextFrame();
    EXPECT_EQ(recorder.drag, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_EQ(recorder.joystickH.size(), 4u);
    // The same movement repeated passes the filter because the joystick step puts 0 in between.
    for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(recorder.joystickH[i], 1.0f) << "frame " << i;
}

TEST_F(PlayerInputTest, WithoutAJoystickNoDragIsRaised) {
    input->m_Joystick = nullptr;
    EXPECT_EQ(NextFrame(), (Words{"joystick"}));
}

}  // namespace
