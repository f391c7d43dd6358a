// World poses are cached: after any mix of local edits and re-parenting, every object's world pose
// must equal, bit for bit, the pose walked up its parent chain from the local poses.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/engine.h"

namespace {

// The pose as the chain defines it, computed afresh on every call.
struct Walked {
    glm::mat4 matrix;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

Walked Walk(const GameObject& o) {
    const Transform& t = o.transform();
    if (!o.parent()) return {t.LocalMatrix(), t.localPosition(), t.localRotation(), t.localScale()};
    const Walked p = Walk(*o.parent());
    return {p.matrix * t.LocalMatrix(), glm::vec3(p.matrix * glm::vec4(t.localPosition(), 1.0f)), p.rotation * t.localRotation(),
            p.scale * t.localScale()};
}

void ExpectCurrent(const std::vector<GameObject*>& all, int step) {
    for (const GameObject* o : all) {
        const Walked w = Walk(*o);
        const Transform& t = o->transform();
        ASSERT_EQ(t.WorldMatrix(), w.matrix) << o->Path() << " after step " << step;
        ASSERT_EQ(t.position(), w.position) << o->Path() << " after step " << step;
        ASSERT_EQ(t.rotation(), w.rotation) << o->Path() << " after step " << step;
        ASSERT_EQ(t.lossyScale(), w.scale) << o->Path() << " after step " << step;
    }
}

bool IsAncestorOrSelf(const GameObject* a, const GameObject* o) {
    for (; o; o = o->parent())
        if (o == a) return true;
    return false;
}

TEST(TransformTest, CachedWorldPosesFollowEveryLocalEditAndReparenting) {
    Engine engine;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::vector<GameObject*> all{&engine.CreateObject("Root"), &engine.CreateObject("Other")};
    for (int i = 0; i < 14; ++i) all.push_back(&all[rng() % all.size()]->CreateChild("N" + std::to_string(i)));

    for (int step = 0; step < 400; ++step) {
        GameObject& o = *all[rng() % all.size()];
        Transform& t = o.transform();
        // Read some poses first, so that edits land on cached ones as well as on stale ones.
        if (step % 3 == 0) (void)all[rng() % all.size()]->transform().position();
        switch (rng() % 7) {
            case 0: t.SetLocalPosition({u(rng), u(rng), u(rng)}); break;
            case 1: t.SetLocalRotation(glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)))); break;
            case 2: t.SetLocalScale({1.0f + 0.2f * u(rng), 1.0f, 0.5f}); break;
            case 3: t.SetPosition({u(rng), u(rng), u(rng)}); break;
            case 4: t.SetRotation(glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)))); break;
            default: {
                GameObject* to = all[rng() % all.size()];
                if (IsAncestorOrSelf(&o, to)) to = nullptr;  // never under itself; to the roots then
                if (rng() % 2) o.SetParent(to);
                else o.SetParentKeepingWorldPose(to);
            }
        }
        ExpectCurrent(all, step);
    }
}

TEST(TransformTest, TheWorldVersionChangesWhenAnAncestorMovesAndOnlyThen) {
    Engine engine;
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = root.CreateChild("Child");
    GameObject& leaf = child.CreateChild("Leaf");
    GameObject& other = engine.CreateObject("Other");
    (void)leaf.transform().position();
    const uint64_t before = leaf.transform().worldVersion();

    root.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});  // the value it holds
    (void)leaf.transform().position();
    EXPECT_EQ(leaf.transform().worldVersion(), before);

    root.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    const uint64_t moved = leaf.transform().worldVersion();
    EXPECT_NE(moved, before);
    EXPECT_EQ(leaf.transform().position(), glm::vec3(1.0f, 0.0f, 0.0f));

    child.SetParent(&other);
    EXPECT_NE(leaf.transform().worldVersion(), moved) << "a new parent is a new world pose";
    EXPECT_EQ(leaf.transform().position(), glm::vec3(0.0f));
}

}  // namespace
