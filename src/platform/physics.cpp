/*
 * Connects the game's collider and rigid body components to a physics world. Activating a
 * component creates its counterpart there and stores the id; deactivating removes it. Each
 * simulation step copies changed transforms into the world, steps it, and copies the moved dynamic
 * bodies back. Trigger events are delivered separately by DispatchTriggers, which shares a table
 * of current overlaps with RemoveCollider so that an exit is told once, even when a collider goes
 * away between steps. Ray queries go to the current scene and find nothing without one.
 */
#include "platform/physics.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/bullet/physics_world.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/layers.h"

namespace {
// The scene constructed last. Components reach it through Current() and must cope with null, since
// they may be switched on or off while no scene exists.
PhysicsScene* g_scene = nullptr;

// Generation in the high half, index in the low half: generation 2 with index 5 gives 0x200000005.
// Two ids that share an index but not a generation therefore stay distinct in the maps.
uint64_t Key(physics::ColliderId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }

physics::Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(1e-6f))); }
bool Near(const physics::Pose& a, const physics::Pose& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    return Near(a.position, b.position) && std::abs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-7f;
}
}  // namespace

// --- colliders ----------------------------------------------------------------------------------

void Collider::VisitFields(FieldVisitor& v) {
    v.Field("isTrigger", m_isTrigger);
    v.Field("center", center);
}
void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("size", size);
}
void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("radius", radius, kPositive);
}
void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("radius", radius, kPositive);
    v.Field("height", height, kNonNegative);
    v.Field("direction", direction);
}
void CylinderCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("radius", radius, kPositive);
    v.Field("height", height, kNonNegative);
    v.Field("direction", direction);
}

// Prefers the body the collider was added to. Before that, or while it is static, it looks up the
// hierarchy, and a disabled body counts as none. AddBody relies on this lookup to find static
// colliders that now belong to the new body.
Rigidbody* Collider::attachedRigidbody() const {
    if (Rigidbody* b = m_body.Get()) return b;
    Rigidbody* rb = gameObject().GetComponentInParent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

void Collider::SetTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    // Without a live collider only the flag changes; AddCollider passes it on at the next
    // activation.
    if (PhysicsScene* s = PhysicsScene::Current(); s && m_id && s->world().IsValid(m_id)) s->world().SetColliderTrigger(m_id, trigger);
}

void Collider::RefreshShape() {
    // Needed after the dimensions are changed by code, because SyncToWorld follows transforms and
    // layers but not the shape.
    if (PhysicsScene* s = PhysicsScene::Current(); s && m_id && s->world().IsValid(m_id)) s->world().SetColliderShape(m_id, Shape());
}

void Collider::OnActivate() {
    if (PhysicsScene* s = PhysicsScene::Current()) s->AddCollider(*this);
}

void Collider::OnDeactivate() {
    if (PhysicsScene* s = PhysicsScene::Current()) s->RemoveCollider(*this);
}

// --- rigid bodies -------------------------------------------------------------------------------

void Rigidbody::VisitFields(FieldVisitor& v) {
    v.Field("mass", mass, kNonNegative);
    v.Field("useGravity", useGravity);
    v.Field("isKinematic", m_isKinematic);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (m_isKinematic == kinematic) return;
    m_isKinematic = kinematic;
    // Makes the next SyncToWorld look at this body again even if its transform has not moved
    // since.
    m_synced = false;
    if (PhysicsScene* s = PhysicsScene::Current(); s && m_id && s->world().IsValid(m_id)) {
        physics::PhysicsWorld& w = s->world();
        w.SetMotionType(m_id, kinematic ? physics::MotionType::Kinematic : physics::MotionType::Dynamic);
        if (!kinematic) {
            // Released where the object is now, at rest.
            w.SetPose(m_id, WorldPose(transform()));
            w.ResetVelocity(m_id);
            w.WakeUp(m_id);
            // Records the pose just written, so the next sync does not take it for a move by code
            // and teleport the body again.
            m_lastPose = WorldPose(transform());
        }
    }
}

glm::vec3 Rigidbody::velocity() const {
    PhysicsScene* s = PhysicsScene::Current();
    return s && m_id && s->world().IsValid(m_id) ? s->world().GetLinearVelocity(m_id) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (PhysicsScene* s = PhysicsScene::Current(); s && m_id && s->world().IsValid(m_id)) s->world().SetLinearVelocity(m_id, v);
}

bool Rigidbody::IsSleeping() const {
    PhysicsScene* s = PhysicsScene::Current();
    return s && m_id && s->world().IsValid(m_id) && s->world().IsSleeping(m_id);
}

void Rigidbody::OnActivate() {
    if (PhysicsScene* s = PhysicsScene::Current()) s->AddBody(*this);
}

void Rigidbody::OnDeactivate() {
    if (PhysicsScene* s = PhysicsScene::Current()) s->RemoveBody(*this);
}

// --- the scene ----------------------------------------------------------------------------------

struct PhysicsScene::Impl {
    explicit Impl(const physics::WorldSettings& s) : world(s) {}
    physics::PhysicsWorld world;
    std::vector<Ref<Rigidbody>> bodies;  // registration order
    std::vector<Ref<Collider>> colliders;
    // Keeps a removed collider findable until the end of DispatchTriggers, as events already
    // collected may still name it.
    std::unordered_map<uint64_t, Ref<Collider>> byId;
    // Pairs overlapping now (trigger, other), so that a side switched off can be told at once.
    std::map<std::pair<uint64_t, uint64_t>, std::pair<Ref<Collider>, Ref<Collider>>> overlaps;
    std::vector<uint64_t> retired;  // removed colliders whose exits the world still reports
};

PhysicsScene::PhysicsScene(const physics::WorldSettings& settings) : m_impl(std::make_unique<Impl>(settings)) {
    g_scene = this;
    // From here on the engine holds a reference to this scene, which the destructor withdraws. An
    // engine must exist when a scene is made, but may be gone when it is destroyed.
    Engine::Get().AddStepSystem(*this);
}

std::string PhysicsScene::SaveShapeFeatures() const { return m_impl->world.SaveShapeFeatures(); }

bool PhysicsScene::LoadShapeFeatures(std::string_view bytes) { return m_impl->world.LoadShapeFeatures(bytes); }

uint64_t PhysicsScene::shapeFeaturesComputed() const { return m_impl->world.ShapeFeaturesComputed(); }

PhysicsScene::~PhysicsScene() {
    if (Engine* engine = Engine::TryGet()) engine->RemoveStepSystem(*this);
    // Components can outlive the scene. Clearing their ids keeps them from using a handle of this
    // world on a later one.
    for (const Ref<Collider>& c : m_impl->colliders)
        if (Collider* col = c.Get()) col->m_id = {};
    for (const Ref<Rigidbody>& b : m_impl->bodies)
        if (Rigidbody* rb = b.Get()) rb->m_id = {};
    if (g_scene == this) g_scene = nullptr;
}

PhysicsScene* PhysicsScene::Current() { return g_scene; }

physics::WorldSettings PhysicsScene::DefaultSettings() {
    physics::WorldSettings s;
    s.layerMatrix = Layers::CollisionMatrix();
    return s;
}

physics::PhysicsWorld& PhysicsScene::world() { return m_impl->world; }

// The body must have its id before the colliders are looked at, because AddCollider treats a body
// without one as absent.
void PhysicsScene::AddBody(Rigidbody& b) {
    physics::BodyDesc d;
    d.motion = b.m_isKinematic ? physics::MotionType::Kinematic : physics::MotionType::Dynamic;
    d.pose = WorldPose(b.transform());
    d.mass = b.mass;
    d.useGravity = b.useGravity;
    d.user = &b;
    b.m_id = m_impl->world.CreateBody(d);
    b.m_lastPose = d.pose;
    b.m_synced = false;
    m_impl->bodies.emplace_back(&b);
    // Colliders below that were static until now join the body.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>())
        if (c->m_id && c->attachedRigidbody() == &b && !c->m_body) {
            RemoveCollider(*c);
            AddCollider(*c);
        }
}

void PhysicsScene::RemoveBody(Rigidbody& b) {
    // Gathered first, since RemoveCollider erases from the list being walked.
    std::vector<Collider*> attached;
    for (const Ref<Collider>& r : m_impl->colliders)
        if (Collider* c = r.Get(); c && c->m_body.Get() == &b) attached.push_back(c);
    for (Collider* c : attached) RemoveCollider(*c);
    if (b.m_id && m_impl->world.IsValid(b.m_id)) m_impl->world.DestroyBody(b.m_id);
    // Must come before the colliders are added again: the hierarchy lookup can still find this
    // component, and only the empty id stops them from joining the destroyed body.
    b.m_id = {};
    std::erase_if(m_impl->bodies, [&](const Ref<Rigidbody>& r) { return !r || r.Get() == &b; });
    // Colliders that stay active become static (or join a body further up).
    for (Collider* c : attached)
        if (c->isActiveAndEnabled() && !c->gameObject().destroyed()) {
            c->m_body.Reset();
            AddCollider(*c);
        }
}

void PhysicsScene::AddCollider(Collider& c) {
    physics::PhysicsWorld& w = m_impl->world;
    Rigidbody* rb = c.gameObject().GetComponentInParent<Rigidbody>();
    // A collider that activates before its body starts out static; AddBody moves it over later.
    if (rb && (!rb->isActiveAndEnabled() || !rb->m_id)) rb = nullptr;
    physics::ColliderDesc d;
    d.shape = c.Shape();
    d.scale = c.transform().lossyScale();
    d.layer = c.gameObject().layer();
    d.isTrigger = c.m_isTrigger;
    d.user = &c;
    physics::BodyId body;
    if (rb) {
        // The pose relative to the body: with an unrotated body at (10, 0, 0), a collider at (12,
        // 1, 0) gets the local position (2, 1, 0).
        const glm::quat inv = glm::inverse(rb->transform().rotation());
        d.localPose = {inv * (c.transform().position() - rb->transform().position()), inv * c.transform().rotation()};
        body = rb->m_id;
        c.m_body = rb;
    } else {
        physics::BodyDesc bd;
        // A collider without a rigid body gets a static body of its own, so it can be moved and
        // destroyed independently of the others.
        bd.motion = physics::MotionType::Static;
        bd.pose = WorldPose(c.transform());
        c.m_staticBody = w.CreateBody(bd);
        body = c.m_staticBody;
        c.m_body.Reset();
    }
    c.m_id = w.AddCollider(body, d);
    c.m_lastScale = d.scale;
    c.m_lastLocal = d.localPose;
    c.m_lastLayer = d.layer;
    c.m_synced = false;
    m_impl->byId[Key(c.m_id)] = Ref<Collider>(&c);
    m_impl->colliders.emplace_back(&c);
}

// Ends the collider's overlaps, then takes it out of the world. The handlers run while its id is
// still set, and the id, static body and body reference are cleared afterwards. A collider that
// was never added passes through without effect on the world.
void PhysicsScene::RemoveCollider(Collider& c) {
    physics::PhysicsWorld& w = m_impl->world;
    // Tell the other side of every overlap now, while this collider still exists.
    const uint64_t key = c.m_id ? Key(c.m_id) : 0;
    if (c.m_id) {
        // The pairs leave the table before any handler runs, as a handler may remove another
        // collider and change the table. It also makes the exit the world reports later find
        // nothing to announce.
        std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ended;
        for (auto it = m_impl->overlaps.begin(); it != m_impl->overlaps.end();) {
            if (it->first.first == key || it->first.second == key) {
                ended.push_back(it->second);
                it = m_impl->overlaps.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [trigger, other] : ended) {
            Collider* t = trigger.Get();
            Collider* o = other.Get();
            if (!t || !o) continue;
            if (t == &c) Notify(*o, *t, physics::TriggerPhase::Exit);
            else Notify(*t, *o, physics::TriggerPhase::Exit);
        }
    }
    if (c.m_id && w.IsValid(c.m_id)) w.RemoveCollider(c.m_id);
    if (c.m_staticBody && w.IsValid(c.m_staticBody)) w.DestroyBody(c.m_staticBody);
    if (c.m_id) m_impl->retired.push_back(key);
    c.m_id = {};
    c.m_staticBody = {};
    c.m_body.Reset();
    std::erase_if(m_impl->colliders, [&](const Ref<Collider>& r) { return !r || r.Get() == &c; });
}

void PhysicsScene::SyncToWorld() {
    physics::PhysicsWorld& w = m_impl->world;
    for (const Ref<Rigidbody>& r : m_impl->bodies) {
        Rigidbody* b = r.Get();
        if (!b || !b->m_id) continue;
        const uint64_t version = b->transform().worldVersion();
        // An unchanged version means the transform has not been touched since the last sync, which
        // spares the pose computation for bodies at rest.
        if (b->m_synced && version == b->m_syncedVersion) continue;
        b->m_synced = true;
        b->m_syncedVersion = version;
        const physics::Pose pose = WorldPose(b->transform());
        if (b->m_isKinematic) {
            w.SetPose(b->m_id, pose);
        } else if (!Near(pose, b->m_lastPose)) {
            w.SetPose(b->m_id, pose);  // moved by code: teleport
            b->m_lastPose = pose;
        }
    }
    for (const Ref<Collider>& r : m_impl->colliders) {
        Collider* c = r.Get();
        if (!c || !c->m_id) continue;
        Rigidbody* body = c->m_body.Get();
        const uint64_t version = c->transform().worldVersion();
        const uint64_t bodyVersion = body ? body->transform().worldVersion() : 0;
        // The body's version counts as well, because moving the body alone can change the
        // collider's local pose.
        if (c->m_synced && version == c->m_syncedVersion && bodyVersion == c->m_syncedBodyVersion) {
            // The layer is compared separately, since the versions follow the transforms.
            if (const int layer = c->gameObject().layer(); layer != c->m_lastLayer) {
                w.SetColliderLayer(c->m_id, layer);
                c->m_lastLayer = layer;
            }
            continue;
        }
        c->m_synced = true;
        c->m_syncedVersion = version;
        c->m_syncedBodyVersion = bodyVersion;
        if (c->m_staticBody) w.SetPose(c->m_staticBody, WorldPose(c->transform()));
        const glm::vec3 scale = c->transform().lossyScale();
        if (!Near(scale, c->m_lastScale)) {
            w.SetColliderScale(c->m_id, scale);
            c->m_lastScale = scale;
        }
        if (const int layer = c->gameObject().layer(); layer != c->m_lastLayer) {
            w.SetColliderLayer(c->m_id, layer);
            c->m_lastLayer = layer;
        }
        // A collider on the body's own object shares its transform, so its local pose is the
        // identity and cannot change.
        if (Rigidbody* rb = c->m_body.Get(); rb && &rb->gameObject() != &c->gameObject()) {
            const glm::quat inv = glm::inverse(rb->transform().rotation());
            const physics::Pose local{inv * (c->transform().position() - rb->transform().position()), inv * c->transform().rotation()};
            if (!Near(local, c->m_lastLocal)) {
                w.SetColliderLocalPose(c->m_id, local);
                c->m_lastLocal = local;
            }
        }
    }
}

void PhysicsScene::SyncFromWorld() {
    for (const physics::MovedBody& m : m_impl->world.MovedBodies()) {
        auto* b = static_cast<Rigidbody*>(m.user);
        // Bodies are destroyed when their component goes, so a reported user is alive.
        if (!b || b->m_isKinematic) continue;
        b->transform().SetPosition(m.pose.position);
        b->transform().SetRotation(m.pose.rotation);
        // Read back from the transform instead of copied from the event, because the next sync
        // compares against what the transform returns. The version is taken after both setters for
        // the same reason: only later changes by code may count as new.
        b->m_lastPose = WorldPose(b->transform());
        b->m_synced = true;
        b->m_syncedVersion = b->transform().worldVersion();
    }
}

void PhysicsScene::Simulate(double step) {
    // Transforms go in first so that moves made by code since the last step take part in this one.
    SyncToWorld();
    m_impl->world.Step(static_cast<float>(step));
    SyncFromWorld();
}

// Null when the id is unknown or the component is gone. A collider removed since the last dispatch
// is still returned, with an empty id of its own.
Collider* PhysicsScene::ColliderOf(physics::ColliderId id) const {
    auto it = m_impl->byId.find(Key(id));
    return it == m_impl->byId.end() ? nullptr : it->second.Get();
}

// Calls the handlers on the side of `self`, passing `other`. With a collider on a child of its
// body, both the child's and the body's components hear of it; when they share one object it is
// told once.
void PhysicsScene::Notify(Collider& self, Collider& other, physics::TriggerPhase phase) {
    // The collider's own object, and the object of the body it belongs to.
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (Rigidbody* rb = self.m_body.Get(); rb && &rb->gameObject() != &self.gameObject()) targets[1] = &rb->gameObject();
    for (GameObject* target : targets) {
        if (!target || !target->activeInHierarchy()) continue;
        // Indexed, with the size read again each round, because a handler may add components and
        // reallocate the list.
        for (size_t i = 0; i < target->components().size(); ++i) {
            Component* comp = target->components()[i].get();
            if (!comp->m_active || comp->m_destroyPending) continue;
            Engine::Guard(*comp, [&] {
                switch (phase) {
                    case physics::TriggerPhase::Enter: comp->OnTriggerEnter(other); break;
                    case physics::TriggerPhase::Stay: comp->OnTriggerStay(other); break;
                    case physics::TriggerPhase::Exit: comp->OnTriggerExit(other); break;
                }
            });
        }
    }
}

// Delivers the events of the last step to both sides of each pair. Enter records the overlap, Stay
// needs a recorded one, and Exit removes it, so the table decides what is still worth telling.
void PhysicsScene::DispatchTriggers() {
    // Copy: handlers may switch colliders off, which changes the world's lists.
    const std::vector<physics::TriggerEvent> events(m_impl->world.TriggerEvents().begin(), m_impl->world.TriggerEvents().end());
    for (const physics::TriggerEvent& e : events) {
        const auto pair = std::make_pair(Key(e.trigger), Key(e.other));
        Collider* t = ColliderOf(e.trigger);
        Collider* o = ColliderOf(e.other);
        if (e.phase == physics::TriggerPhase::Exit) {
            // Exits of colliders switched off were told when it happened.
            if (m_impl->overlaps.erase(pair) == 0) continue;
        } else if (e.phase == physics::TriggerPhase::Enter) {
            // A collider removed by an earlier handler in this loop has an empty id; recording it
            // would leave an overlap that nothing ends.
            if (!t || !o || !t->m_id || !o->m_id) continue;
            m_impl->overlaps[pair] = {Ref<Collider>(t), Ref<Collider>(o)};
        } else if (!m_impl->overlaps.count(pair)) {
            continue;
        }
        if (!t || !o) continue;
        // If this handler switches the other collider off on Enter, RemoveCollider erases the pair
        // and sends the exit here, and the check below then withholds the Enter from the other
        // side.
        Notify(*t, *o, e.phase);
        // The first handler may have switched a side off, which told both sides already.
        if (e.phase == physics::TriggerPhase::Exit || m_impl->overlaps.count(pair)) Notify(*o, *t, e.phase);
    }
    // Only after the loop, since handlers can retire colliders that later events in the copy still
    // name.
    for (uint64_t key : m_impl->retired) m_impl->byId.erase(key);
    m_impl->retired.clear();
}

// --- queries ------------------------------------------------------------------------------------

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsScene* s = PhysicsScene::Current();
    if (!s) return false;
    const auto h =
        s->world().RayCast(origin, direction, maxDistance, layerMask,
                           triggers == QueryTriggerInteraction::Collide ? physics::QueryTriggers::Hit : physics::QueryTriggers::Ignore);
    if (!h) return false;
    // The user pointer is the component that AddCollider stored. `hit` is written only on success,
    // so a miss leaves the caller's value untouched.
    hit.collider = static_cast<Collider*>(h->user);
    hit.point = h->point;
    hit.normal = h->normal;
    hit.distance = h->distance;
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    PhysicsScene* s = PhysicsScene::Current();
    if (!s) return out;
    std::vector<physics::RayHit> hits;
    s->world().RayCastAll(ray.origin, ray.direction, maxDistance, hits, layerMask,
                          triggers == QueryTriggerInteraction::Collide ? physics::QueryTriggers::Hit : physics::QueryTriggers::Ignore);
    // Hits keep the order in which the world returned them.
    for (const auto& h : hits) out.push_back({static_cast<Collider*>(h.user), h.point, h.normal, h.distance});
    return out;
}
