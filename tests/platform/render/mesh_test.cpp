// Procedural meshes: every kind is well formed, watertight where it should be, faces outward and
// has its unit size.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <tuple>

#include "platform/render/mesh.h"

namespace {

// A volume of 0 does double duty: it also tells the test that the mesh must report itself as not
// closed.
struct MeshCase {
    const char* name;
    MeshShape shape;
    std::optional<Bounds> bounds;  // expected exactly (to 1e-5) when given
    float volume;  // analytic volume of the smooth shape; 0 for open meshes
    float volumeTolerance = 0.06f;  // relative; coarse tessellations lose more
};
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

MeshShape Shape(MeshKind kind) {
    MeshShape s;
    s.kind = kind;
    return s;
}
// Takes the shape by value and returns the changed copy, so calls can be nested to set several
// fields and the shape passed in stays as it was.
MeshShape With(MeshShape s, auto MeshShape::*field, auto value) {
    s.*field = value;
    return s;
}

const float kPi = 3.14159265f;
const Bounds kUnit{glm::vec3(-0.5f), glm::vec3(0.5f)};

// Rounded box of side 1 and corner radius r: inner box, face slabs, edge quarter-cylinders, corner eighths.
float RoundedBoxVolume(float r) {
    // For r = 0.1 the inner side is 0.8, and the sum is 0.512 + 0.384 + 0.0754 + 0.0042 = 0.9756.
    // At r = 0.5 the inner side is 0 and only the sphere, pi / 6, remains.
    const float a = 1.0f - 2.0f * r;
    return a * a * a + 6.0f * a * a * r + 3.0f * kPi * a * r * r + 4.0f / 3.0f * kPi * r * r * r;
}

// Expected values lean on the defaults of MeshShape, so changing a default radius or length means
// changing them here. The capsule is 2 high and 1 wide: a cylinder of height 1 (pi / 4) plus two
// half spheres (pi / 6). The sphere of 7 segments and 5 rings has no exact bounds to check and
// loses more volume, hence its 0.25.
const MeshCase kCases[] = {
    {"Cube", Shape(MeshKind::Cube), kUnit, 1.0f},
    {"RoundedBox", Shape(MeshKind::RoundedBox), kUnit, RoundedBoxVolume(0.1f)},
    {"RoundedBoxFullyRound", With(With(Shape(MeshKind::RoundedBox), &MeshShape::cornerRadius, 0.5f), &MeshShape::cornerSegments, 6), kUnit,
     kPi / 6.0f},
    {"Sphere", Shape(MeshKind::Sphere), kUnit, kPi / 6.0f},
    {"SphereCoarseOdd", With(With(Shape(MeshKind::Sphere), &MeshShape::segments, 7), &MeshShape::rings, 5), std::nullopt, kPi / 6.0f,
     0.25f},
    {"Hemisphere", Shape(MeshKind::Hemisphere), Bounds{{-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}}, kPi / 12.0f},
    {"Cylinder", Shape(MeshKind::Cylinder), kUnit, kPi / 4.0f},
    {"Cone", Shape(MeshKind::Cone), kUnit, kPi / 12.0f},
    {"Capsule", Shape(MeshKind::Capsule), Bounds{{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}}, kPi / 4.0f + kPi / 6.0f},
    {"CapsuleNoStraightPart", With(Shape(MeshKind::Capsule), &MeshShape::length, 1.0f), kUnit, kPi / 6.0f},
    {"Torus", Shape(MeshKind::Torus), Bounds{{-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}}, 2.0f * kPi* kPi * 0.35f * 0.15f * 0.15f},
    {"Wedge", Shape(MeshKind::Wedge), kUnit, 0.5f},
    {"Quad", Shape(MeshKind::Quad), Bounds{{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}}, 0.0f},
};

class MeshKinds : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshKinds, IsWellFormedAndHasItsUnitSize) {
    const MeshCase& c = GetParam();
    const MeshData m = GenerateMesh(c.shape);

    // These checks are fatal because the loops below use the indices to read positions and normals
    // without checking again.
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
    EXPECT_EQ(m.closed, c.volume > 0.0f);

    // Each triangle winds counter-clockwise seen from the side its vertex normals point to.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
        // The cross product's length is twice the triangle's area, so a value near zero means that
        // corners coincide or lie on one line.
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
        // Smooth normals lean away from the flat face, so each needs only to be within 90 degrees
        // of it.
        for (uint32_t v : {a, b, d}) ASSERT_GT(glm::dot(glm::normalize(face), m.normals[v]), 0.0f) << "triangle " << t / 3;
    }

    if (c.bounds) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.bounds.min[axis], c.bounds->min[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(m.bounds.max[axis], c.bounds->max[axis], 1e-5f) << "axis " << axis;
        }
    }

    if (!m.closed) return;
    // Watertight: with coincident positions welded, every directed edge is matched by exactly one
    // edge running the other way.
    std::map<std::tuple<long, long, long>, int> weld;
    std::vector<int> id(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // Corners with several normals are stored as several vertices at one position. Rounding to
        // 1/10000 gives them one key despite small float differences.
        const glm::vec3 q = glm::round(m.positions[i] * 1e4f);
        // A new position gets the current map size as its number: 0, then 1, and so on. For a
        // known one emplace inserts nothing and returns the earlier entry.
        id[i] = weld.emplace(std::make_tuple(long(q.x), long(q.y), long(q.z)), int(weld.size())).first->second;
    }
    std::map<std::pair<int, int>, int> edges;
    double volume = 0.0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const int v[3] = {id[m.indices[t]], id[m.indices[t + 1]], id[m.indices[t + 2]]};
        // Edges keep their direction: a triangle 0, 1, 2 counts (0, 1), (1, 2) and (2, 0), and its
        // neighbour across the first edge must supply (1, 0).
        for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
        const glm::vec3& p0 = m.positions[m.indices[t]];
        // Signed volume of the tetrahedron from the origin to this triangle. Over a closed surface
        // the parts outside the shape cancel; inward winding would make the sum negative.
        volume += glm::dot(p0, glm::cross(m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]])) / 6.0;
    }
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << "edge used twice the same way";
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge";
    }
    // Outward faces give a positive volume, close to the smooth shape's.
    EXPECT_NEAR(volume, c.volume, c.volume * c.volumeTolerance);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, MeshKinds, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

TEST(MeshLibrary, SharesOneMeshPerShapeIgnoringUnusedParameters) {
    MeshShape cube = Shape(MeshKind::Cube);
    MeshShape cubeOtherTorus = cube;
    cubeOtherTorus.majorRadius = 3.0f;
    // Compares the returned pointers, so it checks for one shared mesh and not merely equal
    // contents. A cube has no use for majorRadius, so that field must not split the cache.
    EXPECT_EQ(MeshLibrary::Get(cube), MeshLibrary::Get(cubeOtherTorus));

    MeshShape round = Shape(MeshKind::RoundedBox);
    MeshShape rounder = round;
    rounder.cornerRadius = 0.2f;
    EXPECT_NE(MeshLibrary::Get(round), MeshLibrary::Get(rounder));
    EXPECT_GT(MeshLibrary::Get(round)->positions.size(), MeshLibrary::Get(cube)->positions.size());

    // No rounding left is the cube itself.
    MeshShape sharp = round;
    sharp.cornerRadius = 0.0f;
    EXPECT_EQ(MeshLibrary::Get(sharp), MeshLibrary::Get(cube));
}

TEST(MeshLibrary, ClampsCountsFromSceneDataToASaneSize) {
    MeshShape huge = Shape(MeshKind::Sphere);
    huge.segments = 1'000'000'000;
    huge.rings = -5;
    const MeshData m = GenerateMesh(huge);
    // The limit is 65,792 vertices in place of a billion segments, and the negative ring count
    // must still produce triangles.
    EXPECT_LE(m.positions.size(), 256u * 257u);
    EXPECT_FALSE(m.indices.empty());
}

}  // namespace
