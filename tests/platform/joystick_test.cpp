// The on-screen joystick, driven by scripted pointer input through the real frame loop.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/screen.h"

namespace {

constexpr double kFrame = kHeadlessFrameTime;

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Set(1080, 2340, 440);
        Input::Reset();
        Input::SetSource(script);
    }
    // Input and Screen are global state, so both are put back for whichever test runs next in this
    // process.
    void TearDown() override {
        Input::Reset();
        Screen::ResetToDefault();
    }
    // The radius is in the same units as the scripted pointer positions: with 150, a drag of 75 to
    // the right reads as 0.5.
    Joystick& MakeStick() {
        Joystick& s = engine.CreateObject("Joystick").AddComponent<Joystick>();
        s.radius = 150.0f;
        return s;
    }
    void Frame() { engine.Frame(kFrame); }
    // The number of the frame that the next Frame() call will run. Scripted events are placed
    // relative to it, so it has to be read again after frames have passed.
    int64_t Next() const { return engine.frameCount() + 1; }

    Engine engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

// One press and one drag. Both points are absolute positions, not offsets; expected is the
// deflection after the drag, and zero also means that the stick must not take the press.
struct DragCase {
    const char* name;
    JoystickMode mode;
    glm::vec2 press;
    glm::vec2 drag;
    glm::vec2 expected;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class JoystickDrag : public JoystickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDrag, DeflectionIsTheOffsetOverTheRadiusWithinTheUnitCircle) {
    Joystick& stick = MakeStick();
    stick.mode = GetParam().mode;
    stick.center = {540.0f, 400.0f};
    // No frame runs between these two calls, so Next() gives the same number in both: the press
    // lands in the first Frame() and the move in the second.
    script->Press(Next(), GetParam().press);
    script->Move(Next() + 1, GetParam().drag);
    Frame();
    Frame();
    EXPECT_NEAR(stick.Horizontal(), GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), GetParam().expected.y, 1e-4f);
    EXPECT_EQ(stick.IsPressed(), GetParam().expected != glm::vec2(0.0f));

    script->Release(Next());
    Frame();
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_EQ(stick.Vertical(), 0.0f);
    EXPECT_FALSE(stick.IsPressed());
}

// One over the square root of two. The diagonal case drags by (-300, -300), which is (-2, -2) in
// radii; cut back to length 1 that leaves -0.7071 on each axis.
constexpr float kDiagonal = 0.70710678f;

// The screen is 2340 high, so its lower half ends at 1170: a press at 1100 is taken, one at 1300
// is not. For the fixed pad at (540, 400), a drag to (600, 475) is (60, 75) / 150 = (0.4, 0.5),
// and a press at (540, 600) is 200 away, past the radius of 150.
INSTANTIATE_TEST_SUITE_P(Joystick, JoystickDrag,
                         ::testing::Values(
                             // Floating: the pad centres on the press, anywhere in the lower half of the screen.
                             DragCase{"FloatingPartway", JoystickMode::Floating, {300, 600}, {375, 630}, {0.5f, 0.2f}},
                             DragCase{"FloatingPastTheRim", JoystickMode::Floating, {300, 600}, {600, 600}, {1.0f, 0.0f}},
                             DragCase{"FloatingDiagonalPastTheRim", JoystickMode::Floating, {300, 600}, {0, 300}, {-kDiagonal, -kDiagonal}},
                             DragCase{"FloatingDragLeavesTheArea", JoystickMode::Floating, {300, 1100}, {300, 1400}, {0.0f, 1.0f}},
                             DragCase{"FloatingPressAboveTheArea", JoystickMode::Floating, {300, 1300}, {400, 1300}, {0.0f, 0.0f}},
                             // Fixed: the pad stays at its centre; a press must start on it.
                             DragCase{"FixedOffCentrePress", JoystickMode::Fixed, {600, 400}, {600, 475}, {0.4f, 0.5f}},
                             DragCase{"FixedPressOffThePad", JoystickMode::Fixed, {540, 600}, {540, 400}, {0.0f, 0.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the joystick in its own frame update, which runs before the joystick's.
class Reader : public Component {
    TIFFIN_COMPONENT(Reader)
    Joystick* stick = nullptr;
    std::vector<float> seen;

protected:
    void OnFrame() override { seen.push_back(stick->Horizontal()); }
};

TEST_F(JoystickTest, ReadersSeeThisFramesPointerWhateverTheUpdateOrder) {
    // Created before the stick, so its OnFrame comes first in each frame.
    Reader& reader = engine.CreateObject("Reader").AddComponent<Reader>();
    reader.stick = &MakeStick();
    script->Press(Next(), {300, 600});
    script->Move(Next() + 1, {450, 600});
    script->Release(Next() + 2);
    engine.RunFrames(3, kFrame);
    // Frame one centres the pad on the press, which gives 0; frame two is 150 / 150 = 1; frame
    // three sees the release. A value lagging one frame behind would give 0, 0, 1.
    EXPECT_EQ(reader.seen, (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST_F(JoystickTest, ValueSetDirectlyHoldsUntilAPressTakesOver) {
    Joystick& stick = MakeStick();
    // The vector (3, 4) has length 5 and is brought back to the unit circle as (0.6, 0.8).
    stick.SetValue(3.0f, 4.0f);
    Frame();
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-6f);
    EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-6f);

    script->Press(Next(), {300, 1800});  // outside the area: not the joystick's press
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-6f);

    script->Release(Next());
    script->Press(Next() + 1, {300, 600});
    Frame();
    Frame();
    // The new press sits on the centre of its floating pad, so it replaces the set value with zero
    // while still counting as pressed.
    EXPECT_EQ(stick.Direction(), glm::vec2(0.0f));
    EXPECT_TRUE(stick.IsPressed());
}

TEST_F(JoystickTest, DeactivationDropsTheHeldPress) {
    Joystick& stick = MakeStick();
    script->Press(Next(), {300, 600});
    script->Move(Next() + 1, {450, 600});
    Frame();
    Frame();
    ASSERT_EQ(stick.Horizontal(), 1.0f);
    stick.gameObject().SetActive(false);
    // Read with no frame in between: switching the object off clears the value by itself.
    EXPECT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_FALSE(stick.IsPressed());
    // Back on while the finger is still down: the press began while it was off, so it is not taken.
    stick.gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(stick.Horizontal(), 0.0f);
}

}  // namespace
