// A created food item hangs kinematic where the placer put it, then falls into the box.
#include <gtest/gtest.h>

#include "box/food_item.h"
#include "box_world.h"
#include "content/component_registry.h"
#include "content/scene_builder.h"

// These tests cover how a food item changes from hanging to falling, when it plays its enabled
// feedback, and how a kind named in a file finds its record. The world only moves when Frames or
// Seconds steps the engine, so the first two tests set something up, step, and then look at the
// item. The last one needs no frames, but installs a resolver that all food items share, and takes
// it out again.
void RegisterBoxComponents(ComponentRegistry& r);

namespace {

class FoodItemTest : public BoxWorld {};

TEST_F(FoodItemTest, HangsKinematicForHalfASecondThenFallsUnderPhysics) {
    GameObject& floor = engine.CreateObject("Floor");
    floor.AddComponent<BoxCollider>().size = {10, 0.2f, 10};
    floor.GetComponent<BoxCollider>()->RefreshShape();
    FoodItem& item = Food("Apple", Kind(PlacementType::one_one), {0, 1, 0});
    Frames(1);  // the item's first frame finds its body

    // The 0.5 s delay is checked from both sides: after 0.45 s nothing has changed, after 0.55 s
    // the state is set and the body is dynamic.
    item.ChangeState(FoodItemState::Placed, 0.5f);
    EXPECT_EQ(item.State, FoodItemState::none) << "never inside the call";
    Seconds(0.45);
    EXPECT_EQ(item.State, FoodItemState::none);
    EXPECT_TRUE(item.m_Rigidbody->isKinematic());
    EXPECT_FLOAT_EQ(item.transform().position().y, 1.0f) << "hangs where it was put";

    Seconds(0.1);
    EXPECT_EQ(item.State, FoodItemState::Placed);
    EXPECT_FALSE(item.m_Rigidbody->isKinematic());
    Seconds(1.5);
    // The expected height is 0.35, so the bounds leave 0.15 on either side.
    const float restY = item.transform().position().y;
    EXPECT_LT(restY, 0.5f) << "fell";
    EXPECT_GT(restY, 0.2f) << "and rests on the floor (0.1 top + 0.25 half size)";

    // A second request finds the state already set and changes nothing.
    item.ChangeState(FoodItemState::Placed, 0.0f);
    Frames(2);
    EXPECT_EQ(item.State, FoodItemState::Placed);
    EXPECT_FALSE(item.m_Rigidbody->isKinematic());
}

TEST_F(FoodItemTest, PlaysItsEnabledFeedbackOnceOnTheFirstFrame) {
    FoodItem& item = Food("Apple", Kind(PlacementType::one_one), {}, {0.5f, 0.5f, 0.5f}, false);
    // Set after creation but before the first frame, which is when the item plays it.
    item.foodEnabled_FB = &Feedback(item.gameObject(), "Pop");
    Frames(5);
    EXPECT_EQ(item.foodEnabled_FB->playCount(), 1);
}

TEST_F(FoodItemTest, AKindNamedInAFileIsResolvedThroughTheInstalledCatalogue) {
    FoodItemData banana;
    banana.Type = FoodItemType::Banana;
    banana.Calories = 105;
    ComponentRegistry registry;
    RegisterBoxComponents(registry);
    const auto doc = nlohmann::json::parse(R"({ "name": "Banana", "layer": "FoodItem",
        "components": [ { "type": "FoodItem", "fields": { "m_FoodItemData": "Banana" } } ] })");
    GameObject& root = engine.CreateObject("Root");
    const BuildContext ctx{registry, nullptr};
    AssetErrors errors;
    const auto prefab = ReadPrefabNode(doc, "prefabs/banana.json", &ctx, errors);
    ASSERT_TRUE(prefab) << errors.Joined();
    GameObject& go = BuildPrefab(*prefab, ctx, *root.scene(), &root, {}, glm::quat(1, 0, 0, 0));
    FoodItem& item = *go.GetComponent<FoodItem>();

    EXPECT_EQ(item.DataType(), FoodItemType::Banana);
    EXPECT_FALSE(item.HasData()) << "no catalogue yet";
    EXPECT_EQ(item.Data().RequiredPlacementType, PlacementType::none) << "reads as an empty record";
    FoodItem::SetDataResolver([&](FoodItemType t) { return t == FoodItemType::Banana ? &banana : nullptr; });
    EXPECT_EQ(item.Data().Calories, 105);
    // The resolver is static and refers to the local banana, so leaving it installed would hand
    // later tests a dangling pointer.
    FoodItem::SetDataResolver(nullptr);
}

}  // namespace
