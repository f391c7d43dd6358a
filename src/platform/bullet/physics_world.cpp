#include "platform/bullet/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/bullet/bullet_shapes.h"

// Tuning. Food is 0.2 to 2 units across and is dropped about a unit; it must come to rest on the
// floor and on other food quickly and then stay put. What does it, from a study of 60-item drops:
// - Two sub-steps of 0.01 s per 0.02 s step. Items falling a unit move a fraction of their own
//   thickness per sub-step; continuous collision catches the small fast ones.
// - Cylinders are prisms with faces (bullet_shapes.cpp) and boxes get faces too, so that flat
//   meets flat with a whole contact patch (clipped along the GJK normal). Bullet's own cylinder
//   gets one or a few points per step and makes stacks rock and topple.
// - Penetrations are recovered at 20 % per sub-step, not Bullet's 80 %, which at this size keeps a
//   pile simmering; past a centimetre they go through the split position pass, so an impact does
//   not throw things out of the box. (An allowed penetration, "slop", was tried and makes stacks
//   creep: the solver lets them approach the surface and the position pass pushes them back.)
// - Rolling and spinning friction on round shapes, in proportion to their size, so a cylinder on
//   its side stops instead of rolling on, and a pile does not unwind.
// - Slow-motion damping (Bullet's "additional damping") removes the last few centimetres per
//   second, then an island sleeps after 0.25 s below the sleeping thresholds. The damping's linear
//   threshold stays under what gravity adds in one sub-step, so a released item still falls. The
//   countdown was 0.6 s; a quarter second settles the same (ten autoplayed days end with the
//   same boxes, praise, coins and stored values) and a resting item in contact is the costliest
//   thing the world simulates: the shorter countdown takes two fifths off Bullet's stepping.

namespace physics {

using detail::ToBt;
using detail::ToGlm;
using detail::ToPose;

namespace {

constexpr int kContactPoolSize = 512;  // touching pairs held in Bullet's pools
constexpr float kSleepLinear = 0.05f;  // m/s
constexpr float kSleepAngular = 0.15f;  // rad/s
constexpr float kSleepTime = 0.25f;  // seconds below both before an island sleeps
constexpr float kSlowLinear = 0.03f;  // m/s, slow-motion damping below this...
constexpr float kSlowAngular = 0.08f;  // rad/s, ...and this
constexpr float kSlowFactor = 0.2f;  // ...keeps this much of the velocity per sub-step
constexpr float kRollingFriction = 0.2f;  // times the thinnest half extent
constexpr float kSpinningFriction = 0.08f;  // times the thinnest half extent
constexpr float kPenetrationRecovery = 0.2f;  // of the penetration per sub-step
constexpr float kShallowPenetration = 0.01f;  // units
constexpr float kCcdFraction = 0.5f;  // of the thinnest half extent
constexpr float kTriggerTolerance = 0.0f;  // overlap needs contact distance at or below this
constexpr float kMinMass = 1e-4f;
constexpr float kNominalStep = 0.02f;  // the caller's fixed step

LayerMask LayerBit(int layer) { return LayerMask(1) << (layer & 31); }

int CheckedLayer(int layer) {
    assert(layer >= 0 && layer < kLayerCount);
    return layer & 31;
}

}  // namespace

namespace {

struct BodyData;
struct ColliderData;

// User pointer of every Bullet collision object we create. A body's rigid object carries its solid
// colliders; each enabled trigger collider has an object of its own.
struct ObjectTag {
    BodyData* body = nullptr;
    ColliderData* trigger = nullptr;
    int rayList = -1;  // its list in the world's RayIndex while it is in the world
    size_t rayPlace = 0;  // and its place in that list
};

struct ColliderData {
    ColliderId id;
    uint64_t serial = 0;
    BodyData* body = nullptr;
    const LayerMask* layerRows = nullptr;  // the world's symmetric matrix, for compound children
    ColliderDesc desc;
    detail::BuiltShape built;
    btTransform inBody;  // shape frame in the body's object frame
    std::unique_ptr<btCollisionObject> triggerObject;
    ObjectTag triggerTag;
};

struct BodyData {
    BodyId id;
    uint64_t serial = 0;
    BodyDesc desc;  // desc.pose is the current pose of the object
    std::vector<ColliderData*> colliders;  // in the order they were added
    std::vector<ColliderData*> solids;  // enabled solid colliders; compound child i is solids[i]
    std::vector<ColliderData*> triggers;  // enabled trigger colliders
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    ObjectTag tag;
    btTransform offset;  // rigid frame in the object frame (centre of mass for dynamic bodies)
    btTransform offsetInverse;
    bool mixedLayers = false;  // solids on different layers: filter compound children one by one
    bool prism = false;  // a solid is a prism (BuiltShape::prism)
    bool kinematicMoving = false;
    btTransform kinematicStart;
    btTransform kinematicTarget;
    bool wasActive = false;
    bool wakePending = false;  // a static body moved since the last Step: wake what rests on it
    uint64_t movedPass = 0;  // trigger pass in which its pose last changed
};

// Both sides of a pair, ordered by collider serial so that the pair has one key.
struct Overlap {
    uint64_t lo = 0;
    uint64_t hi = 0;
    ColliderData* trigger = nullptr;
    ColliderData* other = nullptr;
    bool operator<(const Overlap& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool SameKey(const Overlap& o) const { return lo == o.lo && hi == o.hi; }
};

ObjectTag* TagOf(const btCollisionObject* object) { return static_cast<ObjectTag*>(object->getUserPointer()); }

// Compound children of a body may sit on different layers; Bullet asks us about each child pair.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ca = static_cast<const ColliderData*>(a->getUserPointer());
    const auto* cb = static_cast<const ColliderData*>(b->getUserPointer());
    if (!ca || !cb) return true;
    return (ca->layerRows[ca->desc.layer] & LayerBit(cb->desc.layer)) != 0;
}

// The collider a hit on `object` (compound child `child`) belongs to.
ColliderData* ColliderAt(const btCollisionObject* object, int child) {
    const ObjectTag* tag = TagOf(object);
    if (tag->trigger) return tag->trigger;
    const auto& solids = tag->body->solids;
    if (solids.size() == 1) return solids.front();
    if (child < 0 || size_t(child) >= solids.size()) return nullptr;
    return solids[size_t(child)];
}

// Decides which pairs exist at all. Layer bits ride in the proxies' filter group (own layers) and
// mask (layers collided with), so this test is as cheap as Bullet's own.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 || (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        const ObjectTag* t0 = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* t1 = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (t0->body == t1->body) return false;
        const MotionType m0 = t0->body->desc.motion;
        const MotionType m1 = t1->body->desc.motion;
        if (t0->trigger || t1->trigger) return m0 != MotionType::Static || m1 != MotionType::Static;
        return m0 == MotionType::Dynamic || m1 == MotionType::Dynamic;
    }
};

// Trigger pairs are left alone during the sub-steps and evaluated once after them, whether their
// sides are awake or not (Bullet would skip two sleeping sides and build no manifold for them).
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

bool HasPrism(const ObjectTag* tag) {
    if (!tag) return false;
    if (tag->trigger) return tag->trigger->built.prism;
    return tag->body && tag->body->prism;
}

void EnsureFeatures(const ObjectTag* tag) {
    if (!tag) return;
    if (tag->trigger) {
        tag->trigger->built.EnsureFeatures();
    } else if (tag->body) {
        for (ColliderData* c : tag->body->solids) c->built.EnsureFeatures();
    }
}

// The polyhedral features of both objects' shapes, made before a contact between them is
// computed, when the contact reads them: only with a prism on either side (see BuiltShape).
void EnsureFeatures(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectTag* ta = TagOf(a);
    const ObjectTag* tb = TagOf(b);
    if (!HasPrism(ta) && !HasPrism(tb)) return;
    EnsureFeatures(ta);
    EnsureFeatures(tb);
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
    EnsureFeatures(o0, o1);
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

template <typename Data, typename Id>
class SlotMap {
public:
    Data* Find(Id id) const {
        if (id.index >= m_slots.size() || m_generations[id.index] != id.generation) return nullptr;
        return m_slots[id.index].get();
    }
    Data& Insert(std::unique_ptr<Data> data) {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = uint32_t(m_slots.size());
            m_slots.emplace_back();
            m_generations.push_back(0);
        }
        data->id = Id{index, m_generations[index]};
        m_slots[index] = std::move(data);
        ++m_count;
        return *m_slots[index];
    }
    void Erase(Id id) {
        assert(Find(id));
        m_slots[id.index].reset();
        ++m_generations[id.index];
        m_free.push_back(id.index);
        --m_count;
    }
    int Count() const { return m_count; }
    template <typename F>
    void ForEach(F&& f) {
        for (auto& slot : m_slots)
            if (slot) f(*slot);
    }

private:
    std::vector<std::unique_ptr<Data>> m_slots;
    std::vector<uint32_t> m_generations;
    std::vector<uint32_t> m_free;
    int m_count = 0;
};

// Bullet's ray test against a convex shape (a GJK cast) stops within a millimetre of the surface;
// a hit therefore lies inside the shape's bounds grown by more than that.
constexpr btScalar kRayBoundsSlack = 0.01f;

// Where the ray from `from` along `delta` (fractions 0 to 1) first enters the box, or a value
// past 1 when it misses.
btScalar RayEntry(const btVector3& from, const btVector3& delta, btVector3 lo, btVector3 hi) {
    lo -= btVector3(kRayBoundsSlack, kRayBoundsSlack, kRayBoundsSlack);
    hi += btVector3(kRayBoundsSlack, kRayBoundsSlack, kRayBoundsSlack);
    btScalar enter = 0.0f, exit = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (delta[i] == 0.0f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return 2.0f;
            continue;
        }
        btScalar t0 = (lo[i] - from[i]) / delta[i];
        btScalar t1 = (hi[i] - from[i]) / delta[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    return enter <= exit ? enter : 2.0f;
}

// The nearest hit. Of hits at the same distance the one of the collider created first is kept, so
// the answer does not depend on the order in which objects are tried: the callback asks Bullet for
// hits up to one step past the nearest so far, which lets an equally near one through.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    LayerMask mask = kAllLayers;
    bool hitTriggers = true;
    int child = -1;
    btScalar fraction = 1.0f;
    uint64_t serial = 0;
    btVector3 normal{0, 0, 0};
    btVector3 from{0, 0, 0};
    btVector3 delta{0, 0, 0};  // to - from

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((LayerMask(proxy->m_collisionFilterGroup) & mask) == 0) return false;
        if (!hitTriggers && !static_cast<btCollisionObject*>(proxy->m_clientObject)->hasContactResponse()) return false;
        // Only the nearest hit is kept: what the ray reaches only past it needs no test.
        return RayEntry(from, delta, proxy->m_aabbMin, proxy->m_aabbMax) < m_closestHitFraction;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (!ChildInMask(r.m_collisionObject, index, mask)) return m_closestHitFraction;
        const ColliderData* c = ColliderAt(r.m_collisionObject, index);
        if (!c) return m_closestHitFraction;
        if (m_collisionObject && (r.m_hitFraction > fraction || (r.m_hitFraction == fraction && ColliderSerial(c) >= serial)))
            return m_closestHitFraction;
        fraction = r.m_hitFraction;
        serial = ColliderSerial(c);
        m_closestHitFraction = std::nextafter(fraction, btScalar(2));
        m_collisionObject = r.m_collisionObject;
        child = index;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    static bool ChildInMask(const btCollisionObject* object, int index, LayerMask mask);
    static uint64_t ColliderSerial(const ColliderData* c);
};

struct AllHitsCallback final : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    LayerMask mask = kAllLayers;
    bool hitTriggers = true;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((LayerMask(proxy->m_collisionFilterGroup) & mask) == 0) return false;
        return hitTriggers || static_cast<btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (!RayCallback::ChildInMask(r.m_collisionObject, index, mask)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        const btVector3 n =
            normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back(Hit{r.m_collisionObject, index, float(r.m_hitFraction), n});
        return m_closestHitFraction;  // keep looking
    }
};

// The objects in the world in lists by the layers they are on and whether they are triggers. A ray
// on layers that hold few objects tries those one by one, as Bullet's own brute-force ray would;
// the broadphase tree visits the bounds of everything near the ray, on any layer. physics_bench's
// FewOnItsLayer (a world of 1 465 objects, this test against the tree alone) has the one-by-one
// test ahead up to 128 objects on the ray's layer (1.28 against 1.38 us) and behind from 256 (2.12
// against 1.86 us); the game's rays see a few dozen at most.
class RayIndex {
public:
    // A ray tries its objects one by one when they are at most this many.
    static constexpr size_t kDirectLimit = 128;

    void Add(btCollisionObject* object) {
        ObjectTag* tag = TagOf(object);
        const LayerMask layers = LayerMask(object->getBroadphaseHandle()->m_collisionFilterGroup);
        const bool trigger = !object->hasContactResponse();
        size_t list = 0;
        while (list < m_lists.size() && (m_lists[list].layers != layers || m_lists[list].trigger != trigger)) ++list;
        if (list == m_lists.size()) m_lists.push_back(List{layers, trigger, {}});
        tag->rayList = int(list);
        tag->rayPlace = m_lists[list].objects.size();
        m_lists[list].objects.push_back(object);
    }

    void Remove(btCollisionObject* object) {
        ObjectTag* tag = TagOf(object);
        if (tag->rayList < 0) return;
        std::vector<btCollisionObject*>& objects = m_lists[size_t(tag->rayList)].objects;
        objects[tag->rayPlace] = objects.back();
        TagOf(objects[tag->rayPlace])->rayPlace = tag->rayPlace;
        objects.pop_back();
        tag->rayList = -1;
    }

    // Tries every object the ray can see with `test`, unless they are too many (false).
    template <typename Test>
    bool ForFew(LayerMask mask, bool hitTriggers, Test&& test) const {
        size_t count = 0;
        for (const List& l : m_lists)
            if ((l.layers & mask) != 0 && (hitTriggers || !l.trigger)) count += l.objects.size();
        if (count > kDirectLimit) return false;
        for (const List& l : m_lists)
            if ((l.layers & mask) != 0 && (hitTriggers || !l.trigger))
                for (btCollisionObject* object : l.objects) test(object);
        return true;
    }

private:
    struct List {
        LayerMask layers = 0;
        bool trigger = false;
        std::vector<btCollisionObject*> objects;
    };
    std::vector<List> m_lists;
};

}  // namespace

struct PhysicsWorld::Impl {
    WorldSettings settings;
    LayerMask layerRows[kLayerCount]{};  // symmetric: bit j of row i set when i and j collide

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilter pairFilter;
    RayIndex rayIndex;

    detail::ShapeCache shapeCache;  // before the colliders: their shapes hold copies, not references
    SlotMap<BodyData, BodyId> bodies;
    SlotMap<ColliderData, ColliderId> colliders;
    uint64_t nextSerial = 1;

    std::vector<BodyData*> dynamicBodies;  // creation order of becoming dynamic
    std::vector<BodyData*> kinematicMoved;  // kinematic bodies given a new pose since the last Step
    std::vector<BodyData*> staticMoved;  // static bodies moved since the last Step
    uint64_t pass = 1;  // number of the coming trigger pass
    uint64_t lastMovedPass = 0;  // pass in which any body last changed its pose or colliders

    std::vector<Overlap> overlaps;  // current, sorted by key
    std::vector<Overlap> scratchOverlaps;
    std::vector<TriggerEvent> pendingEvents;
    std::vector<TriggerEvent> events;
    std::vector<TriggerEvent> scratchEnter;
    std::vector<TriggerEvent> scratchStay;
    std::vector<MovedBody> moved;
    btManifoldArray manifolds;

    float slowLinear = kSlowLinear;

    explicit Impl(const WorldSettings& s) : settings(s) {
        settings.subSteps = std::max(settings.subSteps, 1);
        settings.solverIterations = std::max(settings.solverIterations, 1);
        // A body released from rest gains g * h in its first sub-step; slow-motion damping must not
        // catch that, or it would hang in the air.
        slowLinear = std::min(kSlowLinear, 0.5f * glm::length(settings.gravity) * kNominalStep / float(settings.subSteps));

        btDefaultCollisionConstructionInfo info;
        // Bullet's pools are made for thousands of touching pairs and zeroed up front (4 MB, four
        // million instructions at every start); ten autoplayed days never hold more than about
        // sixty. Past the pool Bullet takes memory from the heap, so a bigger scene only costs a
        // little speed.
        info.m_defaultMaxPersistentManifoldPoolSize = kContactPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPoolSize;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        configuration->setConvexConvexMultipointIterations(3, 3);
        dispatcher = std::make_unique<Dispatcher>(configuration.get());
        dispatcher->setNearCallback(&NearCallback);
        broadphase = std::make_unique<btDbvtBroadphase>();
        broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
        world->setGravity(ToBt(settings.gravity));
        // Static things only change their bounds when moved, and we update them then.
        world->setForceUpdateAllAabbs(false);

        btContactSolverInfo& solverInfo = world->getSolverInfo();
        solverInfo.m_numIterations = settings.solverIterations;
        // Resting contacts (shallow) are held by velocity at a gentle rate; deep penetrations after
        // an impact go through the split position pass, which adds no velocity.
        solverInfo.m_erp2 = kPenetrationRecovery;
        solverInfo.m_splitImpulse = 1;
        solverInfo.m_splitImpulsePenetrationThreshold = -kShallowPenetration;
        solverInfo.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;

        // Globals in Bullet; every world sets the same values, so they are safe to share.
        gCompoundChildShapePairCallback = &ChildShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
        gDeactivationTime = kSleepTime;

        SetLayerMatrix(settings.layerMatrix);
    }

    ~Impl() {
        // Bullet objects refer to shapes and to the world; take them out before anything is freed.
        bodies.ForEach([&](BodyData& b) {
            for (ColliderData* c : b.colliders)
                if (c->triggerObject && c->triggerObject->getBroadphaseHandle()) world->removeCollisionObject(c->triggerObject.get());
            if (b.rigid && b.rigid->getBroadphaseHandle()) world->removeRigidBody(b.rigid.get());
        });
    }

    // ---- Layers -------------------------------------------------------------------------------

    void SetLayerMatrix(const LayerMatrix& matrix) {
        settings.layerMatrix = matrix;
        for (int i = 0; i < kLayerCount; ++i) {
            LayerMask row = 0;
            for (int j = 0; j < kLayerCount; ++j)
                if ((matrix[i] & LayerBit(j)) && (matrix[j] & LayerBit(i))) row |= LayerBit(j);
            layerRows[i] = row;
        }
        bodies.ForEach([&](BodyData& b) { Rebuild(b); });
    }

    // ---- Bodies -------------------------------------------------------------------------------

    BodyData* Find(BodyId id) const { return bodies.Find(id); }
    ColliderData* Find(ColliderId id) const { return colliders.Find(id); }

    void AddToWorld(BodyData& b) {
        LayerMask group = 0, mask = 0;
        for (const ColliderData* c : b.solids) {
            group |= LayerBit(c->desc.layer);
            mask |= layerRows[c->desc.layer];
        }
        if (b.rigid) {
            world->addRigidBody(b.rigid.get(), int(group), int(mask));
            rayIndex.Add(b.rigid.get());
            if (!b.desc.useGravity && b.desc.motion == MotionType::Dynamic) b.rigid->setGravity(btVector3(0, 0, 0));
        }
        for (ColliderData* c : b.triggers) {
            c->triggerObject->setWorldTransform(ToBt(b.desc.pose) * c->inBody);
            world->addCollisionObject(c->triggerObject.get(), int(LayerBit(c->desc.layer)), int(layerRows[c->desc.layer]));
            rayIndex.Add(c->triggerObject.get());
        }
    }

    void RemoveFromWorld(BodyData& b) {
        if (b.rigid && b.rigid->getBroadphaseHandle()) {
            WakePartners(b.rigid.get());
            rayIndex.Remove(b.rigid.get());
            world->removeRigidBody(b.rigid.get());
        }
        for (ColliderData* c : b.triggers)
            if (c->triggerObject->getBroadphaseHandle()) {
                rayIndex.Remove(c->triggerObject.get());
                world->removeCollisionObject(c->triggerObject.get());
            }
    }

    // Wakes dynamic bodies that may rest on `object`, before it moves away or goes.
    void WakePartners(const btCollisionObject* object) {
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy) return;
        btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            const btBroadphaseProxy* other = pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy1 == proxy ? pair.m_pProxy0 : nullptr;
            if (!other) continue;
            auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
            if (o->hasContactResponse() && !o->isStaticOrKinematicObject()) o->activate();
        }
    }

    // WakePartners of every body in staticMoved, in one pass over the pairs.
    void WakeMovedPartners() {
        const auto moved = [](const btBroadphaseProxy* proxy) {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
            return tag && !tag->trigger && tag->body && tag->body->wakePending && tag->body->rigid.get() == object;
        };
        const auto wake = [](btBroadphaseProxy* proxy) {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->hasContactResponse() && !o->isStaticOrKinematicObject()) o->activate();
        };
        btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            if (moved(pair.m_pProxy0)) wake(pair.m_pProxy1);
            if (moved(pair.m_pProxy1)) wake(pair.m_pProxy0);
        }
        for (BodyData* b : staticMoved) b->wakePending = false;
        staticMoved.clear();
    }

    // Static and kinematic poses are the ones the caller set; only a simulated body has its own.
    void SyncPoseFromRigid(BodyData& b) {
        if (b.rigid && b.desc.motion == MotionType::Dynamic && !b.rigid->isStaticOrKinematicObject())
            b.desc.pose = ToPose(b.rigid->getWorldTransform() * b.offsetInverse);
    }

    // Builds the Bullet side of a body from scratch: its shape, mass, flags and objects. Run after
    // anything that changes which colliders are solid, their shapes, the mass or the motion type.
    void Rebuild(BodyData& b) {
        lastMovedPass = pass;  // its pairs may be new, or gone
        SyncPoseFromRigid(b);
        btVector3 linearVelocity(0, 0, 0), angularVelocity(0, 0, 0);
        const bool keepVelocity = b.rigid && b.desc.motion == MotionType::Dynamic && !b.rigid->isStaticOrKinematicObject();
        if (keepVelocity) {
            linearVelocity = b.rigid->getLinearVelocity();
            angularVelocity = b.rigid->getAngularVelocity();
        }
        RemoveFromWorld(b);
        b.rigid.reset();
        b.compound.reset();
        DropKinematicMove(b);

        b.solids.clear();
        b.triggers.clear();
        for (ColliderData* c : b.colliders) {
            if (!c->desc.enabled) continue;
            (c->desc.isTrigger ? b.triggers : b.solids).push_back(c);
        }
        b.mixedLayers = false;
        b.prism = false;
        for (const ColliderData* c : b.solids) {
            b.mixedLayers |= c->desc.layer != b.solids.front()->desc.layer;
            b.prism |= c->built.prism;
        }

        for (ColliderData* c : b.triggers) {
            if (!c->triggerObject) {
                c->triggerObject = std::make_unique<btCollisionObject>();
                c->triggerTag = ObjectTag{&b, c};
                c->triggerObject->setUserPointer(&c->triggerTag);
            }
            c->triggerObject->setCollisionShape(c->built.shape.get());
            c->triggerObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Not "active": we move trigger objects and update their bounds ourselves.
            c->triggerObject->forceActivationState(ISLAND_SLEEPING);
        }
        for (ColliderData* c : b.colliders)
            if (!c->desc.enabled || !c->desc.isTrigger) c->triggerObject.reset();

        const bool dynamic = b.desc.motion == MotionType::Dynamic;
        if (b.solids.empty() && !dynamic) {
            b.offset.setIdentity();
            b.offsetInverse.setIdentity();
            AddToWorld(b);
            return;
        }

        btCollisionShape* shape = nullptr;
        btVector3 inertia(0, 0, 0);
        const float mass = std::max(b.desc.mass, kMinMass);
        float thinnest = 1e30f;
        bool round = false;
        for (const ColliderData* c : b.solids) {
            thinnest = std::min(thinnest, c->built.thinnest);
            round |= c->built.round;
        }

        if (b.solids.size() == 1) {
            // One collider: use its shape directly, with the body frame at the shape's centre.
            ColliderData* c = b.solids.front();
            shape = c->built.shape.get();
            b.offset = c->inBody;
            if (dynamic) shape->calculateLocalInertia(mass, inertia);
        } else {
            b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
            shape = b.compound.get();
            if (b.solids.empty()) {
                // A dynamic body with only triggers still falls; it needs some inertia.
                b.offset.setIdentity();
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            } else {
                for (ColliderData* c : b.solids) b.compound->addChildShape(c->inBody, c->built.shape.get());
                b.offset.setIdentity();
                if (dynamic) {
                    // Shift the children so that the body frame is the centre of mass on the
                    // principal axes: a pan handle then tips the pan the way it should.
                    float volume = 0.0f;
                    for (const ColliderData* c : b.solids) volume += c->built.volume;
                    btAlignedObjectArray<btScalar> masses;
                    for (const ColliderData* c : b.solids)
                        masses.push_back(volume > 0 ? mass * c->built.volume / volume : mass / float(b.solids.size()));
                    btTransform principal;
                    b.compound->calculatePrincipalAxisTransform(&masses[0], principal, inertia);
                    const btTransform principalInverse = principal.inverse();
                    for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
                        b.compound->updateChildTransform(i, principalInverse * b.solids[size_t(i)]->inBody, false);
                    b.compound->recalculateLocalAabb();
                    b.offset = principal;
                }
            }
        }
        b.offsetInverse = b.offset.inverse();

        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0f, nullptr, shape, inertia);
        info.m_startWorldTransform = ToBt(b.desc.pose) * b.offset;
        info.m_friction = b.desc.friction;
        info.m_restitution = b.desc.restitution;
        info.m_linearDamping = b.desc.linearDamping;
        info.m_angularDamping = b.desc.angularDamping;
        info.m_linearSleepingThreshold = kSleepLinear;
        info.m_angularSleepingThreshold = kSleepAngular;
        info.m_additionalDamping = true;
        info.m_additionalDampingFactor = kSlowFactor;
        info.m_additionalLinearDampingThresholdSqr = slowLinear * slowLinear;
        info.m_additionalAngularDampingThresholdSqr = kSlowAngular * kSlowAngular;
        if (round) {
            info.m_rollingFriction = kRollingFriction * thinnest;
            info.m_spinningFriction = kSpinningFriction * thinnest;
        }
        b.rigid = std::make_unique<btRigidBody>(info);
        b.rigid->setUserPointer(&b.tag);

        int flags = b.rigid->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.desc.motion == MotionType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (b.desc.motion == MotionType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b.rigid->setCollisionFlags(flags);
        if (dynamic) {
            if (!b.desc.useGravity) b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            if (thinnest < 1e29f) {
                b.rigid->setCcdMotionThreshold(kCcdFraction * thinnest);
                b.rigid->setCcdSweptSphereRadius(0.9f * thinnest);
            }
            b.rigid->setLinearVelocity(linearVelocity);
            b.rigid->setAngularVelocity(angularVelocity);
        }
        if (!settings.allowSleeping && b.desc.motion != MotionType::Static) b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        AddToWorld(b);
        if (b.desc.motion != MotionType::Static) b.rigid->activate(true);
        MarkMoved(b);
    }

    void MarkMoved(BodyData& b) {
        b.movedPass = pass;
        lastMovedPass = pass;
    }

    void DropKinematicMove(BodyData& b) {
        if (!b.kinematicMoving) return;
        b.kinematicMoving = false;
        kinematicMoved.erase(std::find(kinematicMoved.begin(), kinematicMoved.end(), &b));
    }

    void SetMotion(BodyData& b, MotionType motion) {
        if (b.desc.motion == motion) return;
        SyncPoseFromRigid(b);
        const bool wasDynamic = b.desc.motion == MotionType::Dynamic;
        b.desc.motion = motion;
        if (wasDynamic) dynamicBodies.erase(std::find(dynamicBodies.begin(), dynamicBodies.end(), &b));
        if (motion == MotionType::Dynamic) dynamicBodies.push_back(&b);
        // Rebuild starts a body that was not dynamic from rest, not with the speed it was moved at.
        Rebuild(b);
    }

    void SetPose(BodyData& b, const Pose& pose) {
        if (b.desc.pose == pose) return;
        b.desc.pose = pose;
        MarkMoved(b);
        const btTransform object = ToBt(pose);
        switch (b.desc.motion) {
            case MotionType::Static:
                if (b.rigid) {
                    b.rigid->setWorldTransform(object * b.offset);
                    b.rigid->setInterpolationWorldTransform(object * b.offset);
                    world->updateSingleAabb(b.rigid.get());
                }
                MoveTriggers(b);
                // What rests on it is woken at the next Step, all moved bodies in one pass over the
                // pairs (which change only within a Step): a box of twenty colliders sliding along
                // would otherwise walk every pair twenty times a frame.
                if (!b.wakePending) {
                    b.wakePending = true;
                    staticMoved.push_back(&b);
                }
                break;
            case MotionType::Kinematic:
                // Reached over the coming Step, so that Bullet sees the speed and pushes.
                if (b.rigid) {
                    if (!b.kinematicMoving) {
                        b.kinematicMoving = true;
                        b.kinematicStart = b.rigid->getWorldTransform();
                        kinematicMoved.push_back(&b);
                    }
                    b.kinematicTarget = object * b.offset;
                    b.rigid->activate(true);
                } else if (!b.kinematicMoving) {
                    b.kinematicMoving = true;
                    kinematicMoved.push_back(&b);
                }
                break;
            case MotionType::Dynamic:
                b.rigid->setCenterOfMassTransform(object * b.offset);
                b.rigid->activate(true);
                world->updateSingleAabb(b.rigid.get());
                MoveTriggers(b);
                break;
        }
    }

    void MoveTriggers(BodyData& b) {
        if (b.triggers.empty()) return;
        const btTransform object = ToBt(b.desc.pose);
        for (ColliderData* c : b.triggers) {
            c->triggerObject->setWorldTransform(object * c->inBody);
            world->updateSingleAabb(c->triggerObject.get());
        }
    }

    // ---- Colliders ----------------------------------------------------------------------------

    void BuildCollider(ColliderData& c) {
        c.built = detail::BuildShape(c.desc.shape, c.desc.scale, &shapeCache);
        c.built.shape->setUserPointer(&c);
        c.inBody = ToBt(c.desc.localPose) * c.built.inOwner;
    }

    // Ends every overlap of `c` now; the Exit events are handed out with the next Step.
    void EndOverlaps(const ColliderData& c) {
        auto last = std::remove_if(overlaps.begin(), overlaps.end(), [&](const Overlap& o) {
            if (o.trigger != &c && o.other != &c) return false;
            pendingEvents.push_back(TriggerEvent{TriggerPhase::Exit, o.trigger->id, o.other->id, o.trigger->desc.user, o.other->desc.user});
            return true;
        });
        overlaps.erase(last, overlaps.end());
    }

    void RemoveColliderData(ColliderData& c) {
        EndOverlaps(c);
        BodyData& b = *c.body;
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), &c));
        const bool inWorld = c.desc.enabled;
        c.desc.enabled = false;
        if (inWorld) Rebuild(b);
        colliders.Erase(c.id);
    }

    // ---- Step ---------------------------------------------------------------------------------

    void Step(float dt) {
        events.clear();
        events.swap(pendingEvents);
        moved.clear();

        // A moved static thing may have left sleeping bodies hanging in the air.
        if (!staticMoved.empty()) WakeMovedPartners();

        for (BodyData* b : dynamicBodies) b->wasActive = b->rigid->isActive();

        if (dt > 0.0f) {
            const int n = settings.subSteps;
            const float h = dt / float(n);
            for (int i = 1; i <= n; ++i) {
                for (BodyData* b : kinematicMoved) {
                    if (!b->rigid) continue;
                    if (i == n) {
                        b->rigid->setWorldTransform(b->kinematicTarget);
                    } else {
                        const float t = float(i) / float(n);
                        btTransform x;
                        x.setOrigin(b->kinematicStart.getOrigin().lerp(b->kinematicTarget.getOrigin(), t));
                        x.setRotation(b->kinematicStart.getRotation().slerp(b->kinematicTarget.getRotation(), t));
                        b->rigid->setWorldTransform(x);
                    }
                }
                if (NeedsSimulation()) world->stepSimulation(h, 0, h);
                else RestSubStep(h);
            }
        }

        for (BodyData* b : kinematicMoved) {
            b->kinematicMoving = false;
            if (b->rigid) b->rigid->setWorldTransform(b->kinematicTarget);
            MoveTriggers(*b);
        }
        kinematicMoved.clear();

        for (BodyData* b : dynamicBodies) {
            if (!b->wasActive && !b->rigid->isActive()) continue;
            b->desc.pose = ToPose(b->rigid->getWorldTransform() * b->offsetInverse);
            MarkMoved(*b);
            moved.push_back(MovedBody{b->id, b->desc.user, b->desc.pose});
            MoveTriggers(*b);
        }

        UpdateTriggers();
        ++pass;
    }

    // Whether a sub-step can change anything: a dynamic body is awake, or one rests where a kinematic
    // body moves or has just moved (Bullet wakes what an awake kinematic body touches). Most of the
    // time everything rests (the food of a finished box, a box between plays, the showcase) and a
    // sub-step of Bullet would only walk the world to find that out.
    bool NeedsSimulation() const {
        if (dynamicBodies.empty()) return false;
        for (const BodyData* b : dynamicBodies)
            if (b->rigid->isActive()) return true;
        if (!kinematicMoved.empty()) return true;
        const btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        const auto awakeKinematic = [](const btBroadphaseProxy* proxy) {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->isKinematicObject() && o->isActive() && o->hasContactResponse();
        };
        const auto restingDynamic = [](const btBroadphaseProxy* proxy) {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return !o->isStaticOrKinematicObject() && o->hasContactResponse();
        };
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            if ((awakeKinematic(pair.m_pProxy0) && restingDynamic(pair.m_pProxy1)) ||
                (awakeKinematic(pair.m_pProxy1) && restingDynamic(pair.m_pProxy0)))
                return true;
        }
        return false;
    }

    // What a sub-step of Bullet does in a world at rest, without solving anything: kinematic bodies
    // note where they are (their speed at the next simulated sub-step comes from it) and, with
    // resting dynamic bodies, count down to sleep exactly as Bullet's own activation pass does.
    // The broadphase waits for the trigger pass at the end of the step: nothing moves in a world at
    // rest but what SetPose moved, whose bounds and new pairs are taken at once, so its steps here
    // would only drop stale pairs and pad bounds a little sooner. (Pairs kept longer can wake a
    // resting item for a few sub-steps when what it touched moves; ten autoplayed days give the same
    // events to the bit.)
    void RestSubStep(float h) {
        btAlignedObjectArray<btRigidBody*>& nonStatic = world->getNonStaticRigidBodies();
        for (int i = 0; i < nonStatic.size(); ++i) {
            btRigidBody* body = nonStatic[i];
            if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING) body->saveKinematicState(h);
        }
        for (int i = 0; i < nonStatic.size(); ++i) {
            btRigidBody* body = nonStatic[i];
            body->updateDeactivation(h);
            if (body->wantsSleeping()) {
                if (body->isStaticOrKinematicObject()) {
                    body->setActivationState(ISLAND_SLEEPING);
                } else if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }

    void AddOverlap(ColliderData* a, ColliderData* b) {
        if (!a || !b) return;
        if (a->serial > b->serial) std::swap(a, b);
        Overlap o{a->serial, b->serial, a, b};
        if (!a->desc.isTrigger) std::swap(o.trigger, o.other);  // the older one is the trigger when both are
        scratchOverlaps.push_back(o);
    }

    void UpdateTriggers() {
        // Bounds of everything that moved in the last sub-step, then the pairs they make.
        world->updateAabbs();
        world->computeOverlappingPairs();
        if (lastMovedPass != pass) {
            // Nothing moved, came or changed since the last pass: every overlap stays, and only stays.
            for (const Overlap& o : overlaps)
                events.push_back(TriggerEvent{TriggerPhase::Stay, o.trigger->id, o.other->id, o.trigger->desc.user, o.other->desc.user});
            return;
        }

        scratchOverlaps.clear();
        btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
            const bool changed = !pair.m_algorithm || TagOf(o0)->body->movedPass == pass || TagOf(o1)->body->movedPass == pass;
            btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
            btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
            if (changed) {
                if (!pair.m_algorithm) {
                    pair.m_algorithm = dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
                    if (!pair.m_algorithm) continue;
                }
                EnsureFeatures(o0, o1);
                // Fresh points only: a trigger reports what overlaps now, not what did.
                manifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
                btManifoldResult result(&w0, &w1);
                pair.m_algorithm->processCollision(&w0, &w1, world->getDispatchInfo(), &result);
            } else if (!pair.m_algorithm) {
                continue;
            }
            // Neither side moved: the points found last time still hold.
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) {
                const btPersistentManifold* manifold = manifolds[m];
                for (int p = 0; p < manifold->getNumContacts(); ++p) {
                    const btManifoldPoint& point = manifold->getContactPoint(p);
                    if (point.getDistance() > kTriggerTolerance) continue;
                    AddOverlap(ColliderAt(manifold->getBody0(), point.m_index0), ColliderAt(manifold->getBody1(), point.m_index1));
                }
            }
        }

        std::sort(scratchOverlaps.begin(), scratchOverlaps.end());
        scratchOverlaps.erase(
            std::unique(scratchOverlaps.begin(), scratchOverlaps.end(), [](const Overlap& a, const Overlap& b) { return a.SameKey(b); }),
            scratchOverlaps.end());

        // Old and new lists are both sorted: one merge gives exits, enters and stays.
        scratchEnter.clear();
        scratchStay.clear();
        auto event = [](TriggerPhase phase, const Overlap& o) {
            return TriggerEvent{phase, o.trigger->id, o.other->id, o.trigger->desc.user, o.other->desc.user};
        };
        size_t i = 0, j = 0;
        while (i < overlaps.size() || j < scratchOverlaps.size()) {
            if (j == scratchOverlaps.size() || (i < overlaps.size() && overlaps[i] < scratchOverlaps[j])) {
                events.push_back(event(TriggerPhase::Exit, overlaps[i++]));
            } else if (i == overlaps.size() || scratchOverlaps[j] < overlaps[i]) {
                scratchEnter.push_back(event(TriggerPhase::Enter, scratchOverlaps[j++]));
            } else {
                scratchStay.push_back(event(TriggerPhase::Stay, scratchOverlaps[j]));
                ++i, ++j;
            }
        }
        events.insert(events.end(), scratchEnter.begin(), scratchEnter.end());
        events.insert(events.end(), scratchStay.begin(), scratchStay.end());
        overlaps.swap(scratchOverlaps);
    }

    // Bullet's ray test of the world, or, when the ray's layers hold few objects, the same test of
    // each of them: an object is tried when the ray meets its box in the broadphase tree (fattened
    // for things that moved lately), exactly as the tree walk decides, so the callback sees the
    // same objects and, with its order-free choice among equals, gives the same answer.
    void CastRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback, LayerMask mask,
                 bool hitTriggers) const {
        btTransform fromPose, toPose;
        fromPose.setIdentity();
        fromPose.setOrigin(from);
        toPose.setIdentity();
        toPose.setOrigin(to);
        // The walk's own ray: a unit direction's inverse, its signs and the length.
        btVector3 direction = to - from;
        direction.normalize();
        btVector3 inverse;
        unsigned signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            signs[i] = inverse[i] < btScalar(0);
        }
        const btScalar length = direction.dot(to - from);
        // Nearest box first: once the callback holds a hit, what lies beyond it is skipped.
        struct Met {
            btScalar enter;
            btCollisionObject* object;
        };
        Met met[RayIndex::kDirectLimit];  // only the first `count` are written and read

        size_t count = 0;
        const bool direct = rayIndex.ForFew(mask, hitTriggers, [&](btCollisionObject* object) {
            const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
            const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
            btScalar enter = 1;
            if (btRayAabb2(from, inverse, signs, bounds, enter, 0, length)) met[count++] = {enter, object};
        });
        std::sort(met, met + count, [](const Met& a, const Met& b) { return a.enter < b.enter; });
        for (size_t i = 0; i < count; ++i) {
            btCollisionObject* object = met[i].object;
            if (callback.needsCollision(object->getBroadphaseHandle()))
                btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(), object->getWorldTransform(),
                                                callback);
        }
        if (!direct) world->rayTest(from, to, callback);
    }

    RayHit MakeHit(const btCollisionObject* object, int child, float fraction, const btVector3& normal, glm::vec3 origin, glm::vec3 dir,
                   float maxDistance) const {
        const ColliderData* c = ColliderAt(object, child);
        RayHit hit;
        hit.collider = c->id;
        hit.body = c->body->id;
        hit.user = c->desc.user;
        hit.distance = fraction * maxDistance;
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::normalize(ToGlm(normal));
        return hit;
    }
};

uint64_t RayCallback::ColliderSerial(const ColliderData* c) { return c->serial; }

bool RayCallback::ChildInMask(const btCollisionObject* object, int index, LayerMask mask) {
    const ObjectTag* tag = TagOf(object);
    if (tag->trigger || !tag->body->mixedLayers) return true;
    const auto& solids = tag->body->solids;
    if (index < 0 || size_t(index) >= solids.size()) return false;
    return (LayerBit(solids[size_t(index)]->desc.layer) & mask) != 0;
}

// ---- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) : m_impl(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetLayerMatrix(const LayerMatrix& matrix) { m_impl->SetLayerMatrix(matrix); }

bool PhysicsWorld::LayersCollide(int a, int b) const { return (m_impl->layerRows[CheckedLayer(a)] & LayerBit(CheckedLayer(b))) != 0; }

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    auto data = std::make_unique<BodyData>();
    data->desc = desc;
    data->serial = m_impl->nextSerial++;
    data->offset.setIdentity();
    data->offsetInverse.setIdentity();
    BodyData& b = m_impl->bodies.Insert(std::move(data));
    b.tag = ObjectTag{&b, nullptr};
    if (desc.motion == MotionType::Dynamic) m_impl->dynamicBodies.push_back(&b);
    m_impl->Rebuild(b);
    return b.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyData* b = m_impl->Find(id);
    if (!b) return;
    for (ColliderData* c : b->colliders) m_impl->EndOverlaps(*c);
    m_impl->RemoveFromWorld(*b);
    m_impl->DropKinematicMove(*b);
    auto& dyn = m_impl->dynamicBodies;
    if (auto it = std::find(dyn.begin(), dyn.end(), b); it != dyn.end()) dyn.erase(it);
    auto& moved = m_impl->staticMoved;
    moved.erase(std::remove(moved.begin(), moved.end(), b), moved.end());
    b->rigid.reset();
    for (ColliderData* c : b->colliders) m_impl->colliders.Erase(c->id);
    m_impl->bodies.Erase(id);
}

bool PhysicsWorld::IsValid(BodyId id) const { return m_impl->Find(id) != nullptr; }

void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    if (BodyData* b = m_impl->Find(id)) m_impl->SetPose(*b, pose);
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return b ? b->desc.pose : Pose{};
}

void PhysicsWorld::SetMotionType(BodyId id, MotionType motion) {
    if (BodyData* b = m_impl->Find(id)) m_impl->SetMotion(*b, motion);
}

MotionType PhysicsWorld::GetMotionType(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return b ? b->desc.motion : MotionType::Static;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyData* b = m_impl->Find(id);
    if (!b || b->desc.mass == mass) return;
    b->desc.mass = mass;
    if (b->desc.motion == MotionType::Dynamic) m_impl->Rebuild(*b);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyData* b = m_impl->Find(id);
    if (!b || b->desc.useGravity == useGravity) return;
    b->desc.useGravity = useGravity;
    if (b->desc.motion != MotionType::Dynamic) return;
    const int flags = b->rigid->getFlags();
    b->rigid->setFlags(useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    b->rigid->setGravity(useGravity ? m_impl->world->getGravity() : btVector3(0, 0, 0));
    b->rigid->activate(true);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    BodyData* b = m_impl->Find(id);
    if (!b || b->desc.motion != MotionType::Dynamic) return;
    b->rigid->setLinearVelocity(ToBt(velocity));
    if (velocity != glm::vec3(0.0f)) b->rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
    BodyData* b = m_impl->Find(id);
    if (!b || b->desc.motion != MotionType::Dynamic) return;
    b->rigid->setAngularVelocity(ToBt(velocity));
    if (velocity != glm::vec3(0.0f)) b->rigid->activate(true);
}

glm::vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return b && b->rigid ? ToGlm(b->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return b && b->rigid ? ToGlm(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::ResetVelocity(BodyId id) {
    BodyData* b = m_impl->Find(id);
    if (!b || !b->rigid) return;
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return !b || !b->rigid || !b->rigid->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodyData* b = m_impl->Find(id);
    if (b && b->rigid && b->desc.motion != MotionType::Static) b->rigid->activate(true);
}

void* PhysicsWorld::GetBodyUser(BodyId id) const {
    const BodyData* b = m_impl->Find(id);
    return b ? b->desc.user : nullptr;
}

ColliderId PhysicsWorld::AddCollider(BodyId bodyId, const ColliderDesc& desc) {
    BodyData* b = m_impl->Find(bodyId);
    if (!b) return ColliderId{};
    auto data = std::make_unique<ColliderData>();
    data->desc = desc;
    data->desc.layer = CheckedLayer(desc.layer);
    data->serial = m_impl->nextSerial++;
    data->body = b;
    data->layerRows = m_impl->layerRows;
    m_impl->BuildCollider(*data);
    ColliderData& c = m_impl->colliders.Insert(std::move(data));
    b->colliders.push_back(&c);
    if (c.desc.enabled) m_impl->Rebuild(*b);
    return c.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    if (ColliderData* c = m_impl->Find(id)) m_impl->RemoveColliderData(*c);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return m_impl->Find(id) != nullptr; }

BodyId PhysicsWorld::GetBody(ColliderId id) const {
    const ColliderData* c = m_impl->Find(id);
    return c ? c->body->id : BodyId{};
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderData* c = m_impl->Find(id);
    if (!c || c->desc.enabled == enabled) return;
    if (!enabled) m_impl->EndOverlaps(*c);
    c->desc.enabled = enabled;
    m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
    ColliderData* c = m_impl->Find(id);
    if (!c || c->desc.isTrigger == isTrigger) return;
    c->desc.isTrigger = isTrigger;
    if (c->desc.enabled) m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderData* c = m_impl->Find(id);
    if (!c || c->desc.layer == CheckedLayer(layer)) return;
    c->desc.layer = CheckedLayer(layer);
    if (c->desc.enabled) m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ColliderShape& shape) {
    ColliderData* c = m_impl->Find(id);
    if (!c) return;
    c->desc.shape = shape;
    // The old shape may still be in use by the body; swap only once it is out of the world.
    m_impl->RemoveFromWorld(*c->body);
    m_impl->BuildCollider(*c);
    m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderScale(ColliderId id, glm::vec3 scale) {
    ColliderData* c = m_impl->Find(id);
    if (!c || c->desc.scale == scale) return;
    c->desc.scale = scale;
    m_impl->RemoveFromWorld(*c->body);
    m_impl->BuildCollider(*c);
    m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderLocalPose(ColliderId id, const Pose& localPose) {
    ColliderData* c = m_impl->Find(id);
    if (!c || c->desc.localPose == localPose) return;
    c->desc.localPose = localPose;
    m_impl->RemoveFromWorld(*c->body);
    m_impl->BuildCollider(*c);
    m_impl->Rebuild(*c->body);
}

void PhysicsWorld::SetColliderUser(ColliderId id, void* user) {
    if (ColliderData* c = m_impl->Find(id)) c->desc.user = user;
}

const ColliderDesc& PhysicsWorld::GetColliderDesc(ColliderId id) const {
    static const ColliderDesc kNone{};
    const ColliderData* c = m_impl->Find(id);
    return c ? c->desc : kNone;
}

void PhysicsWorld::Step(float dt) { m_impl->Step(dt); }

std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return m_impl->events; }

std::span<const MovedBody> PhysicsWorld::MovedBodies() const { return m_impl->moved; }

std::optional<RayHit> PhysicsWorld::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
    const glm::vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    RayCallback callback;
    callback.from = from;
    callback.delta = to - from;
    callback.mask = mask;
    callback.hitTriggers = triggers == QueryTriggers::Hit;
    // GJK rather than Bullet's default (sub-simplex) cast, by measurement (physics_bench's ray
    // figures against the exact answer on resting food): the default is twice as fast bare but
    // finds the wrong nearest object for 1.6 % of rays (errors up to 20 cm), GJK for 0.1 %; the
    // game asks a ray which object is under a finger, so the cheaper one would pick wrong food.
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_impl->CastRay(from, to, callback, mask, callback.hitTriggers);
    if (!callback.m_collisionObject) return std::nullopt;
    return m_impl->MakeHit(callback.m_collisionObject, callback.child, float(callback.fraction), callback.normal, origin, dir, maxDistance);
}

void PhysicsWorld::RayCastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::vector<RayHit>& hits, LayerMask mask,
                              QueryTriggers triggers) const {
    hits.clear();
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return;
    const glm::vec3 dir = direction / length;
    AllHitsCallback callback;
    callback.mask = mask;
    callback.hitTriggers = triggers == QueryTriggers::Hit;
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_impl->CastRay(ToBt(origin), ToBt(origin + dir * maxDistance), callback, mask, callback.hitTriggers);
    for (const auto& h : callback.hits) hits.push_back(m_impl->MakeHit(h.object, h.child, h.fraction, h.normal, origin, dir, maxDistance));
    std::sort(hits.begin(), hits.end(), [&](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return m_impl->Find(a.collider)->serial < m_impl->Find(b.collider)->serial;
    });
}

std::string PhysicsWorld::SaveShapeFeatures() const { return m_impl->shapeCache.Save(); }

bool PhysicsWorld::LoadShapeFeatures(std::string_view bytes) { return m_impl->shapeCache.Load(bytes); }

uint64_t PhysicsWorld::ShapeFeaturesComputed() const { return m_impl->shapeCache.computed(); }

const WorldSettings& PhysicsWorld::Settings() const { return m_impl->settings; }

int PhysicsWorld::BodyCount() const { return m_impl->bodies.Count(); }

int PhysicsWorld::ColliderCount() const { return m_impl->colliders.Count(); }

btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() { return *m_impl->world; }

}  // namespace physics
