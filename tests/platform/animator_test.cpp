// The animator driven through the frame loop with controllers made in code: clip events, parameters
// and transitions, Play, and the poses its tracks give.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/operations.h"
#include "publisher/log_capture.h"

namespace {

// Clip times in the tests are mostly multiples of this step, so frame n ends at n * 0.1 s of play
// at speed 1: an event at 0.5 s lands in frame 5.
constexpr double kStep = 0.1;  // a tenth of a second per frame keeps the clip times readable

// Records the clip events it receives as "name@frame".
class Receiver : public Component {
    TIFFIN_COMPONENT(Receiver)
    std::vector<std::string> calls;
    // Runs inside the event, after the call is recorded, so a test can call back into the animator
    // while it is still firing events.
    std::function<void(const std::string&)> onCall;

    void VisitOperations(OperationVisitor& v) override {
        // Only these three names are offered as operations; a clip event with another name finds
        // no taker here. `name` is captured by value because the loop variable changes, and the
        // literals it points to outlive the component.
        for (const char* name : {"A", "B", "C"})
            v.Operation(name, [this, name] {
                calls.push_back(std::string(name) + "@" + std::to_string(Engine::Get().frameCount()));
                if (onCall) onCall(name);
            });
    }
};

// The clip has no tracks, so it poses nothing until a test adds some. Callers replace the name,
// because states find their clip by it.
AnimationClip EventClip(float duration, bool loop, std::vector<AnimationEvent> events) {
    AnimationClip c;
    c.name = "Clip";
    c.duration = duration;
    c.loop = loop;
    c.events = std::move(events);
    return c;
}

// One state "Main" playing `clip`, plus an empty state "Other".
std::shared_ptr<AnimatorController> OneClip(AnimationClip clip) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "test";
    // The states below pair a state name with a clip name, so the clip must be called "Main"
    // whatever the caller named it. `clip` is a copy, which leaves the caller's own clip
    // unchanged.
    clip.name = "Main";
    c->clips = {clip, EventClip(1.0f, false, {})};
    c->clips[1].name = "Empty";
    c->states = {{"Main", "Main"}, {"Other", "Empty"}};
    c->defaultState = "Main";
    return c;
}

// Member order matters: `root` is created from `engine` and `receiver` from `root`, so the engine
// must be declared first. Every test gets a new fixture, which is why the expected frame numbers
// start at 1.
class AnimatorTest : public ::testing::Test {
protected:
    // Puts the animator on the object that holds `receiver`, since clip events go to components of
    // the animator's own object. No frame has run on return, so events at time 0 are still to
    // come.
    Animator& Make(std::shared_ptr<const AnimatorController> controller) {
        Animator& a = root.AddComponent<Animator>();
        a.SetController(std::move(controller));
        return a;
    }
    void Frames(int n) { engine.RunFrames(n, kStep); }

    Engine engine;
    GameObject& root = engine.CreateObject("Box");
    Receiver& receiver = root.AddComponent<Receiver>();
};

TEST_F(AnimatorTest, ClipEventsFireOnceWhenTheClipPassesTheirTime) {
    // Covers both ends of the clip: the event at 0 fires in the first frame, and the one at
    // exactly the duration fires in frame 10, when the time reaches 1.0.
    Make(OneClip(EventClip(1.0f, false, {{0.0f, "A"}, {0.5f, "B"}, {1.0f, "C"}})));
    Frames(20);  // long past the end: a finished clip fires nothing more
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1", "B@5", "C@10"}));
}

TEST_F(AnimatorTest, AStepThatCrossesSeveralEventsFiresThemInTimeOrder) {
    // The names are out of alphabetical order on purpose: B, A, C can only come out in that
    // sequence if the events are ordered by time.
    Animator& a = Make(OneClip(EventClip(1.0f, false, {{0.12f, "B"}, {0.15f, "A"}, {0.18f, "C"}, {0.5f, "A"}})));
    Frames(1);
    EXPECT_TRUE(receiver.calls.empty());
    Frames(1);  // 0.1 .. 0.2
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"B@2", "A@2", "C@2"}));
    a.speed = 5.0f;  // 0.2 .. 0.7 in one frame
    Frames(1);
    EXPECT_EQ(receiver.calls.back(), "A@3");
    EXPECT_EQ(receiver.calls.size(), 4u);
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventsOnEveryLoop) {
    // The clip length is no multiple of the step, so loops begin in mid-frame. Frame 3 runs 0.2 to
    // 0.3 and crosses 0.25, giving A; that loop's B is due at 0.35, in frame 4.
    Animator& a = Make(OneClip(EventClip(0.25f, true, {{0.0f, "A"}, {0.1f, "B"}})));
    Frames(6);  // 0 .. 0.6: loops start at 0, 0.25, 0.5
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1", "B@1", "A@3", "B@4", "A@5", "B@6"}));
    // Normalized time counts whole loops as well as the part of the current one: 0.6 / 0.25 = 2.4.
    EXPECT_NEAR(a.normalizedTime(), 2.4f, 1e-4);

    receiver.calls.clear();
    // The loops starting at 0.75, 1.0, 1.25 and 1.5 each give an A, and their B follows 0.1 later.
    // The last B is due at 1.6, the very end of the step, and still belongs to it.
    a.speed = 10.0f;  // one frame of 1 s spans four loops: 0.6 .. 1.6
    Frames(1);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@7", "B@7", "A@7", "B@7", "A@7", "B@7", "A@7", "B@7"}));
}

TEST_F(AnimatorTest, AnAnimatorThatIsOffFiresNothingAndKeepsItsPlace) {
    Animator& a = Make(OneClip(EventClip(1.0f, false, {{0.0f, "A"}, {0.3f, "B"}})));
    // Switched off before the first frame, so even the event at time 0 has to wait. It fires in
    // frame 6, the first one after enabling.
    a.SetEnabled(false);
    Frames(5);
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(a.normalizedTime(), 0.0f);

    a.SetEnabled(true);
    Frames(1);
    // Deactivating the object pauses as disabling the component does. The clip stands at 0.1
    // through frames 7 to 11, then reaches 0.3 in frame 13, where B fires.
    root.SetActive(false);
    Frames(5);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@6"}));
    root.SetActive(true);
    Frames(3);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@6", "B@13"}));
}

TEST_F(AnimatorTest, EveryEnabledComponentWithTheOperationReceivesTheEvent) {
    Receiver& second = root.AddComponent<Receiver>();
    Receiver& off = root.AddComponent<Receiver>();
    off.SetEnabled(false);
    GameObject& child = root.CreateChild("Child");
    Receiver& below = child.AddComponent<Receiver>();
    // "Nobody" matches no operation of any receiver. The clip does not loop, so the event passes
    // once and one warning is expected.
    Make(OneClip(EventClip(1.0f, false, {{0.0f, "A"}, {0.05f, "Nobody"}})));
    LogCapture log;
    Frames(3);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"A@1"}));
    EXPECT_TRUE(off.calls.empty());
    EXPECT_TRUE(below.calls.empty());  // only the animator's own object
    EXPECT_EQ(log.Messages(LogType::Warning, "Animator Box: no component has the clip event operation \"Nobody\"").size(), 1u);
}

TEST_F(AnimatorTest, AnEventThatSwitchesStatesCancelsTheRestOfTheOldClip) {
    Animator& a = Make(OneClip(EventClip(1.0f, false, {{0.12f, "A"}, {0.15f, "B"}})));
    // Play is called from within the event itself, during frame 2's step from 0.1 to 0.2. B at
    // 0.15 lies in that same step but belongs to the state just left, so it must be dropped.
    receiver.onCall = [&](const std::string& name) {
        if (name == "A") a.Play("Other");
    };
    Frames(3);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@2"}));
    EXPECT_EQ(a.currentStateName(), "Other");
}

// The lid of a box: Closed -OPEN-> Opening -end-> Opened -CLOSE-> Closing -end-> Closed.
std::shared_ptr<AnimatorController> Lid() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "lid";
    c->parameters = {{"OPEN", ParameterType::Trigger}, {"CLOSE", ParameterType::Trigger}};
    // "Still" serves both resting states, while the two moving clips last three frames each. Swing
    // has events at its very start and end, which shows in which frame the state is entered and in
    // which it finishes.
    c->clips = {EventClip(0.1f, false, {}), EventClip(0.3f, false, {{0.0f, "A"}, {0.3f, "B"}}), EventClip(0.3f, false, {{0.2f, "C"}})};
    c->clips[0].name = "Still";
    c->clips[1].name = "Swing";
    c->clips[2].name = "Shut";
    c->states = {{"Closed", "Still"}, {"Opening", "Swing"}, {"Opened", "Still"}, {"Closing", "Shut"}};
    // A transition gives the state it leaves, the state it enters, its conditions and an optional
    // exit time in clip lengths. With 1.0 and no conditions it waits for the clip to end; with an
    // empty exit time the condition alone decides.
    c->transitions = {{"Closed", "Opening", {{"OPEN"}}, {}},
                      {"Opening", "Opened", {}, 1.0f},
                      {"Opened", "Closing", {{"CLOSE"}}, {}},
                      {"Closing", "Closed", {}, 1.0f}};
    c->defaultState = "Closed";
    return c;
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatTakesThem) {
    Animator& a = Make(Lid());
    Frames(2);
    EXPECT_EQ(a.currentStateName(), "Closed");

    // Both triggers are set before frame 3, but Closed only has a transition for OPEN. That one is
    // used up and CLOSE stays set.
    a.SetTrigger("OPEN");
    a.SetTrigger("CLOSE");  // early: waits, set, until a transition wants it
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Opening");
    EXPECT_FALSE(a.GetBool("OPEN"));
    EXPECT_TRUE(a.GetBool("CLOSE"));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@3"}));  // its start passes in the frame it is entered

    // Transitions are checked before the clip advances. Swing plays 0 to 0.1 in frame 3 and
    // reaches 0.3 in frame 5, firing B, but the state is left only at the check in frame 6.
    Frames(3);  // the swing ends at frame 5; Opened follows at frame 6
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@3", "B@5"}));
    EXPECT_EQ(a.currentStateName(), "Opened");
    Frames(1);  // and the waiting CLOSE takes it on at once
    EXPECT_EQ(a.currentStateName(), "Closing");
    EXPECT_FALSE(a.GetBool("CLOSE"));
    // Closing was entered in frame 7, so Shut passes 0.2 in frame 8 and ends in frame 9. Frame 10
    // then takes the exit to Closed.
    Frames(3);
    EXPECT_EQ(a.currentStateName(), "Closed");
    EXPECT_EQ(receiver.calls.back(), "C@8");

    // A trigger taken back before the next frame leaves no trace; without the reset the lid would
    // start opening again.
    a.SetTrigger("OPEN");
    a.ResetTrigger("OPEN");
    Frames(2);
    EXPECT_EQ(a.currentStateName(), "Closed");
}

// One row of the condition table: `set` changes the parameter after a first frame, and `moves`
// says whether the next frame must leave Main.
struct ConditionCase {
    const char* label;
    AnimatorParameter parameter;
    TransitionCondition condition;
    std::function<void(Animator&)> set;
    bool moves;
};

TEST_F(AnimatorTest, ParameterConditionsDecideTheTransition) {
    // The third value of a parameter is its default, with 1 meaning true for a bool. Greater is
    // strict, so 2 against 2 and 0.5 against 0.5 do not move. In the last row SetFloat must leave
    // the int at 0, so it never equals 1.
    const std::vector<ConditionCase> cases = {
        {"bool true", {"P", ParameterType::Bool}, {"P", ConditionMode::If}, [](Animator& a) { a.SetBool("P", true); }, true},
        {"bool still false", {"P", ParameterType::Bool}, {"P", ConditionMode::If}, [](Animator& a) { a.SetBool("P", false); }, false},
        {"bool false", {"P", ParameterType::Bool, 1.0f}, {"P", ConditionMode::IfNot}, [](Animator& a) { a.SetBool("P", false); }, true},
        {"bool default true", {"P", ParameterType::Bool, 1.0f}, {"P", ConditionMode::IfNot}, [](Animator&) {}, false},
        {"int equals", {"P", ParameterType::Int}, {"P", ConditionMode::Equals, 1}, [](Animator& a) { a.SetInteger("P", 1); }, true},
        {"int differs", {"P", ParameterType::Int}, {"P", ConditionMode::Equals, 1}, [](Animator& a) { a.SetInteger("P", 2); }, false},
        {"int not equal", {"P", ParameterType::Int}, {"P", ConditionMode::NotEqual, 0}, [](Animator& a) { a.SetInteger("P", -3); }, true},
        {"int greater", {"P", ParameterType::Int}, {"P", ConditionMode::Greater, 2}, [](Animator& a) { a.SetInteger("P", 3); }, true},
        {"int not greater", {"P", ParameterType::Int}, {"P", ConditionMode::Greater, 2}, [](Animator& a) { a.SetInteger("P", 2); }, false},
        {"int less", {"P", ParameterType::Int}, {"P", ConditionMode::Less, 2}, [](Animator& a) { a.SetInteger("P", 1); }, true},
        {"float greater",
         {"P", ParameterType::Float},
         {"P", ConditionMode::Greater, 0.5f},
         [](Animator& a) { a.SetFloat("P", 0.51f); },
         true},
        {"float at threshold",
         {"P", ParameterType::Float},
         {"P", ConditionMode::Greater, 0.5f},
         [](Animator& a) { a.SetFloat("P", 0.5f); },
         false},
        {"float less", {"P", ParameterType::Float}, {"P", ConditionMode::Less, 0.5f}, [](Animator& a) { a.SetFloat("P", 0.25f); }, true},
        {"wrong type", {"P", ParameterType::Int}, {"P", ConditionMode::Equals, 1}, [](Animator& a) { a.SetFloat("P", 1.0f); }, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto ctl = OneClip(EventClip(1.0f, false, {}));
        ctl->parameters = {c.parameter};
        ctl->transitions = {{"Main", "Other", {c.condition}, {}}};
        // Every case has its own child, animator and controller, so the shared name "P" does not
        // mix values between them, though animators of earlier cases go on running.
        Animator& a = root.CreateChild(c.label).AddComponent<Animator>();
        a.SetController(ctl);
        // This frame runs on the default value, so a change of state afterwards comes from what
        // `set` does.
        Frames(1);
        c.set(a);
        Frames(1);
        EXPECT_EQ(a.currentStateName(), c.moves ? "Other" : "Main");
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndNeverReenterTheCurrentState) {
    auto ctl = OneClip(EventClip(1.0f, false, {{0.0f, "A"}}));
    ctl->parameters = {{"REACTIONINDEX", ParameterType::Int}};
    // Happy plays the same clip as Main, so entering it fires A again, and the number of A calls
    // shows how often it was entered.
    ctl->states.push_back({"Happy", "Main"});
    // Both transitions have the same condition and the one from Main is listed first, so ending in
    // Happy proves that any-state transitions take precedence over list order.
    ctl->transitions = {{"Main", "Other", {{"REACTIONINDEX", ConditionMode::Equals, 1}}, {}},
                        {AnimatorController::kAnyState, "Happy", {{"REACTIONINDEX", ConditionMode::Equals, 1}}, {}}};
    Animator& a = Make(ctl);
    Frames(1);
    // Unlike a trigger, an int is not consumed and the condition stays true for all five frames.
    // If Happy could re-enter itself, its time would restart every frame and never get to 0.5.
    a.SetInteger("REACTIONINDEX", 1);
    Frames(5);
    EXPECT_EQ(a.currentStateName(), "Happy");
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4);  // entered once, at frame 2, and kept playing
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1", "A@2"}));
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndRestartsFromTheStart) {
    Animator& a = Make(OneClip(EventClip(1.0f, false, {{0.0f, "A"}})));
    Frames(3);
    // No frame runs between Play and the checks: the state and its time must have changed by the
    // time the call returns.
    ASSERT_TRUE(a.Play("Other"));
    EXPECT_EQ(a.currentStateName(), "Other");
    EXPECT_EQ(a.normalizedTime(), 0.0f);

    ASSERT_TRUE(a.Play("Main"));
    // Frames 4 and 5: Main begins anew and fires A in frame 4. The next Play rewinds it, giving
    // the A of frame 6.
    Frames(2);
    ASSERT_TRUE(a.Play("Main"));  // the current state starts over, and passes its start again
    EXPECT_EQ(a.normalizedTime(), 0.0f);
    Frames(1);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1", "A@4", "A@6"}));

    // Capturing starts only here, so the single warning counted below comes from the unknown
    // state, which must also leave Main playing.
    LogCapture log;
    EXPECT_FALSE(a.Play("Missing"));
    EXPECT_EQ(a.currentStateName(), "Main");
    EXPECT_EQ(log.Messages(LogType::Warning).size(), 1u);
}

TEST_F(AnimatorTest, AStateLeftBeforeItAdvancedStillPassesItsStart) {
    auto ctl = OneClip(EventClip(1.0f, false, {{0.0f, "A"}, {0.05f, "B"}}));
    ctl->parameters = {{"GO", ParameterType::Trigger}};
    ctl->transitions = {{"Main", "Other", {{"GO"}}, {}}};
    Animator& a = Make(ctl);
    // Main is current but has not advanced when frame 1 takes the GO transition. Its event at 0
    // still fires, while B at 0.05 does not, because no time was played in Main.
    a.Play("Main");
    a.SetTrigger("GO");
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Other");
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"A@1"}));
}

TEST_F(AnimatorTest, MisnamedParametersChangeNothingAndAreReportedOnce) {
    Animator& a = Make(Lid());
    LogCapture log;
    // Parameter names are case-sensitive: "Open" is not "OPEN". The same mistake twice gives one
    // warning, so a call repeated every frame does not flood the log.
    a.SetTrigger("Open");
    a.SetTrigger("Open");
    // Had this set the trigger after all, the lid would have left Closed within the two frames
    // below.
    a.SetBool("OPEN", true);  // a trigger is not a bool
    Frames(2);
    EXPECT_EQ(a.currentStateName(), "Closed");
    EXPECT_EQ(log.Messages(LogType::Warning, "Animator Box: parameter \"Open\" does not exist").size(), 1u);
    EXPECT_EQ(log.Messages(LogType::Warning, "Animator Box: parameter \"OPEN\" is a trigger, not a bool").size(), 1u);
}

// The path is looked up from the animator's object downwards, with names joined by "/"; an empty
// path means that object itself.
AnimationTrack Track(std::string path, TrackProperty property, std::vector<AnimationKey> keys) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

TEST_F(AnimatorTest, TracksPoseTheObjectsBelowTheAnimatorWithTheirEasing) {
    struct Case {
        Easing easing;
        float halfWay;  // height at 0.5 s of a 0 -> 1 rise over 1 s
    };
    // The heights are the eased values at half the time: easing in gives 0.5 * 0.5 = 0.25, easing
    // out mirrors it at 0.75, and a step holds the first key until the next is reached.
    const std::vector<Case> cases = {
        {Easing::Linear, 0.5f}, {Easing::EaseIn, 0.25f}, {Easing::EaseOut, 0.75f}, {Easing::EaseInOut, 0.5f}, {Easing::Step, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.easing));
        // A separate subtree for each easing keeps the paths apart: "Models" is found under this
        // holder, not under one from an earlier case.
        GameObject& holder = root.CreateChild(std::string("Set_") + ToString(c.easing));
        GameObject& models = holder.CreateChild("Models");
        GameObject& part = models.CreateChild("Part");
        AnimationClip clip = EventClip(1.0f, false, {});
        // The easing of a key shapes the stretch up to the next key, so the last keys need none.
        // Rotation keys are Euler angles in degrees. The scale keys run from 0.2 to 0.8, so 0.5 s
        // is still their midpoint, (0.5 - 0.2) / 0.6.
        clip.tracks = {Track("Models", TrackProperty::Position, {{0.0f, {0, 0, 0}, c.easing}, {1.0f, {0, 1, 0}}}),
                       Track("Models/Part", TrackProperty::Rotation, {{0.0f, {0, 0, 0}, c.easing}, {1.0f, {90, 0, 0}}}),
                       Track("", TrackProperty::Scale, {{0.2f, {1, 1, 1}, c.easing}, {0.8f, {2, 2, 2}}})};
        holder.AddComponent<Animator>().SetController(OneClip(clip));
        const auto at = [&](int frames, float y, float degrees, float scale) {
            Frames(frames);
            EXPECT_NEAR(models.transform().localPosition().y, y, 1e-4);
            EXPECT_NEAR(glm::degrees(glm::eulerAngles(part.transform().localRotation()).x), degrees, 1e-2);
            EXPECT_NEAR(holder.transform().localScale().x, scale, 1e-4);
        };
        // Five frames reach 0.5 s; the six after that reach 1.1 s, past the end of the clip.
        at(5, c.halfWay, 90.0f * c.halfWay, 1.0f + c.halfWay);
        at(6, 1.0f, 90.0f, 2.0f);  // held at the last keys after the end
    }
}

TEST_F(AnimatorTest, AnActiveTrackSwitchesItsObjectAtItsKeys) {
    GameObject& vcam = root.CreateChild("VCam");
    // Starts inactive, so the track has to find and switch on an object that is off. The x value
    // of a key decides: 0 is off, 1 is on.
    vcam.SetActive(false);
    AnimationClip clip = EventClip(1.0f, true, {});
    clip.tracks = {Track("VCam", TrackProperty::Active,
                         {{0.0f, {0, 0, 0}, Easing::Step}, {0.3f, {1, 0, 0}, Easing::Step}, {0.6f, {0, 0, 0}, Easing::Step}})};
    Make(OneClip(clip));
    std::vector<bool> seen;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        // Reads the object's own flag after each frame, so entry i holds the state at (i + 1) *
        // 0.1 s.
        seen.push_back(vcam.activeSelf());
    }
    // 0.1 .. 1.0: off, on from 0.3, off from 0.6; the loop starts over at 1.0
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, true, false, false, false, false, false}));
}

}  // namespace
