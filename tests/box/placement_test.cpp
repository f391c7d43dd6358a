// Footprint slots: the stacking allowance, blocking by food of another footprint, undo and reload,
// and the handler that shows only the slots of the food in hand.
#include <gtest/gtest.h>

#include <functional>

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "box/placements_handler.h"
#include "box_world.h"
#include "flow/events/placing_events.h"

namespace {

// Builds slots by hand under a chosen parent. Tests that need undo add a LunchBox to that parent,
// and tests that need slots shown or hidden by food type add a PlacementsHandler.
class PlacementTest : public BoxWorld {
protected:
    // A slot under `parent` with its highlight and one trigger point over the floor around it.
    Placement& Slot(GameObject& parent, const std::string& name, PlacementType type, glm::vec3 at = {0, 0, 0}) {
        GameObject& go = parent.CreateChild(name);
        go.transform().SetLocalPosition(at);
        Placement& slot = go.AddComponent<Placement>();
        slot.type = type;
        slot.placementHighlight = &go.CreateChild("Highlight");
        // The point is a child of the slot, so it moves with it and is inactive whenever the slot
        // is hidden. Food has to overlap this volume to block the slot.
        Volume("Point", {0, 0, 0}, {0.8f, 0.2f, 0.8f}, Layer(TagsAndLayers::PlacementPoint_layer), &go).AddComponent<PlacementPoint>();
        return slot;
    }
    // What the placer does when it puts food on a slot.
    static void PlaceOn(Placement& slot, FoodItem& item) {
        // The link from item to slot is what undo follows to free the slot, while adding the item
        // to the slot's list is what updates the stack size. A test that skips either step gets
        // half a placement.
        item.SetMyPlacement(&slot);
        slot.ChangeState(PlacementState::Used);
        slot.AddFoodItem(&item);
    }
    FoodItem& Sized(const std::string& name, float height, bool canStack, PlacementType type = PlacementType::one_one) {
        FoodItem& item = Food(name, Kind(type, canStack), {5, 0, 5});  // away from every point
        // The height goes in as the vertical scale, and the slot counts half of it: 0.3 adds 0.15
        // to the stack.
        item.transform().SetLocalScale({1.0f, height, 1.0f});
        return item;
    }
    // Shown asks whether the whole slot object is active, Lit whether its highlight child is. A
    // hidden slot can still be lit, since activeSelf ignores the parent.
    static bool Shown(const Placement& slot) { return slot.gameObject().activeSelf(); }
    static bool Lit(const Placement& slot) { return slot.placementHighlight->activeSelf(); }
};

TEST_F(PlacementTest, TheStackStaysOpenUpToExactlyTwoTenthsAndWhileEveryItemAllowsIt) {
    struct Item {
        float height;
        bool canStack;
    };
    struct Case {
        const char* what;
        std::vector<Item> items;
        bool stackable;
        float size;
    };
    // Half heights add up: 0.2 and 0.2 give 0.1 + 0.1 = 0.2, which is still open, while 0.2 and
    // 0.2002 give 0.2001 and close the slot. A food that does not stack closes it at any height,
    // but its half height is still counted.
    const Case cases[] = {
        {"two halves reach exactly 0.2", {{0.2f, true}, {0.2f, true}}, true, 0.2f},
        {"a hair over 0.2", {{0.2f, true}, {0.2002f, true}}, false, 0.2001f},
        {"one item of 0.4 is exactly 0.2", {{0.4f, true}}, true, 0.2f},
        {"a food that does not stack, however flat", {{0.02f, false}}, false, 0.01f},
        {"a food that does not stack, on top of one that does", {{0.02f, true}, {0.02f, false}}, false, 0.02f},
    };
    for (const Case& c : cases) {
        Placement& slot = Slot(engine.CreateObject("Box"), "Slot", PlacementType::one_one);
        // A frame has to pass before food is placed, so that the slot has started and reports
        // itself open.
        Frames(1);
        ASSERT_TRUE(slot.CanBeStacked) << c.what << ": open from the first frame";
        int n = 0;
        for (const Item& i : c.items) PlaceOn(slot, Sized("Item" + std::to_string(n++), i.height, i.canStack));
        EXPECT_EQ(slot.CanBeStacked, c.stackable) << c.what;
        EXPECT_NEAR(slot.currentStackSize, c.size, 1e-6f) << c.what;
        // Each case gets a new slot, so no stack carries over. The food stays behind, but it lies
        // away from the points.
        engine.Destroy(slot.gameObject());
        Frames(1);
    }
}

TEST_F(PlacementTest, UndoingTheTopOfAStackFreesTheSlotAndReopensIt) {
    GameObject& boxObject = engine.CreateObject("Box");
    LunchBox& box = boxObject.AddComponent<LunchBox>();
    Placement& slot = Slot(boxObject, "Slot", PlacementType::one_one);
    Frames(1);
    FoodItem& bottom = Sized("Bottom", 0.3f, true);
    FoodItem& top = Sized("Top", 0.3f, true);
    // Bottom goes first and top second in both the slot and the box. Undo takes the last item of
    // the box, so this order makes the top one go.
    for (FoodItem* item : {&bottom, &top}) {
        PlaceOn(slot, *item);
        // PlaceOn tells just the slot. The box learns of the item through this event and could not
        // undo it otherwise.
        FoodPlacerEvents::s_FoodItemSpawned_event.Raise(item);
    }
    ASSERT_FALSE(slot.CanBeStacked) << "0.15 + 0.15 is too high";

    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    Frames(1);
    EXPECT_EQ(slot.State, PlacementState::NotUsed) << "free although the bottom item still lies there";
    EXPECT_TRUE(Lit(slot));
    EXPECT_TRUE(slot.CanBeStacked);
    ASSERT_EQ(slot.stackableFoodItems.size(), 1u);
    EXPECT_EQ(slot.stackableFoodItems[0], &bottom);
    EXPECT_EQ(box.foodItems.size(), 1u);

    // The next item goes on as a fresh placement and is judged with the bottom one.
    PlaceOn(slot, Sized("Next", 0.1f, true));
    // The bottom item still counts: 0.15 + 0.05 = 0.2, exactly the limit, so the slot stays open.
    EXPECT_NEAR(slot.currentStackSize, 0.2f, 1e-6f);
    EXPECT_TRUE(slot.CanBeStacked);
}

// The slot is inactive when the undo begins and is shown again while it runs, and the undone item
// must still leave its stack.
TEST_F(PlacementTest, ASlotHiddenDuringTheUndoOfItsFoodTakesAStackAgain) {
    GameObject& boxObject = engine.CreateObject("Box");
    boxObject.AddComponent<LunchBox>();
    boxObject.AddComponent<PlacementsHandler>();
    Placement& big = Slot(boxObject, "Big", PlacementType::two_two);
    Slot(boxObject, "Small", PlacementType::one_one, {3, 0, 0});
    Frames(1);
    const FoodItemData& bigFood = Kind(PlacementType::two_two);
    const FoodItemData& smallFood = Kind(PlacementType::one_one);
    // These models serve as the food in hand: the selection event needs an item whose data tells
    // the footprint. They lie far from both slots so that they do not block them.
    FoodItem& bigShelfModel = Food("BigModel", bigFood, {9, 0, 9});
    FoodItem& smallShelfModel = Food("SmallModel", smallFood, {9, 0, -9});

    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&bigShelfModel);
    Frames(1);
    // Its half height of 0.05 is well under the limit, so the slot closes purely because this food
    // does not stack.
    FoodItem& flat = Sized("Flat", 0.1f, false, PlacementType::two_two);
    PlaceOn(big, flat);
    FoodPlacerEvents::s_FoodItemSpawned_event.Raise(&flat);
    ASSERT_FALSE(big.CanBeStacked);

    // Selecting the small food hides the big slot before the undo, which sets up the situation
    // under test.
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&smallShelfModel);
    ASSERT_FALSE(Shown(big));
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();  // the handler shows the big slots again as it goes
    Frames(2);
    ASSERT_TRUE(Shown(big));
    EXPECT_EQ(big.State, PlacementState::NotUsed);

    // A stackable item of half height 0.05 can leave the slot open only if the flat one is really
    // gone from the stack.
    PlaceOn(big, Sized("Stackable", 0.1f, true, PlacementType::two_two));
    EXPECT_TRUE(big.CanBeStacked) << "the undone item must not keep the slot closed";
}

TEST_F(PlacementTest, FoodOfAnotherFootprintBlocksASlotUntilItIsUndone) {
    GameObject& boxObject = engine.CreateObject("Box");
    boxObject.AddComponent<PlacementsHandler>();
    // Both slots stand at the same place, so one piece of food overlaps both points and the
    // footprint alone decides which slot it blocks.
    Placement& small = Slot(boxObject, "Small", PlacementType::one_one);
    Placement& big = Slot(boxObject, "Big", PlacementType::two_two);
    Frames(1);
    FoodItem& smallModel = Food("SmallModel", Kind(PlacementType::one_one), {9, 0, 9});
    FoodItem& bigModel = Food("BigModel", Kind(PlacementType::two_two), {9, 0, -9});
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&smallModel);
    Frames(2);
    // The first selection leaves the state at none; the later NotUsed therefore comes from
    // clearing the block, not from being shown.
    ASSERT_EQ(small.State, PlacementState::none);

    FoodItem& lying = Food("Lying", Kind(PlacementType::two_two), {0, 0, 0});  // over both slots' points
    // Blocking comes from a physics overlap, which needs a few frames to be noticed.
    Frames(3);
    EXPECT_EQ(small.State, PlacementState::Blocked);
    EXPECT_FALSE(Lit(small));

    // Food of the slot's own footprint never blocks it.
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&bigModel);
    Frames(3);
    EXPECT_TRUE(Shown(big));
    EXPECT_EQ(big.State, PlacementState::none);

    // Shown again, the slot first forgets what blocked it, then finds it again in the next step.
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&smallModel);
    EXPECT_EQ(small.State, PlacementState::NotUsed);
    EXPECT_TRUE(Lit(small));
    Frames(3);
    EXPECT_EQ(small.State, PlacementState::Blocked);

    // This test has no LunchBox, so it plays the undo itself: announce, then destroy. No frame
    // passes before the checks below, so the slot has to be freed right away.
    LunchBoxEvents::s_FoodItemRemoved_event.Raise(&lying);
    engine.Destroy(lying.gameObject());
    EXPECT_EQ(small.State, PlacementState::NotUsed);
    EXPECT_TRUE(Lit(small));
    // Runs further physics steps to show that the destroyed food's overlap does not block the slot
    // again.
    Frames(3);
    EXPECT_EQ(small.State, PlacementState::NotUsed) << "nothing blocks it any more";
}

TEST_F(PlacementTest, TheHandlerShowsTheSlotsOfTheFoodInHandAndReloadResetsEverySlot) {
    GameObject& boxObject = engine.CreateObject("Box");
    boxObject.AddComponent<PlacementsHandler>();
    Placement& a = Slot(boxObject, "A", PlacementType::one_one, {0, 0, 0});
    Placement& b = Slot(boxObject, "B", PlacementType::one_one, {2, 0, 0});
    Placement& c = Slot(boxObject, "C", PlacementType::one_two, {4, 0, 0});
    Frames(1);
    EXPECT_FALSE(Shown(a) || Shown(b) || Shown(c)) << "hidden until food is in hand";

    struct Case {
        const char* what;
        std::function<void()> act;
        bool a, b, c;
    };
    FoodItem& oneOne = Food("OneOne", Kind(PlacementType::one_one), {9, 0, 9});
    FoodItem& oneTwo = Food("OneTwo", Kind(PlacementType::one_two), {9, 0, 9});
    FoodItem& loose = Food("Loose", Kind(PlacementType::none), {9, 0, 9});
    // The cases run in sequence on the same slots, so each also checks that the slots of the
    // previous food are hidden again. The last one leaves every slot hidden for the reload below.
    const Case cases[] = {
        {"one_one food", [&] { FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&oneOne); }, true, true, false},
        {"one_two food", [&] { FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&oneTwo); }, false, false, true},
        {"food no slot fits", [&] { FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&loose); }, false, false, false},
        {"back to one_one", [&] { FoodPlacerEvents::s_SelectedFoodItem_event.Raise(&oneOne); }, true, true, false},
        {"the set ran empty", [&] { FoodItemSetEvents::s_FoodItemSet_Empty_event.Raise(); }, false, false, false},
    };
    for (const Case& k : cases) {
        k.act();
        EXPECT_EQ(Shown(a), k.a) << k.what;
        EXPECT_EQ(Shown(b), k.b) << k.what;
        EXPECT_EQ(Shown(c), k.c) << k.what;
    }

    // Puts the slots in different conditions before the reload: A is used and closed by a half
    // height of 0.25, B is blocked and C has held nothing. All three are hidden at this point, so
    // the reset has to reach inactive slots too.
    PlaceOn(a, Sized("Tall", 0.5f, true));
    b.ChangeState(PlacementState::Blocked);
    FoodPlacerEvents::s_ReloadButtonClicked_event.Raise();
    for (Placement* p : {&a, &b, &c}) {
        EXPECT_EQ(p->State, PlacementState::NotUsed) << p->gameObject().name;
        EXPECT_TRUE(Lit(*p)) << p->gameObject().name;
        EXPECT_TRUE(p->CanBeStacked) << p->gameObject().name;
        EXPECT_TRUE(p->stackableFoodItems.empty()) << p->gameObject().name;
    }
}

}  // namespace
