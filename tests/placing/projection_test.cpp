// Free placement: the projection marker follows the finger over the box floor, turns along the
// drag, lays food through the food placer as a trail, on a tap or on release, and turns red and
// lays nothing while it touches a wall or a divider of the box.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box_part.h"
#include "content/project_settings.h"
#include "flow/events/tags_and_layers.h"
#include "placing/food_placer.h"
#include "placing/placement_projection.h"
#include "placing/placement_projections.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/prefab.h"
#include "platform/render/mesh_renderer.h"
#include "support/headless_world.h"

namespace {

// Stands in for the ray cast, which reports the floor under the finger first in every hold.
struct Finger {
    // The position the next hold reports. Hold() sets it before raising the input event, because
    // OnHold() passes on whatever is stored here.
    glm::vec3 snap{0.0f};
    std::vector<FoodItem*> laid;
    void OnHold() { FoodPlacerRaycastEvents::s_OnLunchBoxInsideGround_Hit_event.Raise(snap); }
    void OnSpawned(FoodItem* item) { laid.push_back(item); }
};

// Drives the placement objects through the events alone: Hold() and Release() raise the input, the
// Finger answers a hold with a floor hit, and what comes out is read from the marker, its root and
// the list of laid items. There is no camera or pointer script in these tests, so positions are
// exact world coordinates.
class ProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        cherry.Type = FoodItemType::Cherry;
        // The distance the drag has to cover between two items. The expected positions in the drag
        // case follow from this value together with the chosen path.
        cherry.SpawnOffset = 0.5f;
        // Subscribed before the food placer and the projection manager are created, so that the
        // floor position is meant to be known by the time they handle the same hold.
        listening.push_back(PlayerInputEvents::s_OnUserTapandHoldingInp_event.Listen<&Finger::OnHold>(&finger));
        listening.push_back(FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&Finger::OnSpawned>(&finger));
        // Replaces the loading of prefabs by a plain object carrying just the food data. It uses
        // the position and rotation it is given unchanged, which lets the tests read from the item
        // where the placer wanted it, and it ignores the prefab reference because cherry is the
        // one food with a row.
        Prefabs::SetBuilder([this](const PrefabRef&, const glm::vec3& pos, const glm::quat& rot, GameObject*) {
            GameObject& go = engine.CreateObject("Cherry");
            go.transform().SetLocalPosition(pos);
            go.transform().SetLocalRotation(rot);
            go.AddComponent<FoodItem>().SetData(&cherry);
            return &go;
        });

        FoodPlacer& placer = engine.CreateObject("FoodPlacer").AddComponent<FoodPlacer>();
        placer.foodPlacerData = {{FoodItemType::Cherry, {"food/cherry"}}};

        GameObject& managerObject = engine.CreateObject("PlacementProjections");
        manager = &managerObject.AddComponent<PlacementProjections>();
        root = &managerObject.CreateChild("Root");
        marker = &root->CreateChild("Cherry_PP");
        // Keeps the marker on the layer that ray casts are to ignore, as it sits right under the
        // finger for the whole of a hold.
        marker->SetLayer(Layers::NameToLayer(TagsAndLayers::IgnoreRaycast_layer));
        // Trigger pairs need a body that is not static on one side.
        marker->AddComponent<Rigidbody>().SetKinematic(true);
        BoxCollider& volume = marker->AddComponent<BoxCollider>();
        volume.size = {0.6f, 0.2f, 0.6f};
        volume.RefreshShape();
        // A trigger reports the wall or divider it overlaps without being pushed out of it, so the
        // marker can keep following the finger into a border.
        volume.SetTrigger(true);
        renderer = &marker->AddComponent<MeshRenderer>();
        marker->AddComponent<FoodItem>().SetData(&cherry);
        projection = &marker->AddComponent<PlacementProjection>();
        // Starts hidden; the first hold has to show it. The tests that check for a hidden marker
        // after a release rely on holds switching it on.
        marker->SetActive(false);
        manager->m_Transformer = root;
        manager->m_PPsData = {{FoodItemType::Cherry, marker}};

        GameObject& shelf = engine.CreateObject("Set");
        FoodItemSet& set = shelf.AddComponent<FoodItemSet>();
        // Forty models are more than a test lays, so the stock of the set puts no limit on the
        // expected counts.
        for (int i = 0; i < 40; ++i) shelf.CreateChild("Model").AddComponent<FoodItem>().SetData(&cherry);
        world.Frames(1);
        // Done last, after the frame above has run with the manager's table filled in, because the
        // choice of the marker depends on the row for the selected food type.
        FoodPlacerRaycastEvents::s_OnFoodItemSet_Selected_event.Raise(&set);
    }
    // The builder is registered globally and captures this fixture, so it has to be dropped before
    // the fixture goes; a later test would otherwise call into a destroyed object.
    void TearDown() override { Prefabs::SetBuilder(nullptr); }

    // One held frame: the position is stored, the input event is raised and a frame is run, so
    // that physics sees the marker at its new place before the next call.
    void Hold(glm::vec3 at) {
        finger.snap = at;
        PlayerInputEvents::s_OnUserTapandHoldingInp_event.Raise();
        world.Frames(1);
    }
    void Release() {
        PlayerInputEvents::s_OnUserReleasedInp_event.Raise();
        world.Frames(1);
    }
    // The x positions in the order of laying. The paths in the first test run along x, so this one
    // coordinate tells which step of the path laid which item.
    std::vector<float> LaidX() const {
        std::vector<float> xs;
        for (const FoodItem* item : finger.laid) xs.push_back(item->transform().position().x);
        return xs;
    }
    // Builds a border or floor without a rigid body. The contact is still reported because the
    // marker brings the kinematic body. Layer and part are separate arguments since the tests need
    // pieces that differ in just one of them.
    GameObject& StaticBox(const char* name, glm::vec3 at, glm::vec3 size, const std::string& layer, LunchBoxParts part) {
        GameObject& go = engine.CreateObject(name);
        go.transform().SetLocalPosition(at);
        go.SetLayer(Layers::NameToLayer(layer));
        BoxCollider& c = go.AddComponent<BoxCollider>();
        c.size = size;
        // The size was changed after the collider was added, so the shape has to be rebuilt from
        // it.
        c.RefreshShape();
        go.AddComponent<LunchBoxPart>().m_Part = part;
        return go;
    }

    FoodItemData cherry;
    Finger finger;
    HeadlessWorld world;  // after the data its objects use
    // Bound to the engine inside the world, hence declared after it: members are initialised in
    // the order of declaration.
    Engine& engine = world.engine;
    PlacementProjections* manager = nullptr;
    GameObject* root = nullptr;
    GameObject* marker = nullptr;
    MeshRenderer* renderer = nullptr;
    PlacementProjection* projection = nullptr;
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

TEST_F(ProjectionTest, FoodIsLaidAlongTheDragOnATapOrOnlyOnRelease) {
    const std::vector<float> tap{0, 0, 0};
    // The step to 0.005 is still below the 0.01 threshold, so 0.1 lays the first item. 0.3 and 0.5
    // are 0.2 and 0.4 away from it, too little; 0.7 is 0.6 away and lays the second. Counting
    // restarts there, so 0.9 and 1.1 lay nothing and 1.3 lays the third.
    const std::vector<float> drag{0, 0.005f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f};
    struct Case {
        const char* name;
        bool releaseOnly;
        std::vector<float> path;
        std::vector<float> whileHeld;
        // Holds the whole list after the release, including what was laid during the hold. For the
        // plain drag it equals whileHeld, which means that the release adds nothing once the drag
        // has laid food.
        std::vector<float> afterRelease;
    };
    const Case cases[] = {
        {"tap", false, tap, {}, {0}},
        // First once past 0.01 from the start, then one every SpawnOffset (0.5) of movement.
        {"drag", false, drag, {0.1f, 0.7f, 1.3f}, {0.1f, 0.7f, 1.3f}},
        {"tap, release-only food", true, tap, {}, {0}},
        {"drag, release-only food", true, drag, {}, {1.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cherry.TapAndReleaseToPlaceOnly = c.releaseOnly;
        finger.laid.clear();
        // The snap position lies above the floor; the marker's root stays at height 0.
        for (float x : c.path) Hold({x, 0.4f, 0});
        EXPECT_EQ(root->transform().position().y, 0.0f);
        const std::vector<float> held = LaidX();
        // Stops the test on a wrong count, since the loop below indexes the expected list by the
        // number of items found.
        ASSERT_EQ(held.size(), c.whileHeld.size());
        for (size_t i = 0; i < held.size(); ++i) EXPECT_NEAR(held[i], c.whileHeld[i], 1e-5f);
        Release();
        EXPECT_FALSE(marker->activeSelf()) << "hidden on release";
        const std::vector<float> all = LaidX();
        ASSERT_EQ(all.size(), c.afterRelease.size());
        for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i], c.afterRelease[i], 1e-5f);
        // The height is the same for items laid during a drag and for those laid on release.
        for (const FoodItem* item : finger.laid) EXPECT_NEAR(item->transform().position().y, 0.75f, 1e-5f);
    }
}

// The forward vector points against the movement: a drag towards +x gives (-1, 0, 0). The
// direction is rounded to steps of 45 degrees. The step (0.1, 0, 0.03) lies about 17 degrees off
// the x axis, less than half a step, and so counts as a drag along x.
TEST_F(ProjectionTest, TheMarkerFacesBackAlongTheDragInEightDirectionsUnlessLocked) {
    struct Case {
        const char* name;
        bool locked;
        glm::vec3 to;
        glm::vec3 forward;
    };
    const float d = 0.70710678f;
    for (const Case c : {Case{"along x", false, {0.1f, 0, 0}, {-1, 0, 0}}, Case{"diagonal", false, {0.1f, 0, 0.1f}, {-d, 0, -d}},
                         Case{"nearly along x", false, {0.1f, 0, 0.03f}, {-1, 0, 0}}, Case{"locked", true, {0.1f, 0, 0.1f}, {0, 0, 1}}}) {
        SCOPED_TRACE(c.name);
        cherry.LockRotation = c.locked;
        // The first hold fixes where the drag starts; the second one, in the next frame, supplies
        // the direction.
        Hold({0, 0, 0});
        Hold(c.to);
        const glm::vec3 f = root->transform().forward();
        EXPECT_NEAR(f.x, c.forward.x, 1e-4f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-4f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-4f);
        Hold(c.to + glm::vec3(0.2f, 0, 0));  // far enough to record: the direction is zero, the turn stays
        EXPECT_NEAR(glm::dot(root->transform().forward(), f), 1.0f, 1e-4f);
        Release();
        EXPECT_NEAR(root->transform().forward().z, 1.0f, 1e-5f) << "straight again after the release";
    }
}

TEST_F(ProjectionTest, TheMarkerIsRedAndLaysNothingWhileItTouchesAWallOrADivider) {
    // The floor's top lies at -0.05 and the marker's volume spans -0.1 to 0.1 in height, so the
    // two overlap. The floor shares its layer with the wall and differs from it in the part, which
    // makes the first case show that touching the floor does not count as a border.
    StaticBox("Floor", {0, -0.1f, 0}, {20, 0.1f, 20}, TagsAndLayers::LunchBox_layer, LunchBoxParts::BoxInsideGround);
    StaticBox("Wall", {3, 0, 0}, {0.2f, 1, 20}, TagsAndLayers::LunchBox_layer, LunchBoxParts::Body1);
    // The same part as the wall but on the divider layer, so that the layer is what sets this case
    // apart.
    StaticBox("Divider", {-3, 0, 0}, {0.2f, 1, 20}, TagsAndLayers::LunchBoxDivider_layer, LunchBoxParts::Body1);
    const glm::vec4 red = manager->RedColor();
    struct Case {
        const char* name;
        float x;
        bool border;
    };
    for (const Case c : {Case{"floor only", 0, false}, Case{"wall", 3, true}, Case{"divider", -3, true}}) {
        SCOPED_TRACE(c.name);
        finger.laid.clear();
        // Several frames at one spot give physics the steps it needs to report the contact before
        // the state is read.
        for (int i = 0; i < 4; ++i) Hold({c.x, 0, 0});
        EXPECT_EQ(projection->bordersTouching, c.border);
        EXPECT_EQ(renderer->EffectiveColor() == red, c.border);
        // The drag moves along z at a fixed x. Both borders are 20 long in z, so the marker stays
        // in contact for the whole of it.
        for (float z = 0.2f; z < 2.0f; z += 0.2f) Hold({c.x, 0, z});  // a drag along it
        const size_t held = finger.laid.size();
        EXPECT_EQ(held == 0, c.border);
        Release();
        EXPECT_EQ(finger.laid.size(), held) << "nor on release";
    }

    // Held on the wall, then moved off it onto the floor: green again, and the drag lays food.
    finger.laid.clear();
    for (int i = 0; i < 4; ++i) Hold({3, 0, 0});
    ASSERT_TRUE(projection->bordersTouching);
    // The marker reaches 0.3 to each side and the wall's near face is at 2.9, so at x = 0 the
    // contact has ended. The extra frames let physics report that end.
    for (int i = 0; i < 3; ++i) Hold({0, 0, 0});
    EXPECT_FALSE(projection->bordersTouching);
    EXPECT_EQ(renderer->EffectiveColor(), manager->GreenColor());
    for (float z = 0.2f; z < 2.0f; z += 0.2f) Hold({0, 0, z});
    EXPECT_FALSE(finger.laid.empty());
}

TEST_F(ProjectionTest, UnselectionForgetsTheMarkerAndATypeWithoutARowShowsNone) {
    Hold({0, 0, 0});
    ASSERT_TRUE(marker->activeSelf());
    // Unselecting has to do more than hide the marker: the manager must also give up its
    // references, or the next hold would bring the old marker back.
    FoodItemSetEvents::s_FoodItemSet_UnSelected_event.Raise();
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(manager->SelectedPP_Gobj(), nullptr);
    EXPECT_EQ(manager->SelectedPP_FoodItem(), nullptr);

    FoodItemData grapes;
    grapes.Type = FoodItemType::Grapes;
    GameObject& model = engine.CreateObject("Grapes");
    model.AddComponent<FoodItem>().SetData(&grapes);
    // Announces a selected food directly, without a set, for a type that has no row in the
    // manager's table. The hold that follows must neither show the cherry marker nor leave it
    // selected.
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(model.GetComponent<FoodItem>());
    Hold({0, 0, 0});
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(manager->SelectedPP_Gobj(), nullptr);
}

}  // namespace
