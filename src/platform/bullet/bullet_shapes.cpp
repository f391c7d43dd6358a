#include "platform/bullet/bullet_shapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/compat.h"

namespace physics::detail {
namespace {

// Bullet keeps a collision margin inside boxes and rounds their edges by it. Its default (0.04) is
// meant for metre-sized crates; a small margin, never more than a tenth of the thinnest side,
// keeps the edges of small food sharp. Box pairs use an exact box-box test anyway.
constexpr float kMaxMargin = 0.005f;
constexpr float kMarginFraction = 0.1f;
// Hulls get their margin outside; it only matters against spheres and capsules, and to rays.
constexpr float kHullMargin = 0.001f;
// Sides of the prism that stands in for a cylinder.
constexpr int kCylinderSides = 12;
// Degenerate sizes (a zero scale during an animation) would make Bullet divide by zero.
constexpr float kMinExtent = 1e-4f;

float SafeMargin(float thinnest) { return std::min(kMaxMargin, kMarginFraction * thinnest); }

int ClampAxis(int axis) { return axis < 0 || axis > 2 ? 1 : axis; }

// Radial scale of a shape around an axis: round shapes cannot be elliptic, so the larger of the
// two other scales wins (the collider grows rather than letting things sink into it).
float RadialScale(glm::vec3 absScale, int axis) {
    switch (axis) {
        case 0: return std::max(absScale.y, absScale.z);
        case 2: return std::max(absScale.x, absScale.y);
        default: return std::max(absScale.x, absScale.z);
    }
}

// Bullet's own cylinder collides through GJK with one or a few points per step, and a cylinder
// standing on its flat end rocks, spins and topples out of a stack. A prism with polyhedral
// features gets a whole contact face by clipping, and rests like a box. Its corner radius is
// chosen so that its cross-section has the circle's area (corners 2.3 % outside the circle, flats
// 1.2 % inside). Twelve sides rest as well as more and cost less.
std::unique_ptr<btConvexHullShape> MakePrism(int axis, float radius, float halfHeight, ShapeCache* cache) {
    const float n = float(kCylinderSides);
    const float corner = radius * std::sqrt(2.0f * glm::pi<float>() / (n * std::sin(2.0f * glm::pi<float>() / n)));
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    auto hull = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < kCylinderSides; ++i) {
        // Half a side's turn, so that flats face the principal directions.
        const float angle = 2.0f * glm::pi<float>() * (float(i) + 0.5f) / n;
        for (const float end : {-halfHeight, halfHeight}) {
            btVector3 p(0, 0, 0);
            p[axis] = end;
            p[u] = corner * std::cos(angle);
            p[v] = corner * std::sin(angle);
            hull->addPoint(p, false);
        }
    }
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    if (!cache) hull->initializePolyhedralFeatures();  // else when a contact needs them (EnsureFeatures)
    return hull;
}

// Lets the cache hand a shape its features: Bullet keeps them in a protected member that it
// frees with btAlignedFree.
struct FeatureAccess : btPolyhedralConvexShape {
    static void Set(btPolyhedralConvexShape& shape, const btConvexPolyhedron& features) {
        constexpr btConvexPolyhedron* btPolyhedralConvexShape::*member = &FeatureAccess::m_polyhedron;
        void* mem = btAlignedAlloc(sizeof(btConvexPolyhedron), 16);
        shape.*member = new (mem) btConvexPolyhedron(features);
    }
};

}  // namespace

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

void ShapeCache::Free::operator()(btConvexPolyhedron* p) const {
    p->~btConvexPolyhedron();
    btAlignedFree(p);
}

void ShapeCache::InitializeFeatures(btPolyhedralConvexShape& shape, uint32_t kind, glm::vec3 dimensions, float margin) {
    const Key key{kind, compat::bit_cast<uint32_t>(dimensions.x), compat::bit_cast<uint32_t>(dimensions.y),
                  compat::bit_cast<uint32_t>(dimensions.z), compat::bit_cast<uint32_t>(margin)};
    auto it = m_features.find(key);
    if (it == m_features.end()) {
        shape.initializePolyhedralFeatures();
        ++m_computed;
        if (!shape.getConvexPolyhedron()) return;
        if (m_features.size() >= kMaxEntries) m_features.clear();
        void* mem = btAlignedAlloc(sizeof(btConvexPolyhedron), 16);
        m_features.emplace(key, std::unique_ptr<btConvexPolyhedron, Free>(new (mem) btConvexPolyhedron(*shape.getConvexPolyhedron())));
        return;
    }
    FeatureAccess::Set(shape, *it->second);
}

// --- keeping the copies ---------------------------------------------------------------------------

namespace {

constexpr char kMagic[8] = {'T', 'F', 'S', 'H', 'A', 'P', 'E', '1'};
// No shape of ours comes near these; a count past them is a damaged file.
constexpr uint32_t kMaxVertices = 256, kMaxFaces = 256, kMaxFaceIndices = 64;

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

class Writer {
public:
    template <class T>
    void Put(const T& value) {
        m_out.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    // All four lanes: the copy a shape gets is the computed one to the bit.
    void Put(const btVector3& v) { m_out.append(reinterpret_cast<const char*>(v.m_floats), sizeof(v.m_floats)); }
    std::string& bytes() { return m_out; }

private:
    std::string m_out;
};

class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    template <class T>
    bool Get(T& value) {
        if (m_in.size() < sizeof(T)) return false;
        std::memcpy(&value, m_in.data(), sizeof(T));
        m_in.remove_prefix(sizeof(T));
        return true;
    }
    bool Get(btVector3& v) {
        if (m_in.size() < sizeof(v.m_floats)) return false;
        std::memcpy(v.m_floats, m_in.data(), sizeof(v.m_floats));
        m_in.remove_prefix(sizeof(v.m_floats));
        return true;
    }
    bool done() const { return m_in.empty(); }

private:
    std::string_view m_in;
};

}  // namespace

std::string ShapeCache::Save() const {
    Writer w;
    w.bytes().append(kMagic, sizeof kMagic);
    w.Put(uint32_t(btGetVersion()));
    w.Put(uint32_t(sizeof(btScalar)));
    w.Put(uint32_t(m_features.size()));
    for (const auto& [key, p] : m_features) {
        std::apply([&w](auto... part) { (w.Put(part), ...); }, key);
        w.Put(uint32_t(p->m_vertices.size()));
        for (int i = 0; i < p->m_vertices.size(); ++i) w.Put(p->m_vertices[i]);
        w.Put(uint32_t(p->m_faces.size()));
        for (int i = 0; i < p->m_faces.size(); ++i) {
            const btFace& face = p->m_faces[i];
            w.Put(uint32_t(face.m_indices.size()));
            for (int k = 0; k < face.m_indices.size(); ++k) w.Put(int32_t(face.m_indices[k]));
            for (const btScalar c : face.m_plane) w.Put(c);
        }
        w.Put(uint32_t(p->m_uniqueEdges.size()));
        for (int i = 0; i < p->m_uniqueEdges.size(); ++i) w.Put(p->m_uniqueEdges[i]);
        w.Put(p->m_localCenter);
        w.Put(p->m_extents);
        w.Put(p->m_radius);
        w.Put(p->mC);
        w.Put(p->mE);
    }
    w.Put(Fnv1a(w.bytes()));
    return std::move(w.bytes());
}

bool ShapeCache::Load(std::string_view bytes) {
    if (bytes.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body.size(), sizeof sum);
    if (sum != Fnv1a(body)) return false;

    Reader r(body.substr(sizeof kMagic));
    uint32_t version = 0, scalar = 0, count = 0;
    if (!r.Get(version) || !r.Get(scalar) || !r.Get(count)) return false;
    if (version != uint32_t(btGetVersion()) || scalar != sizeof(btScalar) || count > kMaxEntries) return false;
    decltype(m_features) loaded;
    for (uint32_t e = 0; e < count; ++e) {
        uint32_t part[5] = {};
        for (uint32_t& k : part)
            if (!r.Get(k)) return false;
        const Key key{part[0], part[1], part[2], part[3], part[4]};
        uint32_t vertices = 0, faces = 0, edges = 0;
        if (!r.Get(vertices) || vertices > kMaxVertices) return false;
        void* mem = btAlignedAlloc(sizeof(btConvexPolyhedron), 16);
        std::unique_ptr<btConvexPolyhedron, Free> p(new (mem) btConvexPolyhedron());
        p->m_vertices.resize(int(vertices));
        for (uint32_t i = 0; i < vertices; ++i)
            if (!r.Get(p->m_vertices[int(i)])) return false;
        if (!r.Get(faces) || faces > kMaxFaces) return false;
        p->m_faces.resize(int(faces));
        for (uint32_t i = 0; i < faces; ++i) {
            btFace& face = p->m_faces[int(i)];
            uint32_t indices = 0;
            if (!r.Get(indices) || indices > kMaxFaceIndices) return false;
            face.m_indices.resize(int(indices));
            for (uint32_t k = 0; k < indices; ++k) {
                int32_t index = -1;
                if (!r.Get(index) || index < 0 || uint32_t(index) >= vertices) return false;
                face.m_indices[int(k)] = index;
            }
            for (btScalar& c : face.m_plane)
                if (!r.Get(c)) return false;
        }
        if (!r.Get(edges) || edges > kMaxVertices) return false;
        p->m_uniqueEdges.resize(int(edges));
        for (uint32_t i = 0; i < edges; ++i)
            if (!r.Get(p->m_uniqueEdges[int(i)])) return false;
        if (!r.Get(p->m_localCenter) || !r.Get(p->m_extents) || !r.Get(p->m_radius) || !r.Get(p->mC) || !r.Get(p->mE)) return false;
        loaded.emplace(key, std::move(p));
    }
    if (!r.done()) return false;
    for (auto& [key, p] : loaded) m_features.insert_or_assign(key, std::move(p));
    return true;
}

BuiltShape BuildShape(const ColliderShape& desc, glm::vec3 scale, ShapeCache* cache) {
    const glm::vec3 absScale = glm::abs(scale);
    BuiltShape built;
    built.inOwner.setIdentity();
    built.inOwner.setOrigin(ToBt(desc.center * scale));

    switch (desc.type) {
        case ShapeType::Box: {
            const glm::vec3 half = glm::max(glm::abs(desc.size) * absScale * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            built.thinnest = std::min({half.x, half.y, half.z});
            box->setMargin(SafeMargin(built.thinnest));
            // Faces for clipping against prisms; box against box keeps Bullet's exact test.
            if (!cache) box->initializePolyhedralFeatures();  // else when a contact needs them
            built.featuresKind = 0u;
            built.featuresDimensions = half;
            built.featuresMargin = box->getMargin();
            built.volume = 8.0f * half.x * half.y * half.z;
            built.shape = std::move(box);
            break;
        }
        case ShapeType::Sphere: {
            const float r = std::max(std::abs(desc.radius) * std::max({absScale.x, absScale.y, absScale.z}), kMinExtent);
            built.shape = std::make_unique<btSphereShape>(r);
            built.thinnest = r;
            built.volume = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
            built.round = true;
            break;
        }
        case ShapeType::Capsule: {
            const int axis = ClampAxis(desc.axis);
            const float r = std::max(std::abs(desc.radius) * RadialScale(absScale, axis), kMinExtent);
            const float total = std::abs(desc.height) * absScale[axis];
            const float straight = std::max(total - 2.0f * r, 0.0f);  // Bullet's height excludes the caps
            if (axis == 0) built.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 2) built.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else built.shape = std::make_unique<btCapsuleShape>(r, straight);
            built.thinnest = r;
            built.volume = glm::pi<float>() * r * r * (straight + 4.0f / 3.0f * r);
            built.round = true;
            break;
        }
        case ShapeType::Cylinder: {
            const int axis = ClampAxis(desc.axis);
            const float r = std::max(std::abs(desc.radius) * RadialScale(absScale, axis), kMinExtent);
            const float halfHeight = std::max(std::abs(desc.height) * absScale[axis] * 0.5f, kMinExtent);
            built.shape = MakePrism(axis, r, halfHeight, cache);
            built.featuresKind = 1u + unsigned(axis);
            built.prism = true;
            built.featuresDimensions = glm::vec3(r, halfHeight, 0.0f);
            built.featuresMargin = kHullMargin;
            built.thinnest = std::min(r, halfHeight);
            built.volume = glm::pi<float>() * r * r * 2.0f * halfHeight;
            built.round = true;
            break;
        }
    }
    if (cache && (desc.type == ShapeType::Box || desc.type == ShapeType::Cylinder)) built.featuresFrom = cache;
    return built;
}

void BuiltShape::EnsureFeatures() {
    if (!featuresFrom) return;
    featuresFrom->InitializeFeatures(static_cast<btPolyhedralConvexShape&>(*shape), featuresKind, featuresDimensions, featuresMargin);
    featuresFrom = nullptr;
}

}  // namespace physics::detail
