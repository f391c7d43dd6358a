// Polyhedral features are computed once per distinct shape and copied to every later shape of the
// same dimensions, in this launch and, through the bytes a cache saves, in later ones: the copies
// must be exactly what Bullet would have computed.
#include <gtest/gtest.h>

#include <string>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include "platform/bullet/bullet_shapes.h"
#include "platform/bullet/physics_world.h"

namespace physics {
namespace {

void ExpectSameFeatures(const btConvexPolyhedron& a, const btConvexPolyhedron& b) {
    ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
    for (int i = 0; i < a.m_vertices.size(); ++i) EXPECT_EQ(a.m_vertices[i], b.m_vertices[i]);
    ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
    for (int i = 0; i < a.m_faces.size(); ++i) {
        ASSERT_EQ(a.m_faces[i].m_indices.size(), b.m_faces[i].m_indices.size());
        for (int k = 0; k < a.m_faces[i].m_indices.size(); ++k) EXPECT_EQ(a.m_faces[i].m_indices[k], b.m_faces[i].m_indices[k]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a.m_faces[i].m_plane[k], b.m_faces[i].m_plane[k]);
    }
    ASSERT_EQ(a.m_uniqueEdges.size(), b.m_uniqueEdges.size());
    for (int i = 0; i < a.m_uniqueEdges.size(); ++i) EXPECT_EQ(a.m_uniqueEdges[i], b.m_uniqueEdges[i]);
    EXPECT_EQ(a.m_localCenter, b.m_localCenter);
    EXPECT_EQ(a.m_extents, b.m_extents);
    EXPECT_EQ(a.m_radius, b.m_radius);
    EXPECT_EQ(a.mC, b.mC);
    EXPECT_EQ(a.mE, b.mE);
}

const btConvexPolyhedron& Features(detail::BuiltShape& built) {
    built.EnsureFeatures();  // made when a contact first needs them
    const auto* shape = static_cast<const btPolyhedralConvexShape*>(built.shape.get());
    EXPECT_NE(shape->getConvexPolyhedron(), nullptr);
    return *shape->getConvexPolyhedron();
}

TEST(ShapeCache, EachDistinctShapeIsComputedOnceAndCopiedExactly) {
    struct Case {
        ColliderShape shape;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {ColliderShape::Box({0.32f, 0.12f, 0.32f}, {}), glm::vec3(1.0f)},
        {ColliderShape::Box({0.16f, 0.12f, 0.32f}, {}), glm::vec3(2.0f, 1.0f, 1.0f)},  // the same box, scaled
        {ColliderShape::Box({0.32f, 0.12f, 0.33f}, {}), glm::vec3(1.0f)},
        {ColliderShape::Cylinder(0.1f, 0.3f, 1, {}), glm::vec3(1.0f)},
        {ColliderShape::Cylinder(0.1f, 0.3f, 0, {}), glm::vec3(1.0f)},  // another axis, another prism
    };
    detail::ShapeCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape type " << int(c.shape.type) << " axis " << c.shape.axis);
        detail::BuiltShape fresh = detail::BuildShape(c.shape, c.scale);
        detail::BuiltShape first = detail::BuildShape(c.shape, c.scale, &cache);
        detail::BuiltShape again = detail::BuildShape(c.shape, c.scale, &cache);
        ExpectSameFeatures(Features(fresh), Features(first));
        ExpectSameFeatures(Features(fresh), Features(again));
    }
    EXPECT_EQ(cache.computed(), 4u);
    EXPECT_EQ(cache.size(), 4u);
}

TEST(ShapeCache, SavedFeaturesBuildTheSameShapesInALaterLaunchWithoutComputing) {
    const ColliderShape shapes[] = {ColliderShape::Box({0.32f, 0.12f, 0.2f}, {}), ColliderShape::Cylinder(0.1f, 0.3f, 2, {})};
    detail::ShapeCache first;
    for (const ColliderShape& shape : shapes) detail::BuildShape(shape, glm::vec3(1.0f), &first).EnsureFeatures();
    const std::string bytes = first.Save();

    detail::ShapeCache later;
    ASSERT_TRUE(later.Load(bytes));
    for (const ColliderShape& shape : shapes) {
        detail::BuiltShape fresh = detail::BuildShape(shape, glm::vec3(1.0f));
        detail::BuiltShape cached = detail::BuildShape(shape, glm::vec3(1.0f), &later);
        ExpectSameFeatures(Features(fresh), Features(cached));
    }
    EXPECT_EQ(later.computed(), 0u);
    EXPECT_EQ(later.Save(), bytes);

    // Damaged bytes are refused whole: the shapes are computed again, never built from them.
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x40;
    for (const std::string& damaged : {std::string(), bytes.substr(0, bytes.size() - 1), flipped, "not a cache" + bytes}) {
        detail::ShapeCache cache;
        EXPECT_FALSE(cache.Load(damaged));
        EXPECT_EQ(cache.size(), 0u);
    }
}

TEST(ShapeCache, OnlyContactsWithAPrismComputeFeatures) {
    // Box against box has Bullet's exact test and never reads them: a scene of boxes (the game's
    // food, walls and slots) computes none; a prism that lands on a box needs both its own and
    // the box's.
    PhysicsWorld world;
    const auto add = [&world](MotionType motion, glm::vec3 at, const ColliderShape& shape, bool trigger = false) {
        BodyDesc b;
        b.motion = motion;
        b.pose.position = at;
        ColliderDesc d;
        d.shape = shape;
        d.isTrigger = trigger;
        world.AddCollider(world.CreateBody(b), d);
    };
    add(MotionType::Static, {0, -0.5f, 0}, ColliderShape::Box({8, 1, 8}));
    add(MotionType::Static, {0, 0.1f, 0}, ColliderShape::Box({1, 0.2f, 1}), true);
    add(MotionType::Dynamic, {0, 0.3f, 0}, ColliderShape::Box({0.4f, 0.4f, 0.4f}));
    add(MotionType::Dynamic, {0, 0.8f, 0}, ColliderShape::Box({0.3f, 0.2f, 0.3f}));
    for (int i = 0; i < 50; ++i) world.Step(0.02f);
    EXPECT_EQ(world.ShapeFeaturesComputed(), 0u);

    add(MotionType::Dynamic, {3, 0.4f, 0}, ColliderShape::Cylinder(0.3f, 0.5f));
    for (int i = 0; i < 50; ++i) world.Step(0.02f);
    EXPECT_EQ(world.ShapeFeaturesComputed(), 2u);  // the prism and the floor
}

}  // namespace
}  // namespace physics
