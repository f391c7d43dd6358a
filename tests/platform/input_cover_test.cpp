// A cover over the game (an interstitial) takes the presses that start while it shows, for every
// input source: the game sees none of their down, hold or up.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input.h"

namespace {

class InputCoverTest : public ::testing::Test {
protected:
    // The callback set in SetUp captures this, while the cover itself is held by Input and
    // outlives the test, so it is taken down here before the fixture's members go.
    ~InputCoverTest() override {
        Input::SetCover(nullptr);
        Input::Reset();
    }
    void SetUp() override {
        Input::SetSource(script);
        // Records every point it is asked about and answers with the flag as it stands at that
        // moment, so a test moves the cover in or out by setting covered between frames.
        Input::SetCover([this](glm::vec2 at) {
            asked.push_back(at);
            return covered;
        });
    }
    const InputState& Frame() {
        Input::Poll(frame);
        return Input::State();
    }
    bool SeesPointer(const InputState& s) { return s.pointerDown || s.pointerHeld || s.pointerUp; }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    int64_t frame = 0;
    bool covered = false;
    std::vector<glm::vec2> asked;
};

TEST_F(InputCoverTest, APressThatStartsUnderTheCoverNeverReachesTheGame) {
    covered = true;
    script->Press(0, {10, 20});
    script->Release(3);
    // Counts with the fixture's own frame member, not a local, because Frame() polls that number.
    for (frame = 0; frame <= 3; ++frame) {
        const InputState& s = Frame();
        EXPECT_FALSE(SeesPointer(s)) << "frame " << frame;
        if (frame == 1) covered = false;  // the cover goes while the press is still held: still its own
    }
    EXPECT_EQ(asked, std::vector<glm::vec2>{glm::vec2(10, 20)}) << "asked once, where the press went down";
    script->Tap(4, {30, 40});
    frame = 4;
    EXPECT_TRUE(Frame().pointerDown) << "the next press, with nothing on screen, is the game's";
}

TEST_F(InputCoverTest, APressHeldFromBeforeTheCoverEndsNormally) {
    script->Press(0, {10, 20});
    script->Release(2);
    EXPECT_TRUE(Frame().pointerDown);
    covered = true;
    frame = 1;
    EXPECT_TRUE(Frame().pointerHeld);
    frame = 2;
    EXPECT_TRUE(Frame().pointerUp);
    // The cover is consulted only when a press goes down. Frames 1 and 2 ask nothing although
    // covered is true by then, so the held press runs on to its up.
    EXPECT_EQ(asked.size(), 1u) << "only the press that started before was asked about";
}

TEST_F(InputCoverTest, ATapWithinOneFrameIsTakenWholeAndKeysStillArrive) {
    covered = true;
    // A length of 0 puts down and up in the same frame, so the cover has to swallow both at once.
    script->Tap(0, {10, 20}, 0);
    script->Key(0, "w");
    const InputState& s = Frame();
    EXPECT_FALSE(SeesPointer(s));
    EXPECT_EQ(s.keysDown, std::vector<std::string>{"w"});
    covered = false;
    script->Tap(1, {10, 20});
    frame = 1;
    EXPECT_TRUE(Frame().pointerDown);
}

}  // namespace
