// Slot placement: the projector snaps to the placement point under the finger and, while the finger
// is held, has the food placer put food on that point's slot: once per point until it is re-armed,
// stacking where the food and the slot allow it, never on a slot of another footprint.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box_part.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "content/project_settings.h"
#include "flow/events/tags_and_layers.h"
#include "placing/food_placer.h"
#include "placing/placement_projector.h"
#include "placing/placement_projectors.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/prefab.h"
#include "platform/render/mesh_renderer.h"
#include "support/headless_world.h"

namespace {

// Keeps the spawned items in the order in which the food placer announces them; the tests count
// them to see how often a point gave food.
struct Laid {
    std::vector<FoodItem*> items;
    void OnSpawned(FoodItem* item) { items.push_back(item); }
};

// Builds one slot for each of two footprints and a projector for two of three foods, then plays
// the ray cast and the input by raising their events. Results are read from the slot and point
// states and from the spawned items. Time passes through world.Frames(), so a test sees the effect
// of an event after the helper that raised it has returned.
class ProjectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Apple and pizza differ in stacking and share the footprint; apple and banana differ in
        // the footprint and share stacking. A test that swaps one food for another thus changes
        // one property at a time.
        for (auto [food, type, stacks, footprint] : {std::tuple{&apple, FoodItemType::Apple, true, PlacementType::one_one},
                                                     std::tuple{&pizza, FoodItemType::Pizza, false, PlacementType::one_one},
                                                     std::tuple{&banana, FoodItemType::Banana, true, PlacementType::one_two}}) {
            food->Type = type;
            food->CanStack = stacks;
            food->RequiredPlacementType = footprint;
        }
        listening.push_back(FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&Laid::OnSpawned>(&laid));
        // Looks up the food data by the prefab's name, so a name used in foodPlacerData must also
        // be a key of templates; at() throws for any other.
        Prefabs::SetBuilder([this](const PrefabRef& prefab, const glm::vec3& pos, const glm::quat& rot, GameObject*) -> GameObject* {
            GameObject& go = engine.CreateObject(prefab.name);
            go.transform().SetLocalPosition(pos);
            go.transform().SetLocalRotation(rot);
            go.transform().SetLocalScale({1, 0.2f, 1});  // each item adds 0.1 to a stack's height
            go.AddComponent<FoodItem>().SetData(templates.at(prefab.name));
            return &go;
        });
        FoodPlacer& placer = engine.CreateObject("FoodPlacer").AddComponent<FoodPlacer>();
        placer.foodPlacerData = {{FoodItemType::Apple, {"apple"}}, {FoodItemType::Pizza, {"pizza"}}, {FoodItemType::Banana, {"banana"}}};

        GameObject& managerObject = engine.CreateObject("PlacementProjectors");
        manager = &managerObject.AddComponent<PlacementProjectors>();
        root = &managerObject.CreateChild("Root");
        manager->m_Transformer = root;
        // No projector for bananas: that type is not placed through slots here.
        manager->m_PPsData = {{FoodItemType::Apple, &Projector("Apple_PPS", apple)}, {FoodItemType::Pizza, &Projector("Pizza_PPS", pizza)}};

        // One slot with two points, 0.25 to each side of its middle. Food put through either point
        // lands on the same slot and shares its stack.
        slotA = &Slot("SlotA", {0, 0, 0}, PlacementType::one_one);
        a1 = &Point(*slotA, "A1", {-0.25f, 0, 0});
        a2 = &Point(*slotA, "A2", {0.25f, 0, 0});
        // The slot with the other footprint stands 3 units away, far enough that a projector of
        // width 1 over one slot does not reach the other.
        slotB = &Slot("SlotB", {3, 0, 0}, PlacementType::one_two);
        b1 = &Point(*slotB, "B1", {0, 0, 0});
        world.Frames(1);
    }
    // The builder is global and captures this fixture, so it must not outlive the test.
    void TearDown() override { Prefabs::SetBuilder(nullptr); }

    // Makes a hidden projector under the shared root, which is what moves to the point. The
    // kinematic body and the trigger volume let it notice borders without being stopped by them.
    // The row in m_PPsData keeps a pointer to the returned object, which the root goes on owning
    // as its child.
    GameObject& Projector(const char* name, const FoodItemData& food) {
        GameObject& go = root->CreateChild(name);
        go.SetLayer(Layers::NameToLayer(TagsAndLayers::IgnoreRaycast_layer));
        go.AddComponent<Rigidbody>().SetKinematic(true);
        BoxCollider& volume = go.AddComponent<BoxCollider>();
        // Half a unit to each side of the snapped point; the border test chooses its positions to
        // fit this size.
        volume.size = {1, 0.2f, 1};
        volume.RefreshShape();
        volume.SetTrigger(true);
        MeshRenderer& renderer = go.AddComponent<MeshRenderer>();
        go.AddComponent<FoodItem>().SetData(&food);
        go.AddComponent<PlacementProjector>().meshRenderers = {&renderer};
        go.SetActive(false);
        return go;
    }
    Placement& Slot(const char* name, glm::vec3 at, PlacementType type) {
        GameObject& go = engine.CreateObject(name);
        go.transform().SetLocalPosition(at);
        Placement& slot = go.AddComponent<Placement>();
        slot.type = type;
        return slot;
    }
    // The position is local to the slot, so the point's world position is the slot's plus this
    // offset.
    PlacementPoint& Point(Placement& slot, const char* name, glm::vec3 at) {
        GameObject& go = slot.gameObject().CreateChild(name);
        go.transform().SetLocalPosition(at);
        return go.AddComponent<PlacementPoint>();
    }
    // Selecting a set first unselects every set, as the shelf does.
    void Select(const FoodItemData& food) {
        // A new shelf is made on each call, which lets a test select several foods in turn without
        // using up the models of an earlier set.
        GameObject& shelf = engine.CreateObject("Set");
        FoodItemSet& set = shelf.AddComponent<FoodItemSet>();
        for (int i = 0; i < 10; ++i) shelf.CreateChild("Model").AddComponent<FoodItem>().SetData(&food);
        world.Frames(1);
        // The order matters: unselecting drops the current projector, so raising it after the
        // selection would discard the one just chosen.
        FoodItemSetEvents::s_FoodItemSet_UnSelected_event.Raise();
        FoodPlacerRaycastEvents::s_OnFoodItemSet_Selected_event.Raise(&set);
    }
    // One frame of a hold over a point as the ray cast reports it, then the next physics step.
    void HoldOver(PlacementPoint& point, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Position first, then the point, then the fixed-step hold. The projector has to be
            // snapped and know its point before the hold event asks for food to be placed there.
            FoodPlacerRaycastEvents::s_OnPlacementPoint_Pos_event.Raise(point.transform().position());
            FoodPlacerRaycastEvents::s_OnPlacementPoint_hit_event.Raise(&point);
            PlayerInputEvents::s_OnUserTapandHoldingInp_FixedUpdate_event.Raise();
            world.Frames(1);
        }
    }
    // Ends the press. Besides hiding the projector this re-arms the point, so a test that wants a
    // second item from the same point calls it between two holds.
    void Release() {
        PlayerInputEvents::s_OnUserReleasedInp_event.Raise();
        world.Frames(1);
    }

    FoodItemData apple, pizza, banana;
    // Takes the addresses of the three foods, which are members declared before it and are filled
    // in by SetUp() later; the map itself never needs to change.
    std::map<std::string, const FoodItemData*> templates{{"apple", &apple}, {"pizza", &pizza}, {"banana", &banana}};
    Laid laid;
    HeadlessWorld world;  // after the data its objects use
    Engine& engine = world.engine;
    PlacementProjectors* manager = nullptr;
    GameObject* root = nullptr;
    Placement* slotA = nullptr;
    Placement* slotB = nullptr;
    PlacementPoint* a1 = nullptr;
    PlacementPoint* a2 = nullptr;
    PlacementPoint* b1 = nullptr;
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

TEST_F(ProjectorTest, HoldingOverAFreeSlotOfTheFoodsFootprintPlacesOneItem) {
    Select(apple);
    GameObject* projector = manager->SelectedPP_Gobj();
    ASSERT_NE(projector, nullptr);
    EXPECT_FALSE(projector->activeSelf()) << "chosen but hidden until the finger is over a point";

    // Ten frames over the same point, where the first placement marks it as triggered. Without
    // that mark a steady finger would go on stacking, since apples may be stacked.
    HoldOver(*a1, 10);
    EXPECT_TRUE(projector->activeSelf());
    EXPECT_EQ(root->transform().position(), a1->transform().position()) << "snapped to the point";
    ASSERT_EQ(laid.items.size(), 1u) << "the point gives one item until it is re-armed";
    const glm::vec3 pos = laid.items[0]->transform().position();
    EXPECT_EQ(pos, glm::vec3(0, 1, 0)) << "one above the slot";
    EXPECT_EQ(slotA->State, PlacementState::Used);
    EXPECT_EQ(a1->State, PlacementPointState::Triggered);

    Release();
    EXPECT_FALSE(projector->activeSelf());
    EXPECT_EQ(a1->State, PlacementPointState::UnTriggered);
}

TEST_F(ProjectorTest, NothingIsPlacedOnASlotOfAnotherFootprintFreeOrUsedNorOnABlockedOne) {
    Select(apple);
    // An empty slot of the wrong footprint: apple needs one_one and this one is one_two.
    HoldOver(*b1, 5);
    EXPECT_TRUE(laid.items.empty()) << "one_two slot, one_one food";
    Release();
    // Puts the slot in the used state directly instead of laying a banana, because bananas have no
    // projector here. A used slot goes down the stacking path, which must compare footprints as
    // well.
    slotB->ChangeState(PlacementState::Used);  // food of its own footprint lies on it and takes more
    HoldOver(*b1, 5);
    EXPECT_TRUE(laid.items.empty()) << "nor stacked on it";
    Release();

    // Here the footprint does fit, so the blocked state is the one thing left that can prevent the
    // placement.
    slotA->ChangeState(PlacementState::Blocked);
    HoldOver(*a1, 5);
    EXPECT_TRUE(laid.items.empty()) << "blocked slot";
}

TEST_F(ProjectorTest, ANewPressOnAUsedSlotStacksWhileTheFoodAndTheSlotAllowIt) {
    struct Case {
        const FoodItemData* food;
        // Running totals, not the number added by a press: {1, 2, 3, 3} means that the fourth
        // press adds nothing.
        std::vector<size_t> itemsAfterEachPress;
    };
    // Apples stack until the stack is higher than 0.2 (three items of 0.1); pizza never stacks.
    for (const Case& c : {Case{&apple, {1, 2, 3, 3}}, Case{&pizza, {1, 1}}}) {
        SCOPED_TRACE(ToString(c.food->Type));
        Select(*c.food);
        laid.items.clear();
        // Both cases share slotA, so the stack and the state left by the previous food are undone
        // first. Otherwise pizza would meet a slot that is already used and full, and its first
        // press would place nothing.
        slotA->ResetStackable();
        slotA->ChangeState(PlacementState::NotUsed);
        for (size_t expected : c.itemsAfterEachPress) {
            // The finger stays for three frames, yet the total grows by one at most, as the point
            // is re-armed by the release that follows.
            HoldOver(*a1, 3);
            Release();
            EXPECT_EQ(laid.items.size(), expected);
        }
    }
}

// There is no release in this test. What re-arms a point is the finger reaching the other one, and
// since both belong to slotA each arrival adds to the same stack. The limit is the same as for
// separate presses: at a height of 0.2 a third apple still goes on, at 0.3 a fourth is refused.
TEST_F(ProjectorTest, MovingToAnotherPointReArmsTheOneLeftSoEachEntryStacksOnce) {
    Select(apple);
    HoldOver(*a1, 2);
    EXPECT_EQ(laid.items.size(), 1u);
    HoldOver(*a2, 2);
    EXPECT_EQ(laid.items.size(), 2u);
    EXPECT_EQ(a1->State, PlacementPointState::UnTriggered);
    HoldOver(*a1, 2);
    EXPECT_EQ(laid.items.size(), 3u);
    HoldOver(*a2, 2);
    EXPECT_EQ(laid.items.size(), 3u) << "the stack is full";
    // Whichever point was hit, the item is recorded on the slot that owns the point.
    for (const FoodItem* item : laid.items) EXPECT_EQ(item->MyPlacement.Get(), slotA);
}

TEST_F(ProjectorTest, AProjectorTouchingAWallOrADividerIsRedAndStillPlaces) {
    struct Case {
        const std::string* layer;
        glm::vec3 at;
    };
    for (const Case c : {Case{&TagsAndLayers::LunchBox_layer, {0.6f, 0, 0}}, Case{&TagsAndLayers::LunchBoxDivider_layer, {0.6f, 0, 0}}}) {
        SCOPED_TRACE(*c.layer);
        GameObject& border = engine.CreateObject("Border");
        border.transform().SetLocalPosition(c.at);
        border.SetLayer(Layers::NameToLayer(*c.layer));
        BoxCollider& box = border.AddComponent<BoxCollider>();
        box.size = {0.2f, 1, 2};
        box.RefreshShape();
        border.AddComponent<LunchBoxPart>().m_Part = LunchBoxParts::Body2;

        Select(apple);
        laid.items.clear();
        slotA->ResetStackable();
        slotA->ChangeState(PlacementState::NotUsed);
        // Placement happens early in the hold; the further frames give physics time to report the
        // contact that turns the projector red.
        HoldOver(*a2, 4);
        MeshRenderer* renderer = manager->SelectedPP_Gobj()->GetComponent<MeshRenderer>();
        EXPECT_EQ(renderer->EffectiveColor(), manager->RedColor());
        EXPECT_EQ(laid.items.size(), 1u);
        Release();
        EXPECT_EQ(renderer->EffectiveColor(), manager->GreenColor()) << "green once hidden";
        // The next case puts its border at the same place. If this one stayed, that case would
        // turn red even if its own layer were ignored. The frame afterwards lets the removal take
        // effect.
        engine.Destroy(border);
        world.Frames(1);
    }
}

// Banana has the footprint of slotB, which is free, and the food placer has a prefab for it. The
// missing projector is therefore the reason why nothing is placed.
TEST_F(ProjectorTest, AFoodTypeWithoutAProjectorShowsNoneAndPlacesNothing) {
    Select(banana);
    EXPECT_EQ(manager->SelectedPP_Gobj(), nullptr);
    HoldOver(*b1, 5);
    EXPECT_TRUE(laid.items.empty());
    // Checks the other foods' projectors as well: none of them may step in for the missing one.
    for (const auto& child : root->children()) EXPECT_FALSE(child->activeSelf());
}

}  // namespace
