#pragma once

// Conversions between glm and Bullet, and the building of collision shapes from collider
// descriptions. Internal to the physics module.

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "platform/bullet/physics_types.h"

namespace physics::detail {

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose ToPose(const btTransform& t) { return Pose{ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

// A collision shape built for one collider, scaled, with what the body needs to know about it.
struct BuiltShape {
    std::unique_ptr<btConvexInternalShape> shape;
    btTransform inOwner;   // shape frame in the owning object's frame (the scaled centre)
    float volume = 0.0f;   // for spreading a body's mass over its colliders
    float thinnest = 0.0f; // smallest half extent, for continuous collision
    bool round = false;    // rolls: gets rolling friction
};

BuiltShape BuildShape(const ColliderShape& shape, glm::vec3 scale);

}  // namespace physics::detail
