#pragma once
#include "platform/bullet/bullet_only.h"

// Conversions between glm and Bullet, and the building of collision shapes from collider
// descriptions. Internal to the physics module.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include <btBulletDynamicsCommon.h>

#include "platform/physics_types.h"

namespace physics::detail {

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose ToPose(const btTransform& t) { return Pose{ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

class ShapeCache;

// A collision shape built for one collider, scaled, with what the body needs to know about it.
struct BuiltShape {
    std::unique_ptr<btConvexInternalShape> shape;
    btTransform inOwner;  // shape frame in the owning object's frame (the scaled centre)
    float volume = 0.0f;  // for spreading a body's mass over its colliders
    float thinnest = 0.0f;  // smallest half extent, for continuous collision
    bool round = false;  // rolls: gets rolling friction
    bool prism = false;  // a cylinder's prism: its contacts with boxes and prisms clip faces

    // Built with a cache, a box or prism gets its polyhedral features only when a contact first
    // needs them: one with a prism on either side (box against box has Bullet's exact test, round
    // shapes GJK, and neither reads the features). A shape that never touches a prism (every box
    // of a scene made of boxes) never pays for them. Contacts call this before they are computed.
    void EnsureFeatures();
    ShapeCache* featuresFrom = nullptr;  // set while the features are still to come
    uint32_t featuresKind = 0;
    glm::vec3 featuresDimensions{0.0f};
    float featuresMargin = 0.0f;
};

// The polyhedral features of box and prism shapes (faces, edges, a hull computed by Bullet) cost
// about a million instructions each and depend only on the shape's exact dimensions. The cache
// keeps one copy per distinct shape and hands new shapes an identical copy, so rebuilding a
// collider (switched off and on, or re-scaled) gives bit for bit the same shape without the cost.
// Its copies can be kept across launches (Save, Load): a launch then computes only the shapes
// no earlier one met, and builds the others exactly as it would have.
class ShapeCache {
public:
    ShapeCache();
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // Gives `shape` its polyhedral features, computed once per distinct key.
    void InitializeFeatures(btPolyhedralConvexShape& shape, uint32_t kind, glm::vec3 dimensions, float margin);
    size_t size() const { return m_features.size(); }
    uint64_t computed() const { return m_computed; }

    // Every kept copy as bytes, checked by a sum and tied to this build of Bullet.
    std::string Save() const;
    // Takes the copies of bytes Save made; anything else (torn, changed, another Bullet) is
    // refused whole, and false returned.
    bool Load(std::string_view bytes);

private:
    // Animated scales make new dimensions every frame; past this many the cache starts again.
    static constexpr size_t kMaxEntries = 1024;
    using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;  // kind, float bits
    struct Free {
        void operator()(btConvexPolyhedron* p) const;
    };
    std::map<Key, std::unique_ptr<btConvexPolyhedron, Free>> m_features;
    uint64_t m_computed = 0;
};

// Builds the shape; with a cache, polyhedral features come from it.
BuiltShape BuildShape(const ColliderShape& shape, glm::vec3 scale, ShapeCache* cache = nullptr);

}  // namespace physics::detail
