// Physics module costs: ray casts against bare Bullet on the same scene, a step with resting food,
// and trigger "stay" dispatch.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/bullet/physics_world.h"

namespace {

using namespace physics;

constexpr float kDt = 0.02f;

BodyId StaticBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, int layer = 0, bool trigger = false) {
    BodyDesc b;
    b.pose.position = position;
    const BodyId body = world.CreateBody(b);
    ColliderDesc d;
    d.shape = ColliderShape::Box(size);
    d.layer = layer;
    d.isTrigger = trigger;
    world.AddCollider(body, d);
    return body;
}

ColliderShape FoodShape(int i) {
    switch (i % 4) {
        case 0: return ColliderShape::Box({0.7f, 0.4f, 0.6f});
        case 1: return ColliderShape::Cylinder(0.3f, 0.5f);
        case 2: return ColliderShape::Box({0.5f, 0.5f, 0.5f});
        default: return ColliderShape::Cylinder(0.22f, 0.8f, i % 8 == 3 ? 0 : 1);
    }
}

// `count` food items dropped in layers of 6 x 5 per tray cell into a walled tray big enough for two
// layers, then simulated until they rest. Triggers: one static trigger box under each item of the
// first layer, the size of a slot (placement points).
struct FoodScene {
    std::unique_ptr<PhysicsWorld> world;
    std::vector<BodyId> items;
    float halfX = 0, halfZ = 0;

    FoodScene(int count, bool allowSleeping, bool slotTriggers) {
        WorldSettings settings;
        settings.allowSleeping = allowSleeping;
        world = std::make_unique<PhysicsWorld>(settings);
        const int perLayer = 60;  // two layers of 30 per cell of 7.2 x 5.2
        const int cells = (count + perLayer - 1) / perLayer;
        const int cellsX = cells <= 1 ? 1 : cells <= 4 ? 2 : 4;
        const int cellsZ = (cells + cellsX - 1) / cellsX;
        halfX = 3.6f * float(cellsX);
        halfZ = 2.6f * float(cellsZ);
        const float wall = 0.25f, height = 1.2f;
        StaticBox(*world, {0, -wall / 2, 0}, {2 * (halfX + wall), wall, 2 * (halfZ + wall)});
        StaticBox(*world, {-(halfX + wall / 2), height / 2, 0}, {wall, height, 2 * halfZ + 2 * wall});
        StaticBox(*world, {+(halfX + wall / 2), height / 2, 0}, {wall, height, 2 * halfZ + 2 * wall});
        StaticBox(*world, {0, height / 2, -(halfZ + wall / 2)}, {2 * halfX, height, wall});
        StaticBox(*world, {0, height / 2, +(halfZ + wall / 2)}, {2 * halfX, height, wall});

        for (int i = 0; i < count; ++i) {
            const int cell = i / perLayer, k = i % perLayer, layer = k / 30, slot = k % 30, row = cell / cellsX, slotRow = slot / 6;
            const glm::vec3 cellOrigin{-halfX + 3.6f + 7.2f * float(cell % cellsX), 0.0f, -halfZ + 2.6f + 5.2f * float(row)};
            const glm::vec3 position =
                cellOrigin + glm::vec3{-2.875f + 1.15f * float(slot % 6), 0.7f + float(layer), -2.0f + 1.0f * float(slotRow)};
            if (slotTriggers) StaticBox(*world, {position.x, 0.1f, position.z}, {1.1f, 0.2f, 0.95f}, 11, true);
            BodyDesc b;
            b.motion = MotionType::Dynamic;
            b.pose.position = position;
            b.pose.rotation = glm::angleAxis(0.3f * float(i), glm::vec3(0, 1, 0));
            const BodyId body = world->CreateBody(b);
            ColliderDesc d;
            d.shape = FoodShape(i);
            d.layer = 6;
            world->AddCollider(body, d);
            items.push_back(body);
        }
        for (int i = 0; i < 6 * 50; ++i) world->Step(kDt);
    }
};

// ---- Ray casts ------------------------------------------------------------------------------

struct RayScene {
    FoodScene food{200, true, true};
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;  // from a camera above the box, down into it

    RayScene() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-food.halfX, food.halfX), z(-food.halfZ, food.halfZ);
        const glm::vec3 eye{0, 12, -8};
        for (int i = 0; i < 1024; ++i) {
            const glm::vec3 target{x(rng), 0.0f, z(rng)};
            rays.emplace_back(eye, glm::normalize(target - eye));
        }
    }

    static RayScene& Get() {
        static RayScene scene;
        return scene;
    }
};

constexpr float kRayLength = 30.0f;

void BM_RayCast_Api(benchmark::State& state) {
    RayScene& scene = RayScene::Get();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays[i++ & 1023];
        const auto hit = scene.food.world->RayCast(origin, dir, kRayLength);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayCast_Api);

// Rays that ask for one layer holding few of the world's colliders, as the game's rays do (a shelf,
// a box's floor, its slots), among 200 resting items and 200 slot triggers as in the scene above:
// layer 20 + k holds kFewCounts[k] boxes over the tray (1 465 objects in all). The API tries that layer's objects one by
// one up to a limit and walks the tree past it; the bare figure is Bullet's walk of the tree for
// the same rays and mask. Where the two meet is where the limit belongs.
constexpr int kFewCounts[] = {4, 16, 32, 48, 64, 128, 256, 512};

struct FewScene {
    RayScene rays;
    FewScene() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> x(-rays.food.halfX, rays.food.halfX), z(-rays.food.halfZ, rays.food.halfZ);
        for (int k = 0; k < int(std::size(kFewCounts)); ++k)
            for (int i = 0; i < kFewCounts[k]; ++i) StaticBox(*rays.food.world, {x(rng), 2.0f, z(rng)}, {0.6f, 0.1f, 0.6f}, 20 + k);
        rays.food.world->Step(kDt);
    }
    static FewScene& Get() {
        static FewScene scene;
        return scene;
    }
};

void BM_RayCast_FewOnItsLayer_Api(benchmark::State& state) {
    FewScene& scene = FewScene::Get();
    const LayerMask mask = LayerMask(1) << (20 + state.range(0));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays.rays[i++ & 1023];
        const auto hit = scene.rays.food.world->RayCast(origin, dir, kRayLength, mask);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["objects"] = kFewCounts[state.range(0)];
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayCast_FewOnItsLayer_Api)->DenseRange(0, int(std::size(kFewCounts)) - 1);

void BM_RayCast_FewOnItsLayer_BareBullet(benchmark::State& state) {
    FewScene& scene = FewScene::Get();
    btDiscreteDynamicsWorld& world = scene.rays.food.world->NativeWorld();
    const int mask = 1 << (20 + state.range(0));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays.rays[i++ & 1023];
        const glm::vec3 end = origin + dir * kRayLength;
        const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_collisionFilterGroup = -1;
        callback.m_collisionFilterMask = mask;
        callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    state.counters["objects"] = kFewCounts[state.range(0)];
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayCast_FewOnItsLayer_BareBullet)->DenseRange(0, int(std::size(kFewCounts)) - 1);

// The exact entry of a ray into a convex shape given by planes n.x + d <= 0 (in the shape's frame),
// as a fraction of from..to; 2 when it misses.
float PlanesEntry(const btVector3& from, const btVector3& to, const std::vector<btVector4>& planes) {
    float enter = 0.0f, exit = 1.0f;
    const btVector3 delta = to - from;
    for (const btVector4& p : planes) {
        const btVector3 n(p.x(), p.y(), p.z());
        const float start = n.dot(from) + p.w(), along = n.dot(delta);
        if (std::abs(along) < 1e-12f) {
            if (start > 0.0f) return 2.0f;
            continue;
        }
        const float t = -start / along;
        if (along < 0.0f) enter = std::max(enter, t);
        else exit = std::min(exit, t);
        if (enter > exit) return 2.0f;
    }
    return enter;
}

// Where the ray enters an object, computed exactly: boxes by their six faces, the prisms by the
// planes of their faces moved out by the margin. The measure the ray flags are judged against.
float ExactEntry(const btCollisionObject* object, const btVector3& from, const btVector3& to) {
    float best = 2.0f;
    const auto leaf = [&](const btCollisionShape* shape, const btTransform& frame) {
        std::vector<btVector4> planes;
        if (const auto* box = dynamic_cast<const btBoxShape*>(shape)) {
            const btVector3 h = box->getHalfExtentsWithMargin();
            for (int a = 0; a < 3; ++a)
                for (const float sign : {1.0f, -1.0f}) {
                    btVector4 p(0, 0, 0, -h[a]);
                    p[a] = sign;
                    planes.push_back(p);
                }
        } else if (const auto* hull = dynamic_cast<const btConvexHullShape*>(shape); hull && hull->getConvexPolyhedron()) {
            for (int f = 0; f < hull->getConvexPolyhedron()->m_faces.size(); ++f) {
                const btScalar* q = hull->getConvexPolyhedron()->m_faces[f].m_plane;
                planes.emplace_back(q[0], q[1], q[2], q[3] - hull->getMargin());
            }
        } else {
            return;
        }
        const btTransform inverse = frame.inverse();
        best = std::min(best, PlanesEntry(inverse * from, inverse * to, planes));
    };
    const btCollisionShape* shape = object->getCollisionShape();
    if (const auto* compound = dynamic_cast<const btCompoundShape*>(shape)) {
        for (int c = 0; c < compound->getNumChildShapes(); ++c)
            leaf(compound->getChildShape(c), object->getWorldTransform() * compound->getChildTransform(c));
    } else {
        leaf(shape, object->getWorldTransform());
    }
    return best;
}

float ExactNearest(btDiscreteDynamicsWorld& world, const btVector3& from, const btVector3& to) {
    float best = 2.0f;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        best = std::min(best, ExactEntry(world.getCollisionObjectArray()[i], from, to));
    return best;
}

void BareRayCast(benchmark::State& state, int flags) {
    RayScene& scene = RayScene::Get();
    btDiscreteDynamicsWorld& world = scene.food.world->NativeWorld();
    // How far each algorithm is from the exact answer on these rays: which object it finds first,
    // and where.
    int wrongObject = 0, compared = 0;
    double error = 0.0, worst = 0.0;
    for (const auto& [origin, dir] : scene.rays) {
        const glm::vec3 end = origin + dir * kRayLength;
        const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_flags = flags;
        world.rayTest(from, to, callback);
        const float nearest = ExactNearest(world, from, to);
        // Wrong: it found nothing, or an object whose surface lies farther than the nearest one
        // (two objects whose surfaces meet the ray at the same point are both right).
        const float found = callback.hasHit() ? ExactEntry(callback.m_collisionObject, from, to) : 2.0f;
        if (found > nearest + 1e-5f) {
            ++wrongObject;
        } else {
            const double e = std::abs(double(callback.m_closestHitFraction - found)) * kRayLength;
            error += e;
            worst = std::max(worst, e);
            ++compared;
        }
    }
    state.counters["wrong object %"] = 100.0 * wrongObject / double(scene.rays.size());
    state.counters["mean error mm"] = compared ? 1000.0 * error / compared : 0.0;
    state.counters["max error mm"] = 1000.0 * worst;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays[i++ & 1023];
        const glm::vec3 end = origin + dir * kRayLength;
        const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_flags = flags;
        world.rayTest(from, to, callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}

// The same ray algorithm as the API uses (GJK ray versus convex, accurate to a millimetre).
void BM_RayCast_BareBullet(benchmark::State& state) { BareRayCast(state, btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest); }
BENCHMARK(BM_RayCast_BareBullet);

// Bullet's default ray algorithm, for reference. Each bare cast also reports how often it finds
// an object other than the nearest one, and how far off its hit lies, against the exact answer.
void BM_RayCast_BareBulletDefaultFlags(benchmark::State& state) { BareRayCast(state, 0); }
BENCHMARK(BM_RayCast_BareBulletDefaultFlags);

void BM_RayCastAll_Api(benchmark::State& state) {
    RayScene& scene = RayScene::Get();
    std::vector<RayHit> hits;
    size_t i = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays[i++ & 1023];
        scene.food.world->RayCastAll(origin, dir, kRayLength, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RayCastAll_Api);

// ---- Steps ----------------------------------------------------------------------------------

// Resting food as it is in the game: settled, so its islands sleep.
void BM_Step_RestingAsleep(benchmark::State& state) {
    FoodScene scene(int(state.range(0)), true, false);
    for (auto _ : state) scene.world->Step(kDt);
    state.counters["awake"] = double(scene.world->MovedBodies().size());
}
BENCHMARK(BM_Step_RestingAsleep)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The same food kept awake: every contact goes through the narrow phase and the solver each
// sub-step. This is the cost of a box whose food is still settling or being pushed.
void BM_Step_RestingAwake(benchmark::State& state) {
    FoodScene scene(int(state.range(0)), false, false);
    for (auto _ : state) scene.world->Step(kDt);
    state.counters["awake"] = double(scene.world->MovedBodies().size());
}
BENCHMARK(BM_Step_RestingAwake)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// ---- Trigger stays --------------------------------------------------------------------------

// 200 resting items each in a slot's trigger: 200 Stay events per step, read the way the caller
// dispatches them. Compare with the step without triggers above (same items, same sleep state).
void TriggerStays(benchmark::State& state, bool allowSleeping) {
    FoodScene scene(200, allowSleeping, true);
    size_t stays = 0;
    for (auto _ : state) {
        scene.world->Step(kDt);
        for (const TriggerEvent& e : scene.world->TriggerEvents()) {
            stays += e.phase == TriggerPhase::Stay;
            benchmark::DoNotOptimize(e.otherUser);
        }
    }
    state.counters["stays/step"] = double(stays) / double(state.iterations());
}

void BM_TriggerStays200_Asleep(benchmark::State& state) { TriggerStays(state, true); }
BENCHMARK(BM_TriggerStays200_Asleep)->Unit(benchmark::kMicrosecond);

void BM_TriggerStays200_Awake(benchmark::State& state) { TriggerStays(state, false); }
BENCHMARK(BM_TriggerStays200_Awake)->Unit(benchmark::kMicrosecond);

void BM_Step200_NoTriggers_Awake(benchmark::State& state) {
    FoodScene scene(200, false, false);
    for (auto _ : state) scene.world->Step(kDt);
}
BENCHMARK(BM_Step200_NoTriggers_Awake)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
