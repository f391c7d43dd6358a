#pragma once
#include "platform/bullet/bullet_only.h"

// The physics world: bodies made of colliders, stepped at a fixed rate, with ray casts and trigger
// events. Bullet stays behind this header.
//
// Model:
// - A body is the physics side of one object: a pose, a motion type and any number of colliders.
//   A static body never moves by itself (the caller moves it with SetPose); a kinematic body goes
//   where SetPose puts it and pushes dynamic bodies on the way; a dynamic body is simulated and
//   the caller reads its pose back after each Step (MovedBodies lists the ones that may have moved).
// - Colliders of one body do not touch each other. A body's solid colliders form one rigid shape;
//   its trigger colliders follow it and only report overlaps.
// - Two colliders touch when their layers collide in the layer matrix. Solid pairs need a dynamic
//   side; trigger pairs need a kinematic or dynamic side (two static things never report).
// - Step() advances the simulation, then computes the trigger events of the step: for each pair,
//   Enter on the first step it overlaps, Stay on every step it overlaps, Exit on the first step it
//   does not. Disabling or removing a collider ends its overlaps at once; their Exit events come
//   first in the next Step's list (a removed collider's handle is then no longer valid).
// - Same calls in the same order give bit-identical results: no clocks, no threads, stable orders.
//
// Calls must not be made while iterating TriggerEvents() or MovedBodies() (they may change them).

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics_types.h"

class btDiscreteDynamicsWorld;

namespace physics {

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Layers
    void SetLayerMatrix(const LayerMatrix& matrix);
    bool LayersCollide(int a, int b) const;

    // Bodies
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);  // and its colliders
    bool IsValid(BodyId body) const;

    // Static: moves at once. Kinematic: reaches the pose over the next Step, pushing what is in the
    // way. Dynamic: teleports, keeping its velocity. Setting the current pose again costs nothing.
    void SetPose(BodyId body, const Pose& pose);
    Pose GetPose(BodyId body) const;

    void SetMotionType(BodyId body, MotionType motion);
    MotionType GetMotionType(BodyId body) const;
    void SetMass(BodyId body, float mass);
    void SetUseGravity(BodyId body, bool useGravity);
    void SetLinearVelocity(BodyId body, glm::vec3 velocity);
    void SetAngularVelocity(BodyId body, glm::vec3 velocity);  // radians per second
    glm::vec3 GetLinearVelocity(BodyId body) const;
    glm::vec3 GetAngularVelocity(BodyId body) const;
    void ResetVelocity(BodyId body);
    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);
    void* GetBodyUser(BodyId body) const;

    // Colliders
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    void RemoveCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;
    BodyId GetBody(ColliderId collider) const;

    void SetColliderEnabled(ColliderId collider, bool enabled);
    void SetColliderTrigger(ColliderId collider, bool isTrigger);
    void SetColliderLayer(ColliderId collider, int layer);
    void SetColliderShape(ColliderId collider, const ColliderShape& shape);
    void SetColliderScale(ColliderId collider, glm::vec3 scale);
    void SetColliderLocalPose(ColliderId collider, const Pose& localPose);
    void SetColliderUser(ColliderId collider, void* user);
    const ColliderDesc& GetColliderDesc(ColliderId collider) const;

    // Simulation
    void Step(float dt);
    // Events of the last Step, in this order: exits caused by disabling or removal since the
    // previous Step (in the order it happened), then Exit, Enter and Stay, each sorted by pair in
    // creation order of the colliders. Exits come first so that "leave A, enter B" in one step
    // reads in that order.
    std::span<const TriggerEvent> TriggerEvents() const;
    // Dynamic bodies that were awake during the last Step, with their poses, in creation order.
    std::span<const MovedBody> MovedBodies() const;

    // Queries. Rays start at `origin`, go along `direction` (need not be unit length) for
    // `maxDistance`, see only colliders whose layer is in `mask`, never disabled ones, and by
    // default hit triggers too. A ray that starts inside a collider does not hit it.
    std::optional<RayHit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Hit) const;
    // Every hit along the ray, nearest first. Clears `hits` first.
    void RayCastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::vector<RayHit>& hits, LayerMask mask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Hit) const;

    // The polyhedral features of box and prism shapes (about a million instructions per new
    // size) as bytes to keep across launches, and back: a world given them builds those shapes
    // exactly as it would have, without computing them. Bytes that are not a whole, checked copy
    // from this build of Bullet are refused (false).
    std::string SaveShapeFeatures() const;
    bool LoadShapeFeatures(std::string_view bytes);
    uint64_t ShapeFeaturesComputed() const;  // by this world

    const WorldSettings& Settings() const;
    int BodyCount() const;
    int ColliderCount() const;

    // For benchmarks and debugging against bare Bullet; game code never needs it.
    btDiscreteDynamicsWorld& NativeWorld();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace physics
