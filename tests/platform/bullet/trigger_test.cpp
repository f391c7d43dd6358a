/*
 * Steps small scenes of trigger and solid boxes and compares the events of each step, written as
 * text, with an expected sequence. A scene owns its world and builds bodies without gravity, so
 * they stay put unless a test moves them. The name given to a box travels as the collider's user
 * pointer and comes back in the events, which is how a sequence can be read by name. Changes made
 * between two steps show up in the events of the next step, so each check steps first and then
 * reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bullet/physics_world.h"

namespace physics {
namespace {

constexpr float kDt = 0.02f;

// Events of one step as text, e.g. "Enter:zone/ball Stay:zone/cube", to compare whole sequences.
std::string Describe(const PhysicsWorld& world) {
    std::string out;
    for (const TriggerEvent& e : world.TriggerEvents()) {
        // The separator goes in only before a second or later event, so a step without events
        // gives an empty string, which the tests compare with "".
        if (!out.empty()) out += ' ';
        out += ToString(e.phase);
        out += ':';
        // Both user pointers must be C strings, so a collider that can take part in an event needs
        // a name; appending null would be undefined behaviour.
        out += static_cast<const char*>(e.triggerUser);
        out += '/';
        out += static_cast<const char*>(e.otherUser);
    }
    return out;
}

// Takes its settings at construction because the layer matrix is handed to the world there; tests
// that need other layers build the matrix first.
struct Scene {
    PhysicsWorld world;

    explicit Scene(const WorldSettings& settings = {}) : world(settings) {}

    BodyId Body(MotionType motion, glm::vec3 position) {
        BodyDesc b;
        b.motion = motion;
        b.pose.position = position;
        // Without this a dynamic body would fall out of its trigger; the test that needs falling
        // fills in its own description instead.
        b.useGravity = false;
        return world.CreateBody(b);
    }

    ColliderId Box(BodyId body, const char* name, glm::vec3 size, bool trigger, int layer = 0) {
        ColliderDesc d;
        d.shape = ColliderShape::Box(size);
        d.isTrigger = trigger;
        d.layer = layer;
        // Only the pointer is kept in the description, so the name must outlive the events that
        // report it; the tests pass string literals, which last for the whole program. The
        // const_cast just fits the field's type, as the text is only read back.
        d.user = const_cast<char*>(name);
        return world.AddCollider(body, d);
    }

    std::string StepAndDescribe() {
        world.Step(kDt);
        return Describe(world);
    }

    // The rotation is the identity, w first, so a move also clears any turn the body had.
    void MoveTo(BodyId body, glm::vec3 position) { world.SetPose(body, Pose{position, {1, 0, 0, 0}}); }
};

TEST(Triggers, EnterStayExitAsABodyPassesThrough) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true);
    const BodyId ball = s.Body(MotionType::Kinematic, {-2, 0, 0});
    s.Box(ball, "ball", {0.5f, 0.5f, 0.5f}, false);

    // The ball overlaps the zone while |x| < 0.75.
    std::vector<std::string> seen;
    // Half widths 0.5 and 0.25 add up to 0.75. At -1 the boxes are still apart, at -0.5 they
    // overlap for the first time, and at 1 they are apart again, which gives the single Exit; at 2
    // there is nothing left to report.
    for (float x : {-2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f}) {
        s.MoveTo(ball, {x, 0, 0});
        seen.push_back(s.StepAndDescribe());
    }
    const std::vector<std::string> expected = {
        "", "", "Enter:zone/ball", "Stay:zone/ball", "Stay:zone/ball", "Exit:zone/ball", "",
    };
    EXPECT_EQ(seen, expected);
}

TEST(Triggers, StayIsReportedEveryStepWhileAtRest) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true);
    s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "cube", {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");
    // Nothing moves in these steps, so Stay must come from the overlap lasting and not from
    // motion. ASSERT stops at the first wrong step instead of repeating the failure.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(s.StepAndDescribe(), "Stay:zone/cube") << "step " << i;
}

TEST(Triggers, DynamicBodyAsleepInATriggerKeepsStaying) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, -0.5f, 0}), "floor", {4, 1, 4}, false);
    s.Box(s.Body(MotionType::Static, {0, 0.25f, 0}), "zone", {1, 0.5f, 1}, true);
    BodyDesc b;
    b.motion = MotionType::Dynamic;
    // The cube's underside starts at 0.45, below the zone's top at 0.5, so the Enter falls in the
    // first step and the remaining 249 of the 250 steps are Stays, before and after the cube falls
    // asleep.
    b.pose.position = {0, 0.6f, 0};
    const BodyId cube = s.world.CreateBody(b);
    s.Box(cube, "cube", {0.3f, 0.3f, 0.3f}, false);

    int stays = 0, others = 0;
    for (int i = 0; i < 250; ++i) {
        s.world.Step(kDt);
        // Enter and Exit share one counter, so a lost and regained overlap would raise it above 1.
        for (const TriggerEvent& e : s.world.TriggerEvents()) (e.phase == TriggerPhase::Stay ? stays : others)++;
    }
    EXPECT_TRUE(s.world.IsSleeping(cube));
    EXPECT_EQ(others, 1);  // the Enter
    EXPECT_EQ(stays, 249);
}

TEST(Triggers, DisableAndRemovalEndOverlapsAtOnce) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true);
    const BodyId cubeBody = s.Body(MotionType::Kinematic, {0, 0, 0});
    const ColliderId cube = s.Box(cubeBody, "cube", {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");

    s.world.SetColliderEnabled(cube, false);
    EXPECT_EQ(s.StepAndDescribe(), "Exit:zone/cube");
    EXPECT_EQ(s.StepAndDescribe(), "");
    s.world.SetColliderEnabled(cube, true);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");

    // Disabled and enabled again between two steps: the overlap ended, so it starts anew.
    s.world.SetColliderEnabled(cube, false);
    s.world.SetColliderEnabled(cube, true);
    EXPECT_EQ(s.StepAndDescribe(), "Exit:zone/cube Enter:zone/cube");

    s.world.RemoveCollider(cube);
    s.world.Step(kDt);
    ASSERT_EQ(s.world.TriggerEvents().size(), 1u);
    // Copied out of the world's list, so the checks below do not depend on that list staying as it
    // is.
    const TriggerEvent exit = s.world.TriggerEvents()[0];
    EXPECT_EQ(exit.phase, TriggerPhase::Exit);
    EXPECT_EQ(exit.other, cube);
    EXPECT_FALSE(s.world.IsValid(exit.other));  // the caller can tell a removed collider
    EXPECT_EQ(s.StepAndDescribe(), "");

    const BodyId second = s.Body(MotionType::Kinematic, {0, 0, 0});
    s.Box(second, "second", {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/second");
    // Destroying the whole body must end the overlaps of its colliders just as removing one
    // collider does, and the name must still be readable in the Exit.
    s.world.DestroyBody(second);
    EXPECT_EQ(s.StepAndDescribe(), "Exit:zone/second");
}

TEST(Triggers, FlagAndLayerChangesThatEndTheOverlapReportExit) {
    LayerMatrix matrix = AllLayersCollide();
    // Only row 0 is changed, not row 3; the test expects that to be enough to part a zone on layer
    // 0 from a cube on layer 3.
    matrix[0] &= ~(LayerMask(1) << 3);  // layer 0 ignores layer 3
    WorldSettings settings;
    settings.layerMatrix = matrix;
    Scene s(settings);
    const ColliderId zone = s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true);
    const ColliderId cube = s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "cube", {0.5f, 0.5f, 0.5f}, false);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");

    s.world.SetColliderLayer(cube, 3);
    EXPECT_EQ(s.StepAndDescribe(), "Exit:zone/cube");
    s.world.SetColliderLayer(cube, 1);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");
    // Unlike disabling and enabling, a change between two colliding layers must not restart the
    // overlap with an Exit and an Enter.
    s.world.SetColliderLayer(cube, 2);  // still collides: the overlap goes on
    EXPECT_EQ(s.StepAndDescribe(), "Stay:zone/cube");

    s.world.SetColliderTrigger(zone, false);  // two solids: no trigger pair left
    EXPECT_EQ(s.StepAndDescribe(), "Exit:zone/cube");
    s.world.SetColliderTrigger(zone, true);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/cube");
}

// All three pairs overlap and contain at least one trigger, so static motion is the only reason
// for silence. The second step checks that nothing arrives late.
TEST(Triggers, TwoStaticThingsNeverReport) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true);
    s.Box(s.Body(MotionType::Static, {0.2f, 0, 0}), "wall", {1, 1, 1}, false);
    s.Box(s.Body(MotionType::Static, {-0.2f, 0, 0}), "point", {1, 1, 1}, true);
    EXPECT_EQ(s.StepAndDescribe(), "");
    EXPECT_EQ(s.StepAndDescribe(), "");
}

TEST(Triggers, LayerMatrixBlocksTriggerPairs) {
    LayerMatrix matrix = AllLayersCollide();
    matrix[4] &= ~(LayerMask(1) << 5);
    WorldSettings settings;
    settings.layerMatrix = matrix;
    Scene s(settings);
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "zone", {1, 1, 1}, true, 4);
    s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "blocked", {0.5f, 0.5f, 0.5f}, false, 5);
    // Same place and size as the blocked box, so only the layer can explain why one is reported
    // and the other is not.
    s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "seen", {0.5f, 0.5f, 0.5f}, false, 6);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:zone/seen");
}

TEST(Triggers, OrderIsExitsThenEntersThenStaysByCreation) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "a", {1, 1, 1}, true);
    s.Box(s.Body(MotionType::Static, {3, 0, 0}), "b", {1, 1, 1}, true);
    const BodyId mover = s.Body(MotionType::Kinematic, {0, 0, 0});
    s.Box(mover, "mover", {0.5f, 0.5f, 0.5f}, false);
    s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "stayer", {0.5f, 0.5f, 0.5f}, false);
    // Both Enters have the same trigger, so their order comes from the mover being created before
    // the stayer.
    EXPECT_EQ(s.StepAndDescribe(), "Enter:a/mover Enter:a/stayer");

    s.MoveTo(mover, {3, 0, 0});  // leaves a and enters b in one step
    EXPECT_EQ(s.StepAndDescribe(), "Exit:a/mover Enter:b/mover Stay:a/stayer");
}

TEST(Triggers, TriggerOnAMovingBodyFollowsIt) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {2, 0, 0}), "wall", {0.5f, 2, 2}, false);
    const BodyId projector = s.Body(MotionType::Kinematic, {0, 0, 0});
    ColliderDesc volume;
    volume.shape = ColliderShape::Box({1, 1, 1}, {0, 0, 0});
    volume.isTrigger = true;
    volume.user = const_cast<char*>("projector");
    s.world.AddCollider(projector, volume);
    EXPECT_EQ(s.StepAndDescribe(), "");
    // The volume now spans 1 to 2 in x and the wall starts at 1.75, so they overlap. The static
    // wall is reported because the trigger's own body is kinematic.
    s.MoveTo(projector, {1.5f, 0, 0});
    EXPECT_EQ(s.StepAndDescribe(), "Enter:projector/wall");
    s.MoveTo(projector, {0, 0, 0});
    EXPECT_EQ(s.StepAndDescribe(), "Exit:projector/wall");
}

// Either box could be the trigger of this pair, so the one created first takes that role and the
// pair gives one event, not two mirrored ones.
TEST(Triggers, BothTriggersReportOnceWithTheOlderAsTrigger) {
    Scene s;
    s.Box(s.Body(MotionType::Static, {0, 0, 0}), "older", {1, 1, 1}, true);
    s.Box(s.Body(MotionType::Kinematic, {0, 0, 0}), "newer", {1, 1, 1}, true);
    EXPECT_EQ(s.StepAndDescribe(), "Enter:older/newer");
}

}  // namespace
}  // namespace physics
