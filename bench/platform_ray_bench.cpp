// Ray casts as the game makes them (Physics::Raycast on collider components) against bare Bullet
// rayTest on the very same world.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/bullet/physics_world.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace {

struct Scene {
    Engine engine;
    PhysicsScene physics;
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;

    Scene() {
        // The fixed seed gives the same sequence of random numbers on every run, so timings from
        // separate runs stay comparable.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-2.0f, 2.0f), z(-2.0f, 2.0f), y(0.0f, 0.6f);
        GameObject& floor = engine.CreateObject("Floor");
        floor.AddComponent<BoxCollider>().size = {6, 0.1f, 6};
        floor.GetComponent<BoxCollider>()->RefreshShape();
        for (int i = 0; i < 200; ++i) {
            GameObject& food = engine.CreateObject("Food" + std::to_string(i));
            food.transform().SetLocalPosition({x(rng), y(rng), z(rng)});
            auto& c = food.AddComponent<BoxCollider>();
            c.size = glm::vec3(0.3f);
            c.RefreshShape();
        }
        // The only frame the scene runs: both benchmarks query the world as this step leaves it.
        engine.Frame(1.0 / 60.0);
        const glm::vec3 eye{0.0f, 5.4f, -4.9f};
        // Each ray aims from the eye at a point on the plane y = 0, with x and z within 2 of the
        // centre.
        for (int i = 0; i < 1024; ++i) rays.emplace_back(eye, glm::normalize(glm::vec3(x(rng), 0.0f, z(rng)) - eye));
    }
    // Built on the first call, which both benchmarks make before their timed loop, so setup is not
    // measured and they share one world and one set of rays.
    static Scene& Get() {
        static Scene s;
        return s;
    }
};

// Long enough to pass the floor plane: the farthest target, (2, 0, 2), is about 9.0 from the eye.
constexpr float kLength = 15.0f;

void BM_Ray_PlatformRaycast(benchmark::State& state) {
    Scene& s = Scene::Get();
    size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // The mask wraps the index, 1024 becoming 0; it must stay one less than the ray count,
        // itself a power of two.
        const auto& [origin, dir] = s.rays[i++ & 1023];
        benchmark::DoNotOptimize(Physics::Raycast(origin, dir, hit, kLength));
    }
}
BENCHMARK(BM_Ray_PlatformRaycast);

void BM_Ray_BareBulletRayTest(benchmark::State& state) {
    Scene& s = Scene::Get();
    btDiscreteDynamicsWorld& world = s.physics.world().NativeWorld();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [origin, dir] = s.rays[i++ & 1023];
        // dir has unit length, so this segment covers the same kLength as the platform ray.
        const glm::vec3 end = origin + dir * kLength;
        const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        // Selects Bullet's GJK convex cast for convex shapes instead of its default sub-simplex
        // one.
        callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
}
BENCHMARK(BM_Ray_BareBulletRayTest);

}  // namespace

BENCHMARK_MAIN();
