// Colliders, bodies, rays and triggers through the engine loop and the real physics world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace {

// The log is shared by all TriggerLog components, so the order of events across objects is kept.
// SetUp clears it, because it outlives each test.
std::vector<std::string> g_events;

// Each entry reads as own name, event, other name, such as "Zone enter Mover". Both sides of an
// overlap write their own entry if both carry this component.
class TriggerLog : public Component {
    TIFFIN_COMPONENT(TriggerLog)

protected:
    void OnTriggerEnter(Collider& other) override { g_events.push_back(gameObject().name + " enter " + other.gameObject().name); }
    void OnTriggerStay(Collider& other) override { g_events.push_back(gameObject().name + " stay " + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { g_events.push_back(gameObject().name + " exit " + other.gameObject().name); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // RefreshShape is called after the size is written, so that it works from the new size. Sizes
    // are full extents around the object's centre: a box 0.2 high at y = 2 has its top at 2.1.
    GameObject& Box(const char* name, glm::vec3 pos, glm::vec3 size, int layer = 0, bool trigger = false) {
        GameObject& go = engine.CreateObject(name);
        go.transform().SetLocalPosition(pos);
        go.SetLayer(layer);
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        c.RefreshShape();
        c.SetTrigger(trigger);
        return go;
    }
    // Entries are matched whole, so "Zone enter A" does not count "Zone enter Apple".
    int Count(const std::string& what) const { return static_cast<int>(std::count(g_events.begin(), g_events.end(), what)); }
    // A frame is 1/60 s and a physics step 0.02 s, so three frames cover 0.05 s, or two and a half
    // steps.
    void Step() { engine.RunFrames(3); }  // at least two physics steps

    Engine engine;
    PhysicsScene physics;
};

TEST_F(PhysicsTest, ARayReturnsTheNearestHitOfItsMaskAndHitsTriggers) {
    Box("Low", {0, 0, 0}, {2, 0.2f, 2}, 1);
    Box("Middle", {0, 1, 0}, {2, 0.2f, 2}, 2);
    Box("Trigger", {0, 2, 0}, {2, 0.2f, 2}, 3, true);
    Step();
    RaycastHit hit;
    struct Case {
        uint32_t mask;
        const char* expected;
        float distance;
    };
    // The ray starts at y = 5 and the box tops lie at 2.1, 1.1 and 0.1, which gives the distances
    // 2.9, 3.9 and 4.9. Each mask drops the topmost box of the case before it, so the next one
    // down becomes the nearest.
    for (const Case c :
         {Case{Physics::kAllLayers, "Trigger", 2.9f}, Case{(1u << 1) | (1u << 2), "Middle", 3.9f}, Case{1u << 1, "Low", 4.9f}}) {
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, c.mask)) << c.expected;
        EXPECT_EQ(hit.gameObject().name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    }
    // No box is on layer 4. The ray after it has length 2 and ends at y = 3, above the highest top
    // at 2.1.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, 1u << 4));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 2.0f)) << "too short to reach";
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject().name, "Middle");
}

TEST_F(PhysicsTest, TriggersReportEnterStayAndExitToBothSides) {
    GameObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    zone.AddComponent<TriggerLog>();
    GameObject& mover = Box("Mover", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto& rb = mover.AddComponent<Rigidbody>();
    // A kinematic body is not pulled down by gravity, so the mover stays where the test puts it.
    rb.SetKinematic(true);
    mover.AddComponent<TriggerLog>();
    Step();
    EXPECT_TRUE(g_events.empty());

    mover.transform().SetLocalPosition({0, 0, 0});
    engine.Frame(1.0 / 60.0);
    engine.Frame(1.0 / 60.0);  // one physics step to arrive and overlap
    EXPECT_EQ(Count("Zone enter Mover"), 1);
    EXPECT_EQ(Count("Mover enter Zone"), 1);
    // Stays logged while the mover arrived are dropped, so that the count below covers just the
    // next 60 frames.
    g_events.clear();
    // 60 frames last 1 s, and steps of 0.02 s make that 50, with one stay per step for each side.
    engine.RunFrames(60);  // 50 steps
    EXPECT_EQ(Count("Zone stay Mover"), 50);
    EXPECT_EQ(Count("Mover stay Zone"), 50);

    g_events.clear();
    mover.transform().SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(Count("Zone exit Mover"), 1);
    EXPECT_EQ(Count("Mover exit Zone"), 1);
    // The mover is already away when the next step runs, so the overlap ends with an exit and no
    // last stay.
    EXPECT_EQ(Count("Zone stay Mover"), 0);
}

// Only the zone carries a TriggerLog, so A and B leave no entries of their own and the log can be
// compared whole.
TEST_F(PhysicsTest, SwitchingASideOffOrDestroyingItEndsTheOverlapAtOnce) {
    GameObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    zone.AddComponent<TriggerLog>();
    GameObject& a = Box("A", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    a.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& b = Box("B", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    b.AddComponent<Rigidbody>().SetKinematic(true);
    Step();
    EXPECT_EQ(Count("Zone enter A"), 1);
    EXPECT_EQ(Count("Zone enter B"), 1);

    g_events.clear();
    a.SetActive(false);
    // The exit is logged inside SetActive itself; no frame has run since the log was cleared.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Zone exit A"}));
    engine.Destroy(b);  // at the end of the frame; B may still stay in this frame's physics step
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(Count("Zone exit B"), 1);
    g_events.clear();
    Step();
    EXPECT_TRUE(g_events.empty()) << "no second exit from the world's own report, and no stays";

    g_events.clear();
    a.SetActive(true);
    Step();
    EXPECT_EQ(Count("Zone enter A"), 1) << "back on, it enters again";
}

// The floor's top is at y = 0 (centre -0.5, height 1) and the item is 0.5 high, so it comes to
// rest with its centre at 0.25.
TEST_F(PhysicsTest, AKinematicBodyHeldThenReleasedFallsAndRests) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& item = Box("Item", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    auto& rb = item.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(item.transform().position().y, 2.0f) << "held while kinematic";
    rb.SetKinematic(false);
    engine.RunFrames(180);
    EXPECT_NEAR(item.transform().position().y, 0.25f, 0.01f) << "rests on the floor";
    const glm::vec3 rest = item.transform().position();
    engine.RunFrames(120);
    EXPECT_LT(glm::length(item.transform().position() - rest), 1e-3f) << "and stays there";
}

// The world learns of a body's moves made by code, at rest or not, directly or through an ancestor,
// and only then: a ray finds each body where its object is.
TEST_F(PhysicsTest, BodiesAreWhereCodeMovesTheirObjects) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& arm = engine.CreateObject("Arm");
    arm.transform().SetLocalPosition({-4, 0, 0});
    GameObject& held = Box("Held", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
    held.SetParent(&arm);
    // The local position is set after the parent, so it counts from the arm and puts the box at
    // (-4, 2, 0) in the world.
    held.transform().SetLocalPosition({0, 2, 0});
    held.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& loose = Box("Loose", {4, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);
    auto& looseBody = loose.AddComponent<Rigidbody>();
    engine.RunFrames(120);
    // The body must be asleep at this point, or the move below would not show that a resting body
    // follows its object too.
    ASSERT_TRUE(looseBody.IsSleeping());

    // The ray runs from 5 above the point to 5 below it and sees one layer, so it tells whether
    // that box is at this x and z, whatever its height.
    const auto foundAt = [&](glm::vec3 at, int layer) {
        RaycastHit hit;
        return Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, hit, 10.0f, 1u << layer);
    };
    EXPECT_TRUE(foundAt({-4, 0, 0}, 1));
    EXPECT_TRUE(foundAt({4, 0, 0}, 2));

    // Neither body is moved directly: one goes through its parent's transform, the other through
    // its own object's.
    arm.transform().SetLocalPosition({-6, 0, 1});
    loose.transform().SetPosition({6, 0.25f, 1});
    engine.RunFrames(3);
    EXPECT_FALSE(foundAt({-4, 0, 0}, 1));
    EXPECT_TRUE(foundAt({-6, 0, 1}, 1)) << "the kinematic body went with its parent";
    EXPECT_FALSE(foundAt({4, 0, 0}, 2));
    EXPECT_TRUE(foundAt({6, 0, 1}, 2)) << "the resting body was put where code put it";

    engine.RunFrames(60);
    EXPECT_NEAR(held.transform().position().y, 2.0f, 1e-5f) << "held in the air";
    EXPECT_NEAR(loose.transform().position().x, 6.0f, 1e-3f) << "and left there";
    held.GetComponent<Rigidbody>()->SetKinematic(false);
    engine.RunFrames(120);
    EXPECT_NEAR(held.transform().position().y, 0.25f, 0.01f) << "released where it was held, it falls to the floor";
    EXPECT_NEAR(held.transform().position().x, -6.0f, 1e-3f);
}

// The root has no collider of its own. The box is in place before the Rigidbody is added to its
// parent, so the body has to pick up a collider that already exists.
TEST_F(PhysicsTest, ChildCollidersJoinTheirParentsBody) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& root = engine.CreateObject("Item");
    root.transform().SetLocalPosition({0, 3, 0});
    GameObject& part = root.CreateChild("Part");
    part.transform().SetLocalPosition({0, -0.25f, 0});
    part.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    part.GetComponent<BoxCollider>()->RefreshShape();
    root.AddComponent<Rigidbody>();
    EXPECT_EQ(part.GetComponent<BoxCollider>()->attachedRigidbody(), root.GetComponent<Rigidbody>());
    engine.RunFrames(240);
    EXPECT_NEAR(part.transform().position().y, 0.25f, 0.02f) << "the body moved its object, and the child with it";
}

TEST_F(PhysicsTest, AColliderFollowsWhenAnAncestorMovesIt) {
    GameObject& shelf = engine.CreateObject("Shelf");
    GameObject& holder = shelf.CreateChild("Holder");
    GameObject& item = holder.CreateChild("Item");
    item.AddComponent<BoxCollider>().size = {1, 1, 1};
    item.GetComponent<BoxCollider>()->RefreshShape();
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    // The cube's top is at 0.5, so the ray from y = 5 travels 4.5. Lifting the shelf by 1 makes it
    // 3.5, and stretching the holder to three times its height puts the top at 1 + 1.5 = 2.5,
    // leaving 2.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    shelf.transform().SetLocalPosition({0, 1, 0});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f) << "the grandparent lifted it";

    holder.transform().SetLocalScale({1, 3, 1});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f) << "the parent made it taller";

    GameObject& elsewhere = engine.CreateObject("Elsewhere");
    elsewhere.transform().SetLocalPosition({5, 0, 0});
    // The holder keeps its local position when it changes parent, so the item lands at x = 5
    // rather than staying where it was in the world.
    holder.SetParent(&elsewhere);
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f)) << "moved away with its new parent";
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject().name, "Item");
}

TEST_F(PhysicsTest, SixtyItemsDroppedIntoATraySettleAndStayStill) {
    Box("Floor", {0, -0.05f, 0}, {2.0f, 0.1f, 1.6f});
    // The inner faces of the walls are at x = ±1.0 and z = ±0.8, the limits checked at the end of
    // the test.
    for (int side : {-1, 1}) {
        Box("WallX", {side * 1.05f, 0.4f, 0}, {0.1f, 0.9f, 1.8f});
        Box("WallZ", {0, 0.4f, side * 0.85f}, {2.2f, 0.9f, 0.1f});
    }
    std::vector<GameObject*> items;
    for (int i = 0; i < 60; ++i) {
        // Items start in five layers of two rows of six, spaced so that none overlap. Item 20 is
        // in layer 1, row 1, column 2 and starts at (-0.16, 0.7, 0.2).
        const int layer = i / 12, row = (i / 6) % 2;
        GameObject& item =
            Box("Item", {-0.8f + (i % 6) * 0.32f, 0.4f + layer * 0.3f, -0.6f + row * 0.6f + (i % 3) * 0.1f}, {0.22f, 0.16f, 0.22f});
        item.AddComponent<Rigidbody>().mass = 0.2f;
        items.push_back(&item);
    }
    engine.RunFrames(180);  // 3 s
    std::vector<glm::vec3> rest;
    for (GameObject* item : items) {
        EXPECT_LT(glm::length(item->GetComponent<Rigidbody>()->velocity()), 0.05f);
        rest.push_back(item->transform().position());
    }
    // Two more seconds are run because a slow creep can pass the speed check above and still add
    // up to a visible distance.
    engine.RunFrames(120);
    for (size_t i = 0; i < items.size(); ++i) {
        const glm::vec3 p = items[i]->transform().position();
        EXPECT_LT(glm::length(p - rest[i]), 2e-3f) << "item " << i << " crept";
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(std::abs(p.x), 1.0f);
        EXPECT_LT(std::abs(p.z), 0.8f);
    }
}

}  // namespace
