/*
 * Checks what PhysicsWorld's ray queries report: which collider is hit, how far away, with what
 * normal, under which layer mask and trigger setting. A test creates a body, puts colliders on it
 * and then casts; a collider's user pointer comes back in the hit and tells which object answered.
 * Small scenes are checked against distances worked out by hand, the random crowds against
 * RayCastAll or Bullet's own ray test. Only the comparison with Bullet steps the world, so
 * elsewhere a changed collider has to be seen by the next ray at once.
 */
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <random>
#include <vector>

#include "platform/bullet/physics_world.h"

namespace physics {
namespace {

constexpr int kFloorLayer = 0;
constexpr int kPointLayer = 1;  // placement points: triggers
constexpr int kFoodLayer = 2;

LayerMask Bit(int layer) { return LayerMask(1) << layer; }

// size is the full edge length, not the half: a box of height 1 at y = 4 has its top at 4.5.
ColliderDesc BoxOn(int layer, glm::vec3 size, void* user, bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Box(size);
    d.layer = layer;
    d.isTrigger = trigger;
    d.user = user;
    return d;
}

BodyId StaticAt(PhysicsWorld& world, glm::vec3 position) {
    BodyDesc b;
    b.pose.position = position;
    return world.CreateBody(b);
}

// A column of things under a ray that comes straight down from y = 10:
// floor (top at 0.5), placement point trigger (top at 2.5), food (top at 4.5), disabled food (top at 6.5).
class RayStack : public ::testing::Test {
protected:
    PhysicsWorld world;
    int floorTag = 0, pointTag = 0, foodTag = 0, hiddenTag = 0;
    ColliderId floor, point, food, hidden;

    // Neighbours in the column are 1 apart, so no two surfaces share a height and the order of
    // hits is never in doubt.
    void SetUp() override {
        floor = world.AddCollider(StaticAt(world, {0, 0, 0}), BoxOn(kFloorLayer, {4, 1, 4}, &floorTag));
        point = world.AddCollider(StaticAt(world, {0, 2, 0}), BoxOn(kPointLayer, {1, 1, 1}, &pointTag, true));
        food = world.AddCollider(StaticAt(world, {0, 4, 0}), BoxOn(kFoodLayer, {1, 1, 1}, &foodTag));
        ColliderDesc off = BoxOn(kFoodLayer, {1, 1, 1}, &hiddenTag);
        off.enabled = false;
        hidden = world.AddCollider(StaticAt(world, {0, 6, 0}), off);
    }

    // From y = 10 over a length of 20 the ray passes the whole column, and a surface at height h
    // is hit at distance 10 - h.
    std::optional<RayHit> Down(LayerMask mask, QueryTriggers triggers = QueryTriggers::Hit) const {
        return world.RayCast({0, 10, 0}, {0, -1, 0}, 20.0f, mask, triggers);
    }
};

struct MaskCase {
    const char* name;
    LayerMask mask;
    QueryTriggers triggers;
    int expected;  // 0 floor, 1 point, 2 food, -1 nothing
    float distance;
};

TEST_F(RayStack, NearestHitOfTheMask) {
    // "everything" meets the food first: 10 - 4.5 = 5.5. Without the food layer the point answers
    // at 7.5, and once triggers are ignored the ray goes on through it to the floor, 10 - 0.5 =
    // 9.5.
    const MaskCase cases[] = {
        {"everything", kAllLayers, QueryTriggers::Hit, 2, 5.5f},
        {"floor and points", Bit(kFloorLayer) | Bit(kPointLayer), QueryTriggers::Hit, 1, 7.5f},
        {"points ignored as triggers", Bit(kFloorLayer) | Bit(kPointLayer), QueryTriggers::Ignore, 0, 9.5f},
        {"floor only", Bit(kFloorLayer), QueryTriggers::Hit, 0, 9.5f},
        {"a layer nobody is on", Bit(7), QueryTriggers::Hit, -1, 0.0f},
    };
    const ColliderId ids[] = {floor, point, food};
    void* users[] = {&floorTag, &pointTag, &foodTag};
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = Down(c.mask, c.triggers);
        if (c.expected < 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, ids[c.expected]);
        EXPECT_EQ(hit->user, users[c.expected]);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        EXPECT_NEAR(hit->point.y, 10.0f - c.distance, 2e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    }
}

TEST_F(RayStack, DisabledCollidersAreSkippedUntilEnabled) {
    EXPECT_EQ(Down(kAllLayers)->collider, food);
    world.SetColliderEnabled(hidden, true);
    EXPECT_EQ(Down(kAllLayers)->collider, hidden);
    world.SetColliderEnabled(hidden, false);
    EXPECT_EQ(Down(kAllLayers)->collider, food);
}

TEST_F(RayStack, AllHitsNearestFirst) {
    std::vector<RayHit> hits;
    world.RayCastAll({0, 10, 0}, {0, -1, 0}, 20.0f, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, food);
    EXPECT_EQ(hits[1].collider, point);
    EXPECT_EQ(hits[2].collider, floor);

    // The vector still holds three hits from the first call; a size of 2 afterwards shows that the
    // query replaces its content instead of adding to it.
    world.RayCastAll({0, 10, 0}, {0, -1, 0}, 20.0f, hits, Bit(kFloorLayer) | Bit(kFoodLayer));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, food);
    EXPECT_EQ(hits[1].collider, floor);
}

TEST_F(RayStack, MaxDistanceIsRespected) {
    EXPECT_FALSE(world.RayCast({0, 10, 0}, {0, -1, 0}, 5.0f));
    EXPECT_TRUE(world.RayCast({0, 10, 0}, {0, -1, 0}, 5.6f));
    // Direction need not be unit length.
    EXPECT_NEAR(world.RayCast({0, 10, 0}, {0, -3, 0}, 20.0f)->distance, 5.5f, 2e-3f);
}

TEST_F(RayStack, RayStartingInsideAColliderSeesWhatIsBeyond) {
    // The start is the middle of the food, which spans 3.5 to 4.5. A collider that contains the
    // start is not reported, so the point below answers.
    const auto hit = world.RayCast({0, 4, 0}, {0, -1, 0}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, point);
}

TEST_F(RayStack, RemovedColliderIsGone) {
    world.RemoveCollider(food);
    EXPECT_FALSE(world.IsValid(food));
    EXPECT_EQ(Down(kAllLayers)->collider, point);
}

struct ShapeCase {
    const char* name;
    ColliderShape shape;
    glm::vec3 scale;
    float expectedDistance;  // from z = -5 along +z to the surface
    float tolerance = 2e-3f;
};

TEST(RayShapes, HitsEachShapeOnItsSurface) {
    // The distance is 5 plus the z of the near surface. The box scaled by 3 reaches z = -1.5, so
    // 3.5; the sphere centred at z = 1 begins at 0.5, so 5.5. The capsule's length of 2 includes
    // its round ends: along z it begins at -1, so 4.0. The flats of the upright cylinder may lie
    // 0.5 * 1.2 % = 0.006 further in, hence its tolerance of 0.007.
    const ShapeCase cases[] = {
        {"box", ColliderShape::Box({1, 1, 1}), {1, 1, 1}, 4.5f},
        {"scaled box", ColliderShape::Box({1, 1, 1}), {1, 1, 3}, 3.5f},
        {"sphere", ColliderShape::Sphere(0.5f), {1, 1, 1}, 4.5f},
        {"sphere with an offset centre", ColliderShape::Sphere(0.5f, {0, 0, 1}), {1, 1, 1}, 5.5f},
        {"capsule along z", ColliderShape::Capsule(0.25f, 2.0f, 2), {1, 1, 1}, 4.0f},
        {"capsule along y", ColliderShape::Capsule(0.25f, 2.0f, 1), {1, 1, 1}, 4.75f},
        // Cylinders collide as 12-sided prisms: their flats are 1.2 % of the radius inside.
        {"cylinder along y", ColliderShape::Cylinder(0.5f, 1.0f, 1), {1, 1, 1}, 4.5f, 0.007f},
        {"cylinder along z, scaled", ColliderShape::Cylinder(0.5f, 1.0f, 2), {1, 1, 2}, 4.0f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ColliderDesc d;
        d.shape = c.shape;
        d.scale = c.scale;
        world.AddCollider(StaticAt(world, {0, 0, 0}), d);
        const auto hit = world.RayCast({0, 0, -5}, {0, 0, 1}, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.expectedDistance, c.tolerance);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-2f);
    }
}

TEST(RayShapes, ScaleAndShapeChangesReshapeTheCollider) {
    PhysicsWorld world;
    ColliderDesc d;
    d.shape = ColliderShape::Box({1, 1, 1});
    const ColliderId box = world.AddCollider(StaticAt(world, {0, 0, 0}), d);
    auto distance = [&] { return world.RayCast({0, 0, -5}, {0, 0, 1}, 10.0f)->distance; };
    EXPECT_NEAR(distance(), 4.5f, 2e-3f);
    world.SetColliderScale(box, {1, 1, 2});
    EXPECT_NEAR(distance(), 4.0f, 2e-3f);
    // The scale set before stays in force for the new shape: its near surface is at -2 - 1 = -3, 2
    // from the ray's start.
    world.SetColliderShape(box, ColliderShape::Sphere(0.5f, {0, 0, -1}));
    EXPECT_NEAR(distance(), 2.0f, 2e-3f);  // centre scaled too: at z = -2, radius 1
    // The local pose is not scaled: it moves the sphere by 1, from z = -2 to -1, so the surface
    // comes to -2 and the distance to 3. Scaled by 2, the move would give 4.
    world.SetColliderLocalPose(box, Pose{{0, 0, 1}, {1, 0, 0, 0}});
    EXPECT_NEAR(distance(), 3.0f, 2e-3f);
}

TEST(RayShapes, CompoundChildrenAnswerForTheirOwnLayer) {
    PhysicsWorld world;
    BodyDesc b;
    b.motion = MotionType::Dynamic;
    b.useGravity = false;
    const BodyId body = world.CreateBody(b);
    int lowTag = 0, highTag = 0;
    ColliderDesc low = BoxOn(kFloorLayer, {1, 1, 1}, &lowTag);
    ColliderDesc high = BoxOn(kFoodLayer, {1, 1, 1}, &highTag);
    high.localPose.position = {0, 2, 0};
    const ColliderId lowId = world.AddCollider(body, low);
    const ColliderId highId = world.AddCollider(body, high);

    const auto any = world.RayCast({0, 10, 0}, {0, -1, 0}, 20.0f);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->collider, highId);
    EXPECT_EQ(any->body, body);
    EXPECT_NEAR(any->distance, 7.5f, 2e-3f);

    // The mask is applied to each collider, not to the body: the upper box is left out although it
    // shares its body with the lower one that matches, and the ray goes on to 10 - 0.5 = 9.5.
    const auto lowOnly = world.RayCast({0, 10, 0}, {0, -1, 0}, 20.0f, Bit(kFloorLayer));
    ASSERT_TRUE(lowOnly);
    EXPECT_EQ(lowOnly->collider, lowId);
    EXPECT_EQ(lowOnly->user, &lowTag);
    EXPECT_NEAR(lowOnly->distance, 9.5f, 2e-3f);
}

// Rays skip what they could only reach past the nearest hit found so far; in a crowd of shapes of
// every kind, lying and dynamic, the nearest hit must still be the first of all hits, exactly.
TEST(RayShapes, TheNearestHitIsTheFirstOfAllHitsInACrowd) {
    PhysicsWorld world;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f), size(0.1f, 1.2f);
    const ColliderShape shapes[] = {ColliderShape::Box({1, 1, 1}), ColliderShape::Sphere(0.5f), ColliderShape::Capsule(0.3f, 1.2f, 1),
                                    ColliderShape::Cylinder(0.4f, 1.0f, 2)};
    std::vector<int> tags(120);
    // 3, 4 and 7 share no factor, so layer, shape and trigger occur in every combination within 84
    // objects, and there are 120. Motion goes with the layer: layer 0 is dynamic, the other two
    // are static.
    for (size_t i = 0; i < tags.size(); ++i) {
        BodyDesc b;
        b.pose.position = {u(rng), u(rng), u(rng)};
        b.pose.rotation = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        b.motion = i % 3 == 0 ? MotionType::Dynamic : MotionType::Static;
        b.useGravity = false;
        ColliderDesc d = BoxOn(int(i % 3), {1, 1, 1}, &tags[i], i % 7 == 0);
        d.shape = shapes[i % 4];
        d.scale = glm::vec3(size(rng), size(rng), size(rng));
        world.AddCollider(world.CreateBody(b), d);
    }
    int hits = 0;
    for (int r = 0; r < 300; ++r) {
        // Rays start up to 9 out on each axis and aim at a point within 3. That is at most 12 *
        // sqrt(3), about 20.8, away, so a length of 30 always goes past the target.
        const glm::vec3 from{u(rng) * 3.0f, u(rng) * 3.0f, u(rng) * 3.0f};
        const glm::vec3 direction = glm::vec3(u(rng), u(rng), u(rng)) - from;
        // Odd rays see all layers, even ones a single layer; one ray in four, always an odd one,
        // ignores triggers.
        const LayerMask mask = r % 2 ? kAllLayers : Bit(r % 3);
        const QueryTriggers triggers = r % 4 == 1 ? QueryTriggers::Ignore : QueryTriggers::Hit;
        std::vector<RayHit> all;
        world.RayCastAll(from, direction, 30.0f, all, mask, triggers);
        const auto nearest = world.RayCast(from, direction, 30.0f, mask, triggers);
        ASSERT_EQ(nearest.has_value(), !all.empty()) << "ray " << r;
        if (!nearest) continue;
        ++hits;
        // Compared with no tolerance: skipping shapes may save work but must not change the
        // arithmetic of the hit.
        EXPECT_EQ(nearest->distance, all.front().distance) << "ray " << r;
        EXPECT_EQ(nearest->user, all.front().user) << "ray " << r;
    }
    EXPECT_GT(hits, 150);
}

// A ray on layers that hold few objects tries them one by one instead of walking the broadphase
// tree. Either way it must find what Bullet's own ray test of the world finds, bit for bit: on a
// crowd of many layers where some things have just moved (the tree keeps their bounds fattened)
// and others have rested for a while (exact bounds), with rays aimed just past the edges of those
// bounds, where the two kinds of bounds give different answers.
TEST(RayShapes, RaysOnFewOrManyObjectsFindWhatBulletsOwnRayTestFinds) {
    PhysicsWorld world;
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f), size(0.1f, 1.2f), unit(0.0f, 1.0f), nudge(0.0f, 0.0005f);
    constexpr int kRareLayer = 9;  // a few colliders, as the game's shelf or box layers hold
    const ColliderShape shapes[] = {ColliderShape::Box({1, 1, 1}), ColliderShape::Sphere(0.5f), ColliderShape::Capsule(0.3f, 1.2f, 1),
                                    ColliderShape::Cylinder(0.4f, 1.0f, 2)};
    std::vector<int> tags(150);
    std::vector<BodyId> movers;
    for (size_t i = 0; i < tags.size(); ++i) {
        BodyDesc b;
        b.pose.position = {u(rng), u(rng), u(rng)};
        const bool rare = i % 6 == 0;  // upright boxes, whose bounds are their faces
        if (!rare) b.pose.rotation = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        b.motion = i % 5 == 0 ? MotionType::Kinematic : MotionType::Static;
        ColliderDesc d = BoxOn(rare ? kRareLayer : int(i % 4), {1, 1, 1}, &tags[i], i % 7 == 0);
        if (!rare) d.shape = shapes[i % 4];
        d.scale = glm::vec3(size(rng), size(rng), size(rng));
        const BodyId body = world.CreateBody(b);
        world.AddCollider(body, d);
        if (i % 4 < 2) movers.push_back(body);
    }
    // Everything rests long enough to have exact bounds in the tree; then half of it moves.
    for (int i = 0; i < 5; ++i) world.Step(0.02f);
    for (BodyId body : movers) {
        Pose pose = world.GetPose(body);
        pose.position += glm::vec3(u(rng), u(rng), u(rng)) * 0.05f;
        world.SetPose(body, pose);
    }
    world.Step(0.02f);

    btCollisionWorld& bare = world.NativeWorld();
    // Points just outside the edges of the boxes, which a ray may graze.
    std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
    for (int i = 0; i < bare.getNumCollisionObjects(); ++i) {
        const btBroadphaseProxy* proxy = bare.getCollisionObjectArray()[i]->getBroadphaseHandle();
        if (proxy->m_collisionFilterGroup != int(Bit(kRareLayer))) continue;
        boxes.emplace_back(glm::vec3(proxy->m_aabbMin.x(), proxy->m_aabbMin.y(), proxy->m_aabbMin.z()),
                           glm::vec3(proxy->m_aabbMax.x(), proxy->m_aabbMax.y(), proxy->m_aabbMax.z()));
    }
    // Needs at least one box: with none, size() - 1 would wrap round to a huge index.
    std::uniform_int_distribution<size_t> pick(0, boxes.size() - 1);
    std::uniform_int_distribution<int> axis(0, 2), side(0, 1);
    // Picks a point beside one edge of a random box: on one axis anywhere between lo and hi, on
    // the other two up to 0.0005 outside. With along = 0 and both sides 1, it lies just beyond the
    // edge where y and z are greatest.
    const auto nearAnEdge = [&] {
        const auto& [lo, hi] = boxes[pick(rng)];
        const int along = axis(rng);
        glm::vec3 p;
        for (int k = 0; k < 3; ++k) {
            if (k == along) p[k] = lo[k] + (hi[k] - lo[k]) * unit(rng);
            else p[k] = side(rng) ? hi[k] + nudge(rng) : lo[k] - nudge(rng);
        }
        return p;
    };
    constexpr float kLength = 30.0f;
    int hits = 0;
    for (int r = 0; r < 3000; ++r) {
        const glm::vec3 from = glm::vec3(u(rng), u(rng), u(rng)) * 3.0f;
        const glm::vec3 target = nearAnEdge();
        const glm::vec3 direction = target - from;
        // In turn: many objects, few objects, and few objects plus layer 12, which nothing is on
        // and which must not change the answer.
        const LayerMask mask = r % 3 == 0 ? kAllLayers : r % 3 == 1 ? Bit(kRareLayer) : Bit(kRareLayer) | Bit(12);
        const auto hit = world.RayCast(from, direction, kLength, mask);

        const btVector3 bFrom(from.x, from.y, from.z);
        // The order of these operations matters: another order could round the end point
        // differently and break the exact comparisons below.
        const glm::vec3 end = from + direction / glm::length(direction) * kLength;  // as the world makes it
        const btVector3 bTo(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback expected(bFrom, bTo);
        // A group of all bits keeps the objects' own masks from turning the ray away, so that only
        // the layer mask decides.
        expected.m_collisionFilterGroup = -1;
        expected.m_collisionFilterMask = int(mask);
        // The choice of ray algorithm has to match the world's, since another one may differ in
        // the last bits.
        expected.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        bare.rayTest(bFrom, bTo, expected);
        ASSERT_EQ(hit.has_value(), expected.hasHit()) << "ray " << r;
        if (!hit) continue;
        ++hits;
        EXPECT_EQ(hit->distance, float(expected.m_closestHitFraction) * kLength) << "ray " << r;
        const btVector3& n = expected.m_hitNormalWorld;
        EXPECT_EQ(hit->normal, glm::normalize(glm::vec3(n.x(), n.y(), n.z()))) << "ray " << r;
    }
    EXPECT_GT(hits, 1000);
}

// Of two hits at the same distance the older collider's is the answer, whichever way the ray is
// answered: among few objects of its layer, or by the tree among many.
TEST(RayShapes, OfEquallyNearHitsTheOlderColliderIsTheAnswer) {
    for (const int crowd : {0, 200}) {
        SCOPED_TRACE(crowd);
        PhysicsWorld world;
        std::vector<int> tags(size_t(crowd) + 2);
        for (int i = 0; i < crowd; ++i) {
            // Rows of 20 boxes, 2 apart, from x = 5 outwards, so none touches the pair at the
            // origin: box 21 stands at x = 7, z = 2.
            const int row = i / 20, column = i % 20;
            world.AddCollider(StaticAt(world, {float(column) * 2.0f + 5.0f, 0, float(row) * 2.0f}),
                              BoxOn(kFoodLayer, {1, 1, 1}, &tags[size_t(i)]));
        }
        // Two equal boxes in the same place, so each ray below meets both at the same distance and
        // only age can decide.
        const ColliderId older = world.AddCollider(StaticAt(world, {0, 0, 0}), BoxOn(kFoodLayer, {1, 1, 1}, &tags[size_t(crowd)]));
        const ColliderId newer = world.AddCollider(StaticAt(world, {0, 0, 0}), BoxOn(kFoodLayer, {1, 1, 1}, &tags[size_t(crowd) + 1]));
        for (const glm::vec3 from : {glm::vec3(0, 5, 0), glm::vec3(0.2f, 5, -0.1f), glm::vec3(-5, 0.3f, 0)}) {
            const auto hit = world.RayCast(from, -from, 10.0f, Bit(kFoodLayer));
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->collider, older);
        }
        // With the older one gone the newer answers, which shows that it was there to be hit all
        // the time.
        world.RemoveCollider(older);
        EXPECT_EQ(world.RayCast({0, 5, 0}, {0, -1, 0}, 10.0f, Bit(kFoodLayer))->collider, newer);
    }
}

}  // namespace
}  // namespace physics
