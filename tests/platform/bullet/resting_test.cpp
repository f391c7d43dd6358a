#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/bullet/physics_world.h"

namespace physics {
namespace {

constexpr float kDt = 0.02f;
// Must stay the reciprocal of kDt (50 * 0.02 = 1), because Simulate turns seconds into steps with
// it.
constexpr int kStepsPerSecond = 50;

// The position is the centre of the box and the size its full edge lengths, so {0, -0.5, 0} with
// height 1 puts the top at y = 0. The motion type is left at the BodyDesc default, which these
// tests rely on being static.
BodyId StaticBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, int layer = 0) {
    BodyDesc b;
    b.pose.position = position;
    const BodyId body = world.CreateBody(b);
    ColliderDesc d;
    d.shape = ColliderShape::Box(size);
    d.layer = layer;
    world.AddCollider(body, d);
    return body;
}

// The motion argument overrides the name: tests also pass Kinematic here to get a body they drive
// themselves.
BodyId DynamicBody(PhysicsWorld& world, glm::vec3 position, const ColliderShape& shape, int layer = 0,
                   MotionType motion = MotionType::Dynamic) {
    BodyDesc b;
    b.motion = motion;
    b.pose.position = position;
    const BodyId body = world.CreateBody(b);
    ColliderDesc d;
    d.shape = shape;
    d.layer = layer;
    world.AddCollider(body, d);
    return body;
}

void Simulate(PhysicsWorld& world, float seconds) {
    for (int i = 0; i < int(std::lround(seconds * kStepsPerSecond)); ++i) world.Step(kDt);
}

TEST(Resting, KinematicHeldThenReleasedFallsAndRests) {
    PhysicsWorld world;
    StaticBox(world, {0, -0.5f, 0}, {4, 1, 4});  // floor top at y = 0
    // The rotation is written w first, so {1, 0, 0, 0} is the identity.
    const Pose spawn{{0, 1, 0}, {1, 0, 0, 0}};
    const BodyId item = DynamicBody(world, spawn.position, ColliderShape::Box({0.3f, 0.2f, 0.3f}), 0, MotionType::Kinematic);

    for (int i = 0; i < 25; ++i) {  // 0.5 s, the caller writing the same pose every step
        world.SetPose(item, spawn);
        world.Step(kDt);
    }
    // Compared exactly: gravity and rounding must leave no trace on a kinematic pose that the
    // caller writes.
    EXPECT_EQ(world.GetPose(item), spawn);

    world.SetMotionType(item, MotionType::Dynamic);
    world.Step(kDt);
    EXPECT_LT(world.GetPose(item).position.y, 1.0f);
    // Stops the test if the list is empty, since the next line indexes it. The static floor must
    // not be listed either.
    ASSERT_EQ(world.MovedBodies().size(), 1u);
    EXPECT_EQ(world.MovedBodies()[0].body, item);

    Simulate(world, 2.0f);
    const Pose rest = world.GetPose(item);
    // Half the box height of 0.2 above the floor top at 0.
    EXPECT_NEAR(rest.position.y, 0.1f, 5e-3f);
    EXPECT_NEAR(rest.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rest.position.z, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(world.GetLinearVelocity(item)), 0.0f, 1e-3f);
    EXPECT_TRUE(world.IsSleeping(item));
    // A sleeping body must drop out of the moved list, so a step in which nothing moves reports
    // nothing.
    world.Step(kDt);
    EXPECT_TRUE(world.MovedBodies().empty());
}

TEST(Resting, ReleasedFoodIsAsleepSoonAfterItLands) {
    // Dropped a unit onto the floor, a piece of food falls for about 0.45 s and then, at rest,
    // sleeps within half a second: the awake time after landing is what a box's physics costs.
    PhysicsWorld world;
    StaticBox(world, {0, -0.5f, 0}, {4, 1, 4});
    const BodyId item = DynamicBody(world, {0, 1.1f, 0}, ColliderShape::Box({0.3f, 0.2f, 0.3f}));
    int steps = 0;
    while (!world.IsSleeping(item) && steps < 5 * kStepsPerSecond) {
        world.Step(kDt);
        ++steps;
    }
    EXPECT_LE(steps, kStepsPerSecond);
    EXPECT_NEAR(world.GetPose(item).position.y, 0.1f, 5e-3f);
}

TEST(Resting, PivotOffsetFromTheShapeIsKept) {
    // A collider centred above its object's origin (a pivot at the base), resting on the floor:
    // the object's pose is the base, not the centre of mass.
    PhysicsWorld world;
    StaticBox(world, {0, -0.5f, 0}, {4, 1, 4});
    // The box is 0.4 high and centred 0.2 above the pivot, so its underside is level with the
    // pivot and the resting pose has y = 0. Were the centre of mass returned instead, y would be
    // 0.2.
    const BodyId item = DynamicBody(world, {0, 0.5f, 0}, ColliderShape::Box({0.2f, 0.4f, 0.2f}, {0, 0.2f, 0}));
    Simulate(world, 2.0f);
    EXPECT_NEAR(world.GetPose(item).position.y, 0.0f, 5e-3f);
}

TEST(Resting, LayerMatrixBlocksContacts) {
    constexpr int kFloor = 0, kFood = 8, kGhost = 9;
    LayerMatrix matrix = AllLayersCollide();
    // Only the food row loses its bit while the ghost row keeps the one for food, so the test also
    // demands that one cleared side is enough to block the pair.
    matrix[kFood] &= ~(LayerMask(1) << kGhost);
    WorldSettings settings;
    settings.layerMatrix = matrix;
    PhysicsWorld world(settings);
    StaticBox(world, {0, -0.5f, 0}, {4, 1, 4}, kFloor);
    StaticBox(world, {0, 0.5f, 0}, {1, 0.2f, 1}, kGhost);  // a shelf food must pass through
    const BodyId food = DynamicBody(world, {0, 1.5f, 0}, ColliderShape::Box({0.2f, 0.2f, 0.2f}), kFood);
    // Starts above the food and overlaps it in x and z, but the same layer pair keeps the two from
    // touching. The shelf top is at 0.6, so this box rests at 0.7.
    const BodyId other = DynamicBody(world, {0.05f, 2.0f, 0}, ColliderShape::Box({0.2f, 0.2f, 0.2f}), kGhost);
    Simulate(world, 2.0f);
    EXPECT_NEAR(world.GetPose(food).position.y, 0.1f, 5e-3f);  // through the shelf, onto the floor
    EXPECT_NEAR(world.GetPose(other).position.y, 0.7f, 5e-3f);  // the shelf's own layer stops on it
}

TEST(Resting, RemovingOrMovingTheSupportWakesWhatRestsOnIt) {
    PhysicsWorld world;
    StaticBox(world, {0, -2.5f, 0}, {8, 1, 8});  // a lower floor to catch things
    const BodyId shelf = StaticBox(world, {0, -0.5f, 0}, {1, 1, 1});
    const BodyId table = StaticBox(world, {3, -0.5f, 0}, {1, 1, 1});
    const BodyId onShelf = DynamicBody(world, {0, 0.2f, 0}, ColliderShape::Box({0.3f, 0.3f, 0.3f}));
    const BodyId onTable = DynamicBody(world, {3, 0.2f, 0}, ColliderShape::Box({0.3f, 0.3f, 0.3f}));
    Simulate(world, 2.0f);
    // Both boxes have to be asleep first, or the test would pass without anything being woken.
    ASSERT_TRUE(world.IsSleeping(onShelf));
    ASSERT_TRUE(world.IsSleeping(onTable));

    world.DestroyBody(shelf);
    // The table now spans x from 5.5 to 6.5, clear of the box at x = 3. Both boxes drop to the
    // lower floor, whose top is at -2, and rest at -2 + 0.15 = -1.85.
    world.SetPose(table, Pose{{6, -0.5f, 0}, {1, 0, 0, 0}});
    Simulate(world, 2.0f);
    EXPECT_NEAR(world.GetPose(onShelf).position.y, -1.85f, 5e-3f);
    EXPECT_NEAR(world.GetPose(onTable).position.y, -1.85f, 5e-3f);
}

TEST(Resting, CompoundBodyTipsAboutItsCentreOfMass) {
    // A plank with a heavy block on one end, laid across a narrow support under the plank's middle:
    // the block's side goes down.
    PhysicsWorld world;
    StaticBox(world, {0, -0.5f, 0}, {8, 1, 8});
    // The support's top is at 0.5 and the plank's underside starts at 0.55, so the plank drops
    // 0.05 before it touches.
    StaticBox(world, {0, 0.25f, 0}, {0.1f, 0.5f, 2});
    BodyDesc b;
    b.motion = MotionType::Dynamic;
    b.pose.position = {0, 0.6f, 0};
    const BodyId seesaw = world.CreateBody(b);
    ColliderDesc plank;
    plank.shape = ColliderShape::Box({3, 0.1f, 0.5f});
    world.AddCollider(seesaw, plank);
    ColliderDesc block;
    // The block's underside is at 0.3 - 0.25 = 0.05 in body space, exactly the plank's upper face.
    block.shape = ColliderShape::Box({0.5f, 0.5f, 0.5f}, {1.2f, 0.3f, 0});
    world.AddCollider(seesaw, block);
    Simulate(world, 2.0f);
    const Pose rest = world.GetPose(seesaw);
    const glm::vec3 blockEnd = rest.position + rest.rotation * glm::vec3(1.2f, 0, 0);
    const glm::vec3 otherEnd = rest.position + rest.rotation * glm::vec3(-1.2f, 0, 0);
    // The two points are 2.4 apart, so a height difference of 0.3 means a tilt of at least about 7
    // degrees.
    EXPECT_LT(blockEnd.y, otherEnd.y - 0.3f);
    EXPECT_TRUE(world.IsSleeping(seesaw));
}

TEST(Resting, KinematicBodyPushesWhatIsInItsWay) {
    PhysicsWorld world;
    StaticBox(world, {0, -0.5f, 0}, {20, 1, 20});
    const BodyId pusher = DynamicBody(world, {-1, 0.25f, 0}, ColliderShape::Box({0.5f, 0.5f, 1}), 0, MotionType::Kinematic);
    const BodyId crate = DynamicBody(world, {0, 0.2f, 0}, ColliderShape::Box({0.4f, 0.4f, 0.4f}));
    Simulate(world, 1.5f);
    ASSERT_TRUE(world.IsSleeping(crate));  // the pusher has to wake it
    // The pusher's face starts at -0.75 and the crate's near side is at -0.2, so contact comes
    // after about 28 of the 50 steps.
    for (int i = 1; i <= 50; ++i) {  // 1 unit per second for a second
        world.SetPose(pusher, Pose{{-1.0f + 0.02f * float(i), 0.25f, 0}, {1, 0, 0, 0}});
        world.Step(kDt);
    }
    EXPECT_EQ(world.GetPose(pusher).position.x, 0.0f);
    EXPECT_GT(world.GetPose(crate).position.x, 0.4f);  // ahead of the pusher's face at 0.25
    // A looser tolerance than at rest, because the crate has just been pushed.
    EXPECT_NEAR(world.GetPose(crate).position.y, 0.2f, 0.02f);
}

TEST(Resting, KinematicBodyMovedWhileNothingIsSimulatedCarriesNoStaleSpeed) {
    // A platform carried 4 units while no body is dynamic, then held still: a crate set on it
    // rests on a platform at rest, not on one that seems to move at the speed of the whole trip.
    PhysicsWorld world;
    const BodyId platform = DynamicBody(world, {0, -0.25f, 0}, ColliderShape::Box({3, 0.5f, 3}), 0, MotionType::Kinematic);
    for (int i = 1; i <= 40; ++i) {
        world.SetPose(platform, Pose{{0.1f * float(i), -0.25f, 0}, {1, 0, 0, 0}});
        world.Step(kDt);
    }
    world.Step(kDt);
    const BodyId crate = DynamicBody(world, {4, 0.2f, 0}, ColliderShape::Box({0.4f, 0.4f, 0.4f}));
    Simulate(world, 2.0f);
    // A stale speed of 400 units a second slides it a third of a millimetre before friction
    // gives out; at rest it stays where it was set to the float.
    EXPECT_NEAR(world.GetPose(crate).position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(world.GetPose(crate).position.y, 0.2f, 5e-3f);
    EXPECT_TRUE(world.IsSleeping(crate));
}

// A walled tray the size of a lunch box: floor top at y = 0, inner 7.2 x 5.2, walls 1.2 high.
struct Tray {
    static constexpr float kHalfX = 3.6f, kHalfZ = 2.6f, kWall = 0.25f, kHeight = 1.2f;

    // The boxes belong to the world, so the Tray object itself holds nothing. The x walls run the
    // full outer depth of 5.7 and the z walls fit between them, which closes the corners without
    // overlap.
    explicit Tray(PhysicsWorld& world) {
        StaticBox(world, {0, -kWall / 2, 0}, {2 * (kHalfX + kWall), kWall, 2 * (kHalfZ + kWall)});
        StaticBox(world, {-(kHalfX + kWall / 2), kHeight / 2, 0}, {kWall, kHeight, 2 * kHalfZ + 2 * kWall});
        StaticBox(world, {+(kHalfX + kWall / 2), kHeight / 2, 0}, {kWall, kHeight, 2 * kHalfZ + 2 * kWall});
        StaticBox(world, {0, kHeight / 2, -(kHalfZ + kWall / 2)}, {2 * kHalfX, kHeight, kWall});
        StaticBox(world, {0, kHeight / 2, +(kHalfZ + kWall / 2)}, {2 * kHalfX, kHeight, kWall});
    }
};

// 60 boxes and cylinders of food size in four kinds, created kinematic in two layers of 6 x 5 over
// the tray (the upper layer falls onto the lower one) and released together.
std::vector<BodyId> DropSixtyItems(PhysicsWorld& world) {
    std::vector<BodyId> items;
    for (int i = 0; i < 60; ++i) {
        const int layer = i / 30, k = i % 30, row = k / 6;
        const glm::vec3 position{-2.875f + 1.15f * float(k % 6), 0.7f + 1.0f * float(layer), -2.0f + 1.0f * float(row)};
        ColliderShape shape;
        switch (i % 4) {
            case 0: shape = ColliderShape::Box({0.7f, 0.4f, 0.6f}); break;
            case 1: shape = ColliderShape::Cylinder(0.3f, 0.5f); break;
            case 2: shape = ColliderShape::Box({0.5f, 0.5f, 0.5f}); break;
            default: shape = ColliderShape::Cylinder(0.22f, 0.8f, i % 8 == 3 ? 0 : 1); break;  // lying or standing
        }
        BodyDesc b;
        b.motion = MotionType::Kinematic;
        b.pose.position = position;
        b.pose.rotation = glm::angleAxis(0.3f * float(i), glm::vec3(0, 1, 0));
        const BodyId body = world.CreateBody(b);
        ColliderDesc d;
        d.shape = shape;
        world.AddCollider(body, d);
        items.push_back(body);
    }
    world.Step(kDt);
    for (BodyId item : items) world.SetMotionType(item, MotionType::Dynamic);
    return items;
}

float MaxSpeed(const PhysicsWorld& world, const std::vector<BodyId>& items) {
    float v = 0;
    for (BodyId item : items) v = std::max(v, glm::length(world.GetLinearVelocity(item)));
    return v;
}

TEST(Resting, SixtyItemsSettleInATrayAndStayStill) {
    PhysicsWorld world;
    Tray tray(world);
    const std::vector<BodyId> items = DropSixtyItems(world);

    Simulate(world, 3.0f);
    EXPECT_LT(MaxSpeed(world, items), 0.02f) << "not settled after 3 s";
    int asleep = 0;
    for (BodyId item : items) asleep += world.IsSleeping(item);
    EXPECT_EQ(asleep, 60) << "awake after 3 s";
    std::vector<Pose> settled;
    for (BodyId item : items) settled.push_back(world.GetPose(item));

    float drift = 0.0f, turn = 0.0f;
    // Tracks the largest deviation over all 200 steps, so a body that moves away and comes back is
    // caught too.
    for (int i = 0; i < 4 * kStepsPerSecond; ++i) {
        world.Step(kDt);
        for (size_t k = 0; k < items.size(); ++k) {
            const Pose p = world.GetPose(items[k]);
            drift = std::max(drift, glm::length(p.position - settled[k].position));
            // q and -q are the same rotation, hence the absolute value. The result is 1 - cos(half
            // the angle), so the limit of 1e-5 allows about half a degree.
            turn = std::max(turn, 1.0f - std::abs(glm::dot(p.rotation, settled[k].rotation)));
        }
    }
    EXPECT_LT(drift, 1e-3f) << "items crept after settling";
    EXPECT_LT(turn, 1e-5f);

    for (size_t k = 0; k < items.size(); ++k) {
        const glm::vec3 p = world.GetPose(items[k]).position;
        SCOPED_TRACE(k);
        EXPECT_GT(p.y, 0.0f);  // centres above the floor
        EXPECT_LT(std::abs(p.x), Tray::kHalfX);
        EXPECT_LT(std::abs(p.z), Tray::kHalfZ);
    }
}

TEST(Resting, SameInputsGiveBitIdenticalRuns) {
    auto run = [] {
        PhysicsWorld world;
        Tray tray(world);
        const std::vector<BodyId> items = DropSixtyItems(world);
        std::vector<Pose> trace;
        for (int i = 0; i < 2 * kStepsPerSecond; ++i) {
            world.Step(kDt);
            // Only moved bodies are recorded, so the length of the trace also depends on when each
            // item falls asleep.
            for (const MovedBody& m : world.MovedBodies()) trace.push_back(m.pose);
        }
        return trace;
    };
    const std::vector<Pose> first = run();
    const std::vector<Pose> second = run();
    // The sizes must match before memcmp reads both buffers, and an empty trace would make the
    // comparison pass without proving anything.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Pose)), 0);
}

}  // namespace
}  // namespace physics
