#include "platform/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <glm/gtc/constants.hpp>

MeshShape MeshShape::Canonical() const {
    MeshShape c;
    c.kind = kind;
    // Everything a kind ignores is zeroed so that, say, two cubes with different torus radii
    // share one mesh.
    c.cornerRadius = 0.0f;
    c.cornerSegments = 0;
    c.majorRadius = 0.0f;
    c.minorRadius = 0.0f;
    c.length = 0.0f;
    c.segments = 0;
    c.rings = 0;
    const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    switch (kind) {
        case MeshKind::RoundedBox:
            c.cornerRadius = std::clamp(finite(cornerRadius, 0.0f), 0.0f, 0.5f);
            c.cornerSegments = std::clamp(cornerSegments, 1, 64);
            if (c.cornerRadius <= 1e-4f) {  // no rounding left: it is a cube
                c.kind = MeshKind::Cube;
                c.cornerRadius = 0.0f;
                c.cornerSegments = 0;
            }
            break;
        case MeshKind::Torus:
            c.majorRadius = std::max(finite(majorRadius, 0.35f), 1e-3f);
            c.minorRadius = std::clamp(finite(minorRadius, 0.15f), 1e-3f, c.majorRadius);
            c.segments = std::clamp(segments, 3, 256);
            c.rings = std::clamp(rings, 3, 256);
            break;
        case MeshKind::Capsule: c.length = std::clamp(finite(length, 2.0f), 1.0f, 1000.0f); [[fallthrough]];
        case MeshKind::Sphere:
        case MeshKind::Hemisphere:
            c.segments = std::clamp(segments, 3, 256);
            c.rings = std::clamp(rings, 2, 256);
            break;
        case MeshKind::Cylinder:
        case MeshKind::Cone: c.segments = std::clamp(segments, 3, 256); break;
        case MeshKind::Cube:
        case MeshKind::Wedge:
        case MeshKind::Quad: break;
    }
    return c;
}

bool MeshShape::operator<(const MeshShape& o) const {
    return std::tie(kind, cornerRadius, cornerSegments, majorRadius, minorRadius, length, segments, rings) <
           std::tie(o.kind, o.cornerRadius, o.cornerSegments, o.majorRadius, o.minorRadius, o.length, o.segments, o.rings);
}

namespace {

constexpr float kPi = glm::pi<float>();

class Builder {
public:
    uint32_t Vertex(const glm::vec3& p, const glm::vec3& n) {
        m.positions.push_back(p);
        m.normals.push_back(glm::normalize(n));
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // Corners a, b, c, d counter-clockwise seen from outside.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat convex face; the corners are reordered if they wind against `normal`.
    void Polygon(std::vector<glm::vec3> corners, const glm::vec3& normal) {
        if (glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), normal) < 0.0f)
            std::reverse(corners.begin(), corners.end());
        const uint32_t first = Vertex(corners[0], normal);
        for (size_t i = 1; i < corners.size(); ++i) Vertex(corners[i], normal);
        for (uint32_t i = 1; i + 1 < corners.size(); ++i) Triangle(first, first + i, first + i + 1);
    }

    MeshData Finish(bool closed) {
        m.closed = closed;
        if (!m.positions.empty()) {
            m.bounds.min = m.bounds.max = m.positions.front();
            for (const auto& p : m.positions) m.bounds.Encapsulate(p);
        }
        return std::move(m);
    }

private:
    MeshData m;
};

// A surface of revolution about y. A profile is walked from the top down along the outside; each
// point is a ring (radius, height) with the profile's outward normal (radial, vertical). A ring of
// radius 0 is a pole, closed with a fan. Separate strips meet at hard edges (a cylinder's rims).
struct ProfilePoint {
    float radius, y, normalRadial, normalY;
};

void Lathe(Builder& b, const std::vector<ProfilePoint>& strip, int segments) {
    const float step = 2.0f * kPi / static_cast<float>(segments);
    const auto around = [](float r, float angle) { return glm::vec3(r * std::cos(angle), 0.0f, -r * std::sin(angle)); };
    std::vector<uint32_t> previous;
    bool previousPole = false;
    for (size_t k = 0; k < strip.size(); ++k) {
        const ProfilePoint& p = strip[k];
        const bool pole = p.radius <= 0.0f;
        std::vector<uint32_t> ring(segments);
        for (int s = 0; s < segments; ++s) {
            // A pole gets one vertex per segment, with the normal of the segment's middle, so a
            // cone's tip shades smoothly.
            const float angle = step * (static_cast<float>(s) + (pole ? 0.5f : 0.0f));
            const glm::vec3 position = around(p.radius, angle) + glm::vec3(0.0f, p.y, 0.0f);
            const glm::vec3 normal = around(p.normalRadial, angle) + glm::vec3(0.0f, p.normalY, 0.0f);
            ring[s] = b.Vertex(position, normal);
        }
        if (k > 0) {
            for (int s = 0; s < segments; ++s) {
                const int t = (s + 1) % segments;
                const uint32_t a = previous[s], bb = previous[t], c = ring[s], d = ring[t];
                if (previousPole) b.Triangle(c, d, a);
                else if (pole) b.Triangle(c, bb, a);
                else b.Quad(c, d, bb, a);
            }
        }
        previous = std::move(ring);
        previousPole = pole;
    }
}

// Points of a circular arc in the profile, from angle `from` to `to` (radians from the +y axis),
// around (0, centreY) with radius r; `steps` intervals.
void Arc(std::vector<ProfilePoint>& out, float centreY, float r, float from, float to, int steps, bool skipFirst) {
    for (int i = skipFirst ? 1 : 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        float s = std::sin(a), c = std::cos(a);
        // Exact poles and equators: a pole must have radius 0, and the bounds must be exact.
        if (std::abs(s) < 1e-6f) s = 0.0f;
        if (std::abs(c) < 1e-6f) c = 0.0f;
        out.push_back({r * s, centreY + r * c, s, c});
    }
}

MeshData Cube() {
    Builder b;
    const std::array<glm::vec3, 6> normals = {glm::vec3(1, 0, 0),  glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                                              glm::vec3(0, -1, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : normals) {
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        b.Polygon({c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f, c - u * 0.5f + v * 0.5f}, n);
    }
    return b.Finish(true);
}

// Each face is a grid pushed out from an inner box of half size h = 0.5 - r: a grid point p on the
// unit cube's face lands at clamp(p) + r * normalize(p - clamp(p)). Samples along each axis are
// spaced by the tangent of the angle, so the rounded edges get even steps, and the faces meet at
// identical positions on the cube's edges.
MeshData RoundedBox(float r, int steps) {
    const float h = 0.5f - r;
    std::vector<float> positive;
    for (int k = 0; k <= steps; ++k) {
        const float a = 0.25f * kPi * static_cast<float>(k) / static_cast<float>(steps);
        positive.push_back(k == 0 ? h : k == steps ? 0.5f : h + r * std::tan(a));
    }
    std::vector<float> samples;
    for (auto it = positive.rbegin(); it != positive.rend(); ++it) samples.push_back(-*it);
    for (size_t k = (h <= 1e-5f ? 1 : 0); k < positive.size(); ++k) samples.push_back(positive[k]);
    if (h <= 1e-5f) samples[positive.size() - 1] = 0.0f;

    Builder b;
    const std::array<glm::vec3, 6> normals = {glm::vec3(1, 0, 0),  glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                                              glm::vec3(0, -1, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1)};
    const size_t n = samples.size();
    for (const glm::vec3& face : normals) {
        const glm::vec3 u = std::abs(face.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(face, u);
        std::vector<uint32_t> grid(n * n);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                const glm::vec3 p = face * 0.5f + u * samples[i] + v * samples[j];
                const glm::vec3 inner = glm::clamp(p, glm::vec3(-h), glm::vec3(h));
                const glm::vec3 dir = glm::normalize(p - inner);
                grid[i * n + j] = b.Vertex(inner + dir * r, dir);
            }
        for (size_t i = 0; i + 1 < n; ++i)
            for (size_t j = 0; j + 1 < n; ++j)
                b.Quad(grid[i * n + j], grid[(i + 1) * n + j], grid[(i + 1) * n + j + 1], grid[i * n + j + 1]);
    }
    return b.Finish(true);
}

MeshData Sphere(int segments, int rings) {
    Builder b;
    std::vector<ProfilePoint> strip;
    Arc(strip, 0.0f, 0.5f, 0.0f, kPi, rings, false);
    Lathe(b, strip, segments);
    return b.Finish(true);
}

MeshData Hemisphere(int segments, int rings) {
    Builder b;
    std::vector<ProfilePoint> dome;
    Arc(dome, 0.0f, 0.5f, 0.0f, 0.5f * kPi, std::max(1, rings / 2), false);
    Lathe(b, dome, segments);
    Lathe(b, {{0.5f, 0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f, -1.0f}}, segments);
    return b.Finish(true);
}

MeshData Cylinder(int segments) {
    Builder b;
    Lathe(b, {{0.0f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}}, segments);
    Lathe(b, {{0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 0.0f}}, segments);
    Lathe(b, {{0.5f, -0.5f, 0.0f, -1.0f}, {0.0f, -0.5f, 0.0f, -1.0f}}, segments);
    return b.Finish(true);
}

MeshData Cone(int segments) {
    Builder b;
    // The side rises 1 over a run of 0.5: its outward normal is (1, 0.5) normalised.
    const float nr = 2.0f / std::sqrt(5.0f), ny = 1.0f / std::sqrt(5.0f);
    Lathe(b, {{0.0f, 0.5f, nr, ny}, {0.5f, -0.5f, nr, ny}}, segments);
    Lathe(b, {{0.5f, -0.5f, 0.0f, -1.0f}, {0.0f, -0.5f, 0.0f, -1.0f}}, segments);
    return b.Finish(true);
}

MeshData Capsule(float length, int segments, int rings) {
    Builder b;
    const float c = 0.5f * length - 0.5f;  // height of the caps' centres
    const int half = std::max(1, rings / 2);
    std::vector<ProfilePoint> strip;
    Arc(strip, c, 0.5f, 0.0f, 0.5f * kPi, half, false);
    // With no straight part the two equators coincide; one ring serves both caps.
    Arc(strip, -c, 0.5f, 0.5f * kPi, kPi, half, c <= 1e-5f);
    Lathe(b, strip, segments);
    return b.Finish(true);
}

MeshData Torus(float major, float minor, int segments, int sides) {
    Builder b;
    std::vector<uint32_t> grid(static_cast<size_t>(segments) * sides);
    for (int i = 0; i < segments; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 out(std::cos(phi), 0.0f, -std::sin(phi));
        for (int j = 0; j < sides; ++j) {
            const float theta = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n = out * std::cos(theta) + glm::vec3(0.0f, std::sin(theta), 0.0f);
            grid[static_cast<size_t>(i) * sides + j] = b.Vertex(out * major + n * minor, n);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            const int i1 = (i + 1) % segments, j1 = (j + 1) % sides;
            b.Quad(grid[i * sides + j], grid[i1 * sides + j], grid[i1 * sides + j1], grid[i * sides + j1]);
        }
    return b.Finish(true);
}

MeshData Wedge() {
    Builder b;
    const glm::vec3 lbb(-0.5f, -0.5f, -0.5f), rbb(0.5f, -0.5f, -0.5f), lbf(-0.5f, -0.5f, 0.5f), rbf(0.5f, -0.5f, 0.5f);
    const glm::vec3 ltb(-0.5f, 0.5f, -0.5f), rtb(0.5f, 0.5f, -0.5f);
    b.Polygon({lbb, rbb, rbf, lbf}, {0, -1, 0});  // bottom
    b.Polygon({lbb, ltb, rtb, rbb}, {0, 0, -1});  // back
    b.Polygon({ltb, lbf, rbf, rtb}, glm::normalize(glm::vec3(0, 1, 1)));  // slope
    b.Polygon({lbb, lbf, ltb}, {-1, 0, 0});
    b.Polygon({rbb, rtb, rbf}, {1, 0, 0});
    return b.Finish(true);
}

MeshData Quad() {
    Builder b;
    b.Polygon({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}}, {0, 0, -1});
    return b.Finish(false);
}

}  // namespace

MeshData GenerateMesh(const MeshShape& shape) {
    const MeshShape s = shape.Canonical();
    switch (s.kind) {
        case MeshKind::Cube: return Cube();
        case MeshKind::RoundedBox: return RoundedBox(s.cornerRadius, s.cornerSegments);
        case MeshKind::Sphere: return Sphere(s.segments, s.rings);
        case MeshKind::Hemisphere: return Hemisphere(s.segments, s.rings);
        case MeshKind::Cylinder: return Cylinder(s.segments);
        case MeshKind::Cone: return Cone(s.segments);
        case MeshKind::Capsule: return Capsule(s.length, s.segments, s.rings);
        case MeshKind::Torus: return Torus(s.majorRadius, s.minorRadius, s.segments, s.rings);
        case MeshKind::Wedge: return Wedge();
        case MeshKind::Quad: return Quad();
    }
    return Cube();
}

namespace {
struct Cache {
    std::mutex mutex;
    std::map<MeshShape, std::shared_ptr<const MeshData>> meshes;
};
Cache& TheCache() {
    static Cache c;
    return c;
}
}  // namespace

std::shared_ptr<const MeshData> MeshLibrary::Get(const MeshShape& shape) {
    const MeshShape key = shape.Canonical();
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    auto& slot = cache.meshes[key];
    if (!slot) slot = std::make_shared<const MeshData>(GenerateMesh(key));
    return slot;
}

size_t MeshLibrary::CachedCount() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    return cache.meshes.size();
}
