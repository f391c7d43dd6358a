// Feedback players: plays are counted and traced, pitches come from the seeded generator, and
// the window's queue receives the played steps with their parameters.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/feedback/feedback_queue.h"
#include "platform/trace.h"
#include "platform/ui/button.h"

namespace {

// A new Engine is built on each call, so its generator starts over from the seed and the returned
// pitches depend on the seed alone. Dereferencing lastPitch() relies on the sound step pushed
// here, because a player without one has no last pitch.
std::vector<float> PitchesForSeed(uint32_t seed, int plays) {
    Engine engine(EngineConfig{.seed = seed});
    FeedbackPlayer& fb = engine.CreateObject("Spawn_FB").AddComponent<FeedbackPlayer>();
    fb.sounds.push_back({.clip = "pop", .minPitch = 0.5f, .maxPitch = 3.0f});
    std::vector<float> out;
    for (int i = 0; i < plays; ++i) {
        fb.PlayFeedbacks();
        out.push_back(*fb.lastPitch());
    }
    return out;
}

TEST(FeedbackPlayer, PitchLiesInRangeAndIsTheSameForTheSameSeed) {
    const std::vector<float> a = PitchesForSeed(7, 50);
    for (float p : a) {
        EXPECT_GE(p, 0.5f);
        EXPECT_LE(p, 3.0f);
    }
    // Floats are compared exactly because the same draws must give the same bits. The check
    // against seed 8 catches a pitch that ignores the seed, which the range checks above would let
    // through.
    EXPECT_EQ(a, PitchesForSeed(7, 50));
    EXPECT_NE(a, PitchesForSeed(8, 50));
}

TEST(FeedbackPlayer, EqualMinAndMaxPlaysExactlyThatPitchAndDrawsNothing) {
    Engine engine(EngineConfig{.seed = 3});
    FeedbackPlayer& fb = engine.CreateObject("Spawn_FB").AddComponent<FeedbackPlayer>();
    fb.sounds.push_back({.clip = "pop"});
    // The food placer retunes the step between plays.
    fb.SoundStep()->minPitch = fb.SoundStep()->maxPitch = 0.625f;
    fb.PlayFeedbacks();
    // lastPitch() is an optional, and an empty one never equals a number, so this also fails if no
    // pitch was recorded. 0.625 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(fb.lastPitch(), 0.625f);

    // The game's random sequence is untouched, so adding a fixed-pitch sound to a scene does
    // not change what the rest of the game draws.
    Random fresh(3);
    // Both generators start from seed 3. Had the play drawn a number, the engine's generator would
    // be a draw ahead, and with a million possible results a match by chance is very unlikely.
    EXPECT_EQ(engine.random().Range(0, 1'000'000), fresh.Range(0, 1'000'000));
}

TEST(FeedbackPlayer, CountsAndTracesEveryPlayOfAnActivePlayerOnly) {
    Engine engine;
    GameObject& box = engine.CreateObject("Box");
    FeedbackPlayer& opened = box.CreateChild("Opened_FB").AddComponent<FeedbackPlayer>();
    FeedbackPlayer& closed = box.CreateChild("Closed_FB").AddComponent<FeedbackPlayer>();
    std::string trace;
    // The trace is captured through a pointer to a local string, so the capture has to be set back
    // to nullptr before the string goes out of scope.
    Trace::CaptureToString(&trace);
    // The total is static and outlives a single test, so without this reset plays from earlier
    // tests would be added to the 3 expected below.
    FeedbackPlayer::ResetTotalPlays();

    opened.PlayFeedbacks();
    opened.PlayFeedbacks();
    closed.PlayFeedbacks();
    closed.gameObject().SetActive(false);
    closed.PlayFeedbacks();  // hidden: plays nothing
    opened.SetEnabled(false);
    opened.PlayFeedbacks();  // switched off: plays nothing
    Trace::CaptureToString(nullptr);

    // Five calls were made and three count: two on opened, and one on closed before it was hidden.
    EXPECT_EQ(opened.playCount(), 2);
    EXPECT_EQ(closed.playCount(), 1);
    EXPECT_EQ(FeedbackPlayer::TotalPlays(), 3);
    EXPECT_FALSE(opened.lastPitch().has_value());  // no sound step

    std::vector<std::string> played;
    size_t start = 0;
    // The trace holds one JSON object per line. Text after the last newline is not parsed, and
    // start moves to end + 1 to step over the newline itself.
    for (size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
        const auto line = nlohmann::json::parse(trace.substr(start, end - start));
        if (line["kind"] == "event" && line["name"] == "Feedback.Played") played.push_back(line["args"][0]);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Box/Opened_FB", "Box/Opened_FB", "Box/Closed_FB"}));
}

// The queue is a single object shared by the whole process, so each test switches it on for itself
// and off again afterwards. Otherwise plays from later tests would pile up in it.
class FeedbackQueueTest : public ::testing::Test {
protected:
    void SetUp() override { FeedbackQueue::Get().SetEnabled(true); }
    void TearDown() override { FeedbackQueue::Get().SetEnabled(false); }
    Engine engine;
};

TEST_F(FeedbackQueueTest, QueuesEveryStepWithItsParametersAndStartTime) {
    GameObject& item = engine.CreateObject("Apple");
    item.transform().SetLocalPosition({1, 2, 3});
    GameObject& model = item.CreateChild("Model");
    FeedbackPlayer& fb = item.AddComponent<FeedbackPlayer>();
    fb.sounds.push_back({.clip = "pop", .volume = 0.8f, .minPitch = 1.5f, .maxPitch = 1.5f});
    fb.scalePunches.push_back({.target = &model, .amount = 0.3f, .duration = 0.2f, .delay = 0.1f});
    fb.scalePunches.push_back({});  // no target: punches the player's own object
    // With no object given in at, the burst is expected at the player's own position, (1, 2, 3).
    fb.particles.push_back({.at = nullptr, .count = 8, .color = {1, 0, 0, 1}, .speed = 3.0f});
    fb.shakes.push_back({.amplitude = 0.05f});
    fb.haptics.push_back({.strength = 0.7f});
    // A few frames move the engine clock on, so that a start time wrongly left at zero would show.
    engine.RunFrames(6);

    fb.PlayFeedbacks();
    const double now = engine.time();
    const std::vector<PlayedFeedback> q = FeedbackQueue::Get().Drain();
    // One sound, two punches, one burst, one shake and one haptic make 6. This is an ASSERT
    // because the lines below index up to q[5].
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(FeedbackQueue::Get().size(), 0u);
    for (const PlayedFeedback& e : q) {
        EXPECT_EQ(e.player.Get(), &fb);
        EXPECT_EQ(e.playerPath, "Apple");
    }

    // std::get throws if the entry holds another kind of step, so these indexes also fix the
    // order: sounds, scale punches, particles, shakes, haptics.
    const auto& sound = std::get<PlayedSound>(q[0].step);
    EXPECT_EQ(sound.clip, "pop");
    EXPECT_EQ(sound.volume, 0.8f);
    EXPECT_EQ(sound.pitch, 1.5f);
    EXPECT_EQ(sound.position, glm::vec3(1, 2, 3));
    EXPECT_DOUBLE_EQ(q[0].startTime, now);

    const auto& punch = std::get<PlayedScalePunch>(q[1].step);
    EXPECT_EQ(punch.target.Get(), &model);
    EXPECT_EQ(punch.amount, 0.3f);
    // The step's delay is added to the time of the play. The delay is the float 0.1f, which is not
    // quite the double 0.1, hence the tolerance.
    EXPECT_NEAR(q[1].startTime, now + 0.1, 1e-6);
    EXPECT_EQ(std::get<PlayedScalePunch>(q[2].step).target.Get(), &item);

    const auto& burst = std::get<PlayedParticles>(q[3].step);
    EXPECT_EQ(burst.count, 8);
    EXPECT_EQ(burst.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(std::get<PlayedShake>(q[4].step).amplitude, 0.05f);
    EXPECT_EQ(std::get<PlayedHaptic>(q[5].step).strength, 0.7f);

    fb.StopFeedbacks();
    const auto stopped = FeedbackQueue::Get().Drain();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<StoppedFeedbacks>(stopped[0].step));
}

TEST_F(FeedbackQueueTest, SwitchedOffQueueKeepsNothing) {
    FeedbackPlayer& fb = engine.CreateObject("X_FB").AddComponent<FeedbackPlayer>();
    fb.sounds.push_back({.clip = "x"});
    // This undoes what SetUp switched on. The plays must still be counted, since playCount() does
    // not depend on the queue.
    FeedbackQueue::Get().SetEnabled(false);
    for (int i = 0; i < 100; ++i) fb.PlayFeedbacks();
    EXPECT_EQ(FeedbackQueue::Get().size(), 0u);
    EXPECT_EQ(fb.playCount(), 100);
}

// The arguments are elapsed time, duration and amount. With an amount of 0.2 the scale may reach
// 1.2 but not pass it, and it must be exactly 1 once the elapsed time reaches the duration, or
// when the duration is zero, so that no object is left slightly resized.
TEST(PunchScale, SwingsAroundOneAndSettlesExactly) {
    float peak = 1.0f;
    for (float t = 0.0f; t < 0.5f; t += 0.01f) peak = std::max(peak, PunchScale(t, 0.5f, 0.2f));
    EXPECT_GT(peak, 1.1f);
    EXPECT_LE(peak, 1.2f);
    EXPECT_EQ(PunchScale(0.5f, 0.5f, 0.2f), 1.0f);
    EXPECT_EQ(PunchScale(0.1f, 0.0f, 0.2f), 1.0f);
}

TEST_F(FeedbackQueueTest, AButtonSoundsItsClickAndAButtonThatCannotBePressedIsSilent) {
    GameObject& plain = engine.CreateObject("Plain");
    Button& click = plain.AddComponent<Button>();
    GameObject& undo = engine.CreateObject("Undo");
    Button& own = undo.AddComponent<Button>();
    own.clickSound = "undo_click";
    GameObject& quiet = engine.CreateObject("Quiet");
    Button& none = quiet.AddComponent<Button>();
    none.clickSound = "";
    engine.RunFrames(1);

    const struct {
        Button* button;
        bool interactable;
        const char* heard;  // nullptr: nothing queued
    } cases[] = {{&click, true, "button"}, {&own, true, "undo_click"}, {&none, true, nullptr}, {&click, false, nullptr}};
    for (const auto& c : cases) {
        c.button->interactable = c.interactable;
        c.button->Click();
        // Draining after each click keeps one case's sound out of the next. The first button
        // appears twice, the second time not interactable, so its silence comes from the flag and
        // not from its setup.
        const std::vector<PlayedFeedback> q = FeedbackQueue::Get().Drain();
        if (!c.heard) {
            EXPECT_TRUE(q.empty()) << c.button->gameObject().name;
            continue;
        }
        ASSERT_EQ(q.size(), 1u) << c.button->gameObject().name;
        EXPECT_EQ(std::get<PlayedSound>(q[0].step).clip, c.heard);
        EXPECT_EQ(q[0].playerPath, c.button->gameObject().name);
        EXPECT_DOUBLE_EQ(q[0].startTime, engine.time());
    }
}

}  // namespace
