#pragma once
// Colliders, rigid bodies, ray casts and trigger notifications as the game sees them. The world
// behind them is platform/bullet; a PhysicsScene ties it to the engine's physics step.
//
// A collider belongs to the nearest Rigidbody among its object and ancestors; without one it is
// static and sits where its object is. Kinematic bodies follow their object's transform; dynamic
// bodies move it. Trigger volumes tell the components of both objects of a pair (and of the
// rigid body's object, when the collider sits below it) about Enter, Stay (every physics step)
// and Exit; Exit also comes when the other side is switched off or destroyed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/physics_types.h"
#include "platform/ray.h"
#include "platform/step_system.h"

class Rigidbody;
class PhysicsScene;
namespace physics {
class PhysicsWorld;
}

class Collider : public Component {
public:
    glm::vec3 center{0.0f};

    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger);
    Rigidbody* attachedRigidbody() const;
    // Re-reads the shape fields after code changed them.
    void RefreshShape();

    void VisitFields(FieldVisitor& v) override;

protected:
    virtual physics::ColliderShape Shape() const = 0;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsScene;
    bool m_isTrigger = false;
    physics::ColliderId m_id;
    Ref<Rigidbody> m_body;  // the body it was added to (empty: its own static body)
    physics::BodyId m_staticBody;
    glm::vec3 m_lastScale{1.0f};
    physics::Pose m_lastLocal;
    int m_lastLayer = 0;
    // World versions of its own transform and its body's at the last sync; while both stand, its
    // pose, scale and place in the body are the ones the world already has.
    bool m_synced = false;
    uint64_t m_syncedVersion = 0;
    uint64_t m_syncedBodyVersion = 0;
};

class BoxCollider final : public Collider {
    TIFFIN_COMPONENT(BoxCollider)
    glm::vec3 size{1.0f};
    void VisitFields(FieldVisitor& v) override;

protected:
    physics::ColliderShape Shape() const override { return physics::ColliderShape::Box(size, center); }
};

class SphereCollider final : public Collider {
    TIFFIN_COMPONENT(SphereCollider)
    float radius = 0.5f;
    void VisitFields(FieldVisitor& v) override;

protected:
    physics::ColliderShape Shape() const override { return physics::ColliderShape::Sphere(radius, center); }
};

class CapsuleCollider final : public Collider {
    TIFFIN_COMPONENT(CapsuleCollider)
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 X, 1 Y, 2 Z
    void VisitFields(FieldVisitor& v) override;

protected:
    physics::ColliderShape Shape() const override { return physics::ColliderShape::Capsule(radius, height, direction, center); }
};

class CylinderCollider final : public Collider {
    TIFFIN_COMPONENT(CylinderCollider)
    float radius = 0.5f;
    float height = 1.0f;
    int direction = 1;
    void VisitFields(FieldVisitor& v) override;

protected:
    physics::ColliderShape Shape() const override { return physics::ColliderShape::Cylinder(radius, height, direction, center); }
};

class Rigidbody final : public Component {
    TIFFIN_COMPONENT(Rigidbody)
    float mass = 1.0f;
    bool useGravity = true;

    bool isKinematic() const { return m_isKinematic; }
    void SetKinematic(bool kinematic);
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    bool IsSleeping() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsScene;
    friend class Collider;
    bool m_isKinematic = false;
    physics::BodyId m_id;
    physics::Pose m_lastPose;  // what the simulation last wrote, to notice moves made by code
    // World version of its transform when the world last had its pose; while it stands, nothing
    // moved the object since (kinematic: the world already has its pose; dynamic: no code moved it).
    bool m_synced = false;
    uint64_t m_syncedVersion = 0;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    GameObject& gameObject() const { return collider->gameObject(); }
};

enum class QueryTriggerInteraction { Collide, Ignore };

class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    // Nearest hit along the ray within maxDistance on the layers of mask. Rays hit triggers
    // unless told to ignore them. False (and hit untouched) without a hit or without a physics scene.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e6f,
                        uint32_t layerMask = kAllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
};

// The physics world of a running engine: created by the app (or a test) after the Engine, it hooks
// itself into the engine's physics step and is what colliders and bodies register with.
class PhysicsScene final : public StepSystem {
public:
    explicit PhysicsScene(const physics::WorldSettings& settings = DefaultSettings());
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    static PhysicsScene* Current();
    static physics::WorldSettings DefaultSettings();  // the project's layer matrix

    physics::PhysicsWorld& world();
    // The shapes' polyhedral features, to keep across launches (physics::PhysicsWorld's).
    std::string SaveShapeFeatures() const;
    bool LoadShapeFeatures(std::string_view bytes);
    uint64_t shapeFeaturesComputed() const;

    // The engine's physics step (registered by the constructor).
    void Simulate(double step) override;
    void DispatchTriggers() override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Physics;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void SyncToWorld();
    void SyncFromWorld();
    Collider* ColliderOf(physics::ColliderId id) const;
    void Notify(Collider& self, Collider& other, physics::TriggerPhase phase);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
