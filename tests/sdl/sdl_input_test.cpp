// The window's mouse, touches and keys, as the game reads them through Input.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/input.h"
#include "platform/sdl/sdl_input.h"

namespace {

// A high-density window: 270 x 585 points, 540 x 1170 pixels.
constexpr glm::ivec2 kWindow{270, 585};
// Twice the window on both axes, so a point converts by doubling: window (100, 50) counted from
// the top becomes pixel (200, 1170 - 2 * 50) = (200, 1070) counted from the bottom.
constexpr glm::ivec2 kDrawable{540, 1170};

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives touch positions as fractions of the window, from 0 to 1 with y downwards, not in
// points as for the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // Input is shared by the whole program, so each test installs its own source and the
    // destructor takes it out again. The member initialiser has already made the source when this
    // body runs.
    SdlInputTest() { Input::SetSource(source); }
    ~SdlInputTest() override { Input::Reset(); }
    // Feeds the events that arrived before a frame, then polls that frame.
    const InputState& Frame(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) source->Handle(e, kWindow, kDrawable);
        // The number rises before the poll, so the first frame is 1 and no two polls of a test
        // share a number.
        Input::Poll(++frame);
        return Input::State();
    }
    std::shared_ptr<SdlInput> source = std::make_shared<SdlInput>();
    int64_t frame = 0;
};

TEST_F(SdlInputTest, AClickBetweenTwoFramesIsHeldForOneFrameAndReleasedInTheNext) {
    // A quick click (as xdotool gives, or a fast tap) must reach the game as a press and a release.
    const InputState& s = Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), MouseButton(SDL_MOUSEBUTTONUP, 100, 50), Key(SDLK_m)});
    EXPECT_TRUE(s.pointerDown);
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FALSE(s.pointerUp);
    EXPECT_EQ(s.pointerPosition, glm::vec2(200.0f, 1070.0f)) << "pixels from the bottom left";
    // No new events arrive here: the release and the key were fed before the first poll and held
    // back, because a press and its release may not fall in the same frame.
    const InputState& after = Frame({});
    EXPECT_TRUE(after.pointerUp);
    EXPECT_FALSE(after.pointerDown);
    EXPECT_EQ(after.keysDown, (std::vector<std::string>{"m"})) << "what came after the release waits with it";
    EXPECT_FALSE(Frame({}).pointerHeld);
}

TEST_F(SdlInputTest, ADragHoldsAndMovesUntilTheRelease) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 500)});
    const InputState& s = Frame({Motion(60, 500)});
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FALSE(s.pointerDown);
    // 50 points to the right are 100 pixels at this density; y did not change.
    EXPECT_EQ(s.pointerDelta, glm::vec2(100.0f, 0.0f));
    EXPECT_GT(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(Frame({MouseButton(SDL_MOUSEBUTTONUP, 60, 500)}).pointerUp);
    // The right button is not the pointer.
    EXPECT_FALSE(Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 60, 500, 0, SDL_BUTTON_RIGHT)}).pointerDown);
}

TEST_F(SdlInputTest, TheFirstTouchIsThePointerAndLaterFingersAreIgnored) {
    // SDL's imitation mouse events of a touch must not press a second time.
    const InputState& down = Frame({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f), MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(down.pointerDown);
    // 0.25 * 540 = 135 across, and (1 - 0.75) * 1170 = 292.5 up from the bottom.
    EXPECT_EQ(down.pointerPosition, glm::vec2(135.0f, 292.5f));

    // Another finger taps within one frame. Neither its press nor its release may touch the
    // pointer, which stays with finger 7.
    const InputState& second = Frame({Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f), Finger(SDL_FINGERUP, 8, 0.9f, 0.1f)});
    EXPECT_TRUE(second.pointerHeld);
    EXPECT_FALSE(second.pointerUp);
    EXPECT_EQ(second.pointerPosition, glm::vec2(135.0f, 292.5f));

    // The move and the lift come in one frame, so the release must already report the new place,
    // the middle of the drawable.
    const InputState& up = Frame({Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)});
    EXPECT_TRUE(up.pointerUp);
    EXPECT_EQ(up.pointerPosition, glm::vec2(270.0f, 585.0f));
}

TEST_F(SdlInputTest, KeysArriveOnceByTheirLowerCaseNames) {
    // The third event is the keyboard's auto-repeat of w and must add no second entry.
    const InputState& s = Frame({Key(SDLK_w), Key(SDLK_SPACE), Key(SDLK_w, true)});
    EXPECT_EQ(s.keysDown, (std::vector<std::string>{"w", "space"}));
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Frame({}).keysDown.empty());
}

TEST_F(SdlInputTest, LosingFocusReleasesAHeldPointer) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    // Called directly, with no mouse event, so the release has to come from the source itself at
    // the next poll. It lasts one frame.
    source->ReleaseAll();
    EXPECT_TRUE(Frame({}).pointerUp);
    EXPECT_FALSE(Frame({}).pointerHeld);
}

}  // namespace
