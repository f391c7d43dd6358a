#pragma once

// Plain data of the physics module: handles, shape and body descriptions, query results and
// trigger events. Everything is in glm types; nothing here knows about Bullet: the game's physics
// (platform/physics.h) and the Bullet world behind it (platform/bullet/) share these.

#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/enum_names.h"

namespace physics {

inline constexpr int kLayerCount = 32;

// One bit per layer.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

// Row i is the mask of the layers that layer i collides with. Collisions are symmetric: a pair of
// layers collides only when both rows allow it, so clearing either bit is enough to separate them.
using LayerMatrix = std::array<LayerMask, kLayerCount>;

constexpr LayerMatrix AllLayersCollide() {
    LayerMatrix m{};
    for (LayerMask& row : m) row = kAllLayers;
    return m;
}

// Handles stay small and comparable; a handle whose body or collider was removed stops being valid
// (the slot's generation moves on), so stale handles are caught instead of reaching a new owner.
struct BodyId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    explicit operator bool() const { return index != UINT32_MAX; }
    friend bool operator==(BodyId, BodyId) = default;
};

struct ColliderId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    explicit operator bool() const { return index != UINT32_MAX; }
    friend bool operator==(ColliderId, ColliderId) = default;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Cylinder };
TIFFIN_ENUM_NAMES(ShapeType, Box, Sphere, Capsule, Cylinder)
enum class MotionType : uint8_t { Static, Kinematic, Dynamic };
TIFFIN_ENUM_NAMES(MotionType, Static, Kinematic, Dynamic)

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    friend bool operator==(const Pose&, const Pose&) = default;
};

// Geometry in the frame of the object that owns the collider, before that object's scale.
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // Box: full extents.
    float radius = 0.5f;  // Sphere, Capsule, Cylinder.
    float height = 2.0f;  // Capsule: tip to tip (at least 2 radii). Cylinder: full height.
    int axis = 1;  // Capsule, Cylinder: 0 = X, 1 = Y, 2 = Z.

    static ColliderShape Box(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f));
    static ColliderShape Sphere(float radius, glm::vec3 center = glm::vec3(0.0f));
    static ColliderShape Capsule(float radius, float height, int axis = 1, glm::vec3 center = glm::vec3(0.0f));
    static ColliderShape Cylinder(float radius, float height, int axis = 1, glm::vec3 center = glm::vec3(0.0f));
};

struct ColliderDesc {
    ColliderShape shape;
    // Lossy world scale of the owning object. A negative component mirrors the object; only the
    // magnitude matters to the shape.
    glm::vec3 scale{1.0f};
    // Pose of the owning object relative to the body's object, in unscaled world units. Identity
    // when the collider sits on the body's own object; a child object's collider passes its offset.
    Pose localPose;
    int layer = 0;  // 0..31
    bool isTrigger = false;
    bool enabled = true;
    void* user = nullptr;  // Opaque; handed back in ray hits and trigger events.
};

struct BodyDesc {
    MotionType motion = MotionType::Static;
    Pose pose;
    float mass = 1.0f;  // Dynamic bodies only; spread over the solid colliders by volume.
    bool useGravity = true;
    float friction = 0.6f;
    float restitution = 0.0f;
    float linearDamping = 0.05f;
    float angularDamping = 0.1f;
    void* user = nullptr;  // Opaque; handed back with moved bodies.
};

// Tuning of the simulation. The defaults are what the game runs with; see physics_world.cpp for why.
struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int subSteps = 2;  // per Step(), so a 0.02 s step is simulated as two of 0.01 s
    int solverIterations = 10;
    bool allowSleeping = true;  // false keeps every body awake (benchmarks, debugging)
    LayerMatrix layerMatrix = AllLayersCollide();
};

enum class QueryTriggers : uint8_t { Hit, Ignore };

struct RayHit {
    ColliderId collider;
    BodyId body;
    void* user = nullptr;  // the collider's user pointer
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

enum class TriggerPhase : uint8_t { Enter, Stay, Exit };
TIFFIN_ENUM_NAMES(TriggerPhase, Enter, Stay, Exit)

// One event per overlapping pair; the caller tells both sides. `trigger` is a trigger collider
// (when both are triggers, the older one); `other` is the collider it overlaps.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderId trigger;
    ColliderId other;
    void* triggerUser = nullptr;
    void* otherUser = nullptr;
};

// A dynamic body that may have moved during the last Step, with its new pose.
struct MovedBody {
    BodyId body;
    void* user = nullptr;
    Pose pose;
};

// --- small definitions -------------------------------------------------------------------------

inline ColliderShape ColliderShape::Box(glm::vec3 size, glm::vec3 center) {
    ColliderShape s;
    s.type = ShapeType::Box;
    s.size = size;
    s.center = center;
    return s;
}

inline ColliderShape ColliderShape::Sphere(float radius, glm::vec3 center) {
    ColliderShape s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}

inline ColliderShape ColliderShape::Capsule(float radius, float height, int axis, glm::vec3 center) {
    ColliderShape s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    s.center = center;
    return s;
}

inline ColliderShape ColliderShape::Cylinder(float radius, float height, int axis, glm::vec3 center) {
    ColliderShape s;
    s.type = ShapeType::Cylinder;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    s.center = center;
    return s;
}

}  // namespace physics
