// Praise for tidy packing: a whole set placed in one stroke over one region, the rotation of the
// praise words, and the row and column judge that scene content can bind.
#include <gtest/gtest.h>

#include "box/box_slot.h"
#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/perfection_checker.h"
#include "box_world.h"
#include "flow/events/placing_events.h"

namespace {

// Drives two regions and a set of four items by raising the events that the pointer, the box and
// the set would raise. A pack that earns praise holds the pointer over one region, enters three
// items, reports the set as empty, enters the last item and waits a moment before the release. The
// failing cases each break one part of that sequence.
class PerfectionTest : public BoxWorld {
protected:
    void SetUp() override {
        a = &engine.CreateObject("RegionA").AddComponent<PerfectionChecker>();
        b = &engine.CreateObject("RegionB").AddComponent<PerfectionChecker>();
        GameObject& setObject = engine.CreateObject("Set");
        set = &setObject.AddComponent<FoodItemSet>();
        for (int i = 0; i < 4; ++i) {
            GameObject& model = setObject.CreateChild("Model" + std::to_string(i));
            // Four models give the set its size, which the assert below confirms. It has to match
            // the three items and the last one that make up a pack.
            model.AddComponent<FoodItem>().SetData(&Kind(PlacementType::one_one));
        }
        Frames(1);
        ASSERT_EQ(set->NumberOfFoodItems(), 4);
        // The index is static and outlives a test, so it is reset here to make the first word
        // Perfect.
        PerfectionChecker::s_TextsIndexValue = 0;
    }
    // What the ray cast does while the pointer is held over a region.
    static void Over(PerfectionChecker* region) { region->CallPerfectioCheckerEvent(region); }
    // What the box does as food enters it.
    void Enter(int count) {
        for (int i = 0; i < count; ++i) {
            // The items lie far below, without a body, because only the event matters here. The
            // running number keeps names unique across calls.
            FoodItem& item = Food("Item" + std::to_string(m_made++), Kind(PlacementType::one_one), {0, -10, 0}, {0.2f, 0.2f, 0.2f}, false);
            LunchBoxEvents::s_FoodItemAdded_event.Raise(&item);
        }
    }
    static void Release() { PlayerInputEvents::s_OnUserReleasedInp_event.Raise(); }
    // The set says it is empty while its last item is still being made.
    void LastOfTheSet() {
        // In a full pack the region has three items at this point and gets the fourth only
        // afterwards, so a judgement made during this raise would come one item short.
        FoodItemSetEvents::s_FoodItemSet_NumOfFoods_Empty_event.Raise(set);
        Enter(1);
    }
    // A whole set in one stroke over region A.
    void PackTheSetOverA() {
        Over(a);
        Enter(3);
        LastOfTheSet();
        // Outlasts the 0.05 s in which a release would still spoil the pack.
        Seconds(0.1);
        Release();
    }
    std::vector<std::string> Praise() const { return Events("PerfectionChecker.s_Perfection_event"); }
    static std::string Word(const char* w) { return std::string("PerfectionChecker.s_Perfection_event [\"") + w + "\"]"; }

    PerfectionChecker* a = nullptr;
    PerfectionChecker* b = nullptr;
    FoodItemSet* set = nullptr;

private:
    int m_made = 0;
};

TEST_F(PerfectionTest, AWholeSetInOneStrokeOverOneRegionEarnsTheNextWord) {
    PackTheSetOverA();
    EXPECT_EQ(Praise(), (std::vector<std::string>{Word("Perfect")}));
    PackTheSetOverA();
    EXPECT_EQ(Praise(), (std::vector<std::string>{Word("Perfect"), Word("Awesome")}));
}

TEST_F(PerfectionTest, ASetNotPackedInOneStrokeOverOneRegionEarnsNothing) {
    struct Case {
        const char* what;
        std::function<void()> pack;
    };
    // The lambdas run only in the loop below and share the fixture, so a case must leave nothing
    // behind for the next one.
    const Case cases[] = {
        {"two strokes",
         [&] {
             // All four items still arrive, 2 + 1 + 1, so only the release in between can cost the
             // praise.
             Over(a);
             Enter(2);
             Release();
             Enter(1);
             LastOfTheSet();
         }},
        {"released within 0.05 s of the last item",
         [&] {
             Over(a);
             Enter(3);
             LastOfTheSet();
             Frames(1);
             Release();
         }},
        {"split between two regions",
         [&] {
             Over(a);
             Enter(2);
             Over(b);
             Enter(1);
             LastOfTheSet();
         }},
        {"finished over the other region",
         [&] {
             Over(a);
             Enter(3);
             Over(b);
             LastOfTheSet();
         }},
    };
    for (const Case& c : cases) {
        c.pack();
        // Gives praise that should not come the time to show up in the trace.
        Seconds(0.1);
        Release();
        EXPECT_TRUE(Praise().empty()) << c.what;
        EXPECT_TRUE(a->placedFoodItems.empty() && b->placedFoodItems.empty()) << c.what;
    }
}

TEST_F(PerfectionTest, AfterGloriousTheWordsStartOverAndEveryRegionSharesTheTurn) {
    // Index 11 is Superb and 12 is Glorious, after which the turn goes back to 0, Perfect. The
    // pack in the middle uses region b and still gets the next word, because the index is shared.
    PerfectionChecker::s_TextsIndexValue = 11;
    PackTheSetOverA();
    Over(b);
    Enter(3);
    LastOfTheSet();
    Seconds(0.1);
    Release();
    PackTheSetOverA();
    EXPECT_EQ(Praise(), (std::vector<std::string>{Word("Superb"), Word("Glorious"), Word("Perfect")}));
}

// The judge collects positions from the spawn events and gives its verdict when its operation is
// invoked.
class BoxSlotTest : public BoxWorld {
protected:
    void SetUp() override {
        slot = &engine.CreateObject("Judge").AddComponent<BoxSlot>();
        slot->horizontalCount = 3;
        slot->verticalCount = 3;
        Frames(1);
        BoxSlot::s_TextsIndexValue = 0;
        PerfectionChecker::s_TextsIndexValue = 0;
    }
    BoxSlot* slot = nullptr;
};

TEST_F(BoxSlotTest, AFullRowOrColumnOfSlotsEarnsAWordWhenTheCheckRuns) {
    struct Case {
        const char* what;
        int rowCount;
        std::vector<glm::vec3> spawned;
        bool praised;
    };
    // A slot is the rounded x and z of a point. A row shares its z and a column its x: 1.0, 1.2
    // and 0.6 all round to 1, with z running 0, 1, 2. The scattered points share neither.
    const Case cases[] = {
        // Depths 2.5, 1.5 and 2.4 all round to 2 (halves go to the even integer).
        {"a row of three", 3, {{0, 0, 2.5f}, {1, 0, 1.5f}, {2, 0, 2.4f}}, true},
        {"the same slot twice counts once", 3, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true},
        {"a row of four is not a row of three", 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false},
        {"a column of three", 3, {{1.0f, 0, 0}, {1.2f, 0, 1}, {0.6f, 0, 2}}, true},
        {"scattered", 3, {{0, 0, 0}, {2, 0, 1}, {4, 0, 2}}, false},
        {"nothing placed, nothing to praise", 0, {}, false},
    };
    for (const Case& c : cases) {
        ClearTrace();
        // Only the last case wants 0, which equals the number of points placed and still must earn
        // nothing.
        slot->horizontalCount = c.rowCount;
        for (const glm::vec3& p : c.spawned) FoodPlacerEvents::s_FoodSpwanedPoint_event.Raise(p);
        ASSERT_TRUE(slot->InvokeOperation("CheckAndPlayPerfection")) << "bound by name from scene content";
        EXPECT_EQ(Events("BoxSlot.s_Perfection_event").size(), c.praised ? 1u : 0u) << c.what;
        if (c.praised) { EXPECT_TRUE(slot->placedPositions.empty()) << c.what; }
        PlayerInputEvents::s_OnUserReleasedInp_event.Raise();
        Seconds(0.6);  // the release clears what was recorded
        ASSERT_TRUE(slot->placedPositions.empty() && slot->horiPositions.empty() && slot->vertiPositions.empty());
    }
    // Three of the cases are praised: the row, the row with a repeated slot, and the column.
    EXPECT_EQ(BoxSlot::s_TextsIndexValue, 3) << "its own turn of the words";
    EXPECT_EQ(PerfectionChecker::s_TextsIndexValue, 0);
}

}  // namespace
