// Where food goes in a box: the rule the day validator and the autoplay bot share, and whether a
// box layout can take the food of its shelf.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "box/box_filling.h"

namespace {

using Kind = FillProblem::Kind;
// Checks two pure functions on hand-made box layouts, with no engine or scene. FirstFillProblem is
// given a grid, its slots and the sets of food in order, and returns the first thing that does not
// fit, or nothing. ChooseSlots is given the current state of the slots and returns the indices one
// stroke should fill. The constants shorten the tables: kFree marks food that needs floor cells
// instead of a slot.
constexpr PlacementType kOne = PlacementType::one_one;
constexpr PlacementType kTwo = PlacementType::two_two;
constexpr PlacementType kFree = PlacementType::none;

struct FillCase {
    const char* name;
    glm::ivec2 cells;
    std::vector<LayoutSlot> slots;
    std::vector<FillSet> sets;
    std::optional<FillProblem> expected;
};

// The set index counts from 0 but the item from 1. In OneTooMany the first set takes two of three
// slots and the second set's first item the last one, so its second item fails: set 1, item 2.
FillProblem NoSlot(size_t set, int item) { return {.kind = Kind::NoSlotLeft, .set = set, .item = item}; }
// Both figures are totals for the box. In FreeFoodNeedsMoreCells the sets bring 2 + 1 = 3 free
// items, while a 3 by 1 grid with one slot leaves 2 cells.
FillProblem NoFloor(int food, int cells) { return {.kind = Kind::NotEnoughFloor, .freeFood = food, .freeCells = cells}; }

TEST(BoxFilling, FirstProblemOrNone) {
    const std::vector<LayoutSlot> threeOnes = {{kOne, {0, 0}}, {kOne, {1, 0}}, {kOne, {2, 0}}};
    const std::vector<FillCase> cases = {
        {"ExactlyFull", {3, 2}, threeOnes, {{kOne, false, 2}, {kOne, false, 1}}, std::nullopt},
        {"OneTooMany", {3, 2}, threeOnes, {{kOne, false, 2}, {kOne, false, 2}}, NoSlot(1, 2)},
        {"StackingFoodTakesOneOnTop", {1, 1}, {{kOne, {0, 0}}}, {{kOne, true, 2}}, std::nullopt},
        {"NeverTwoOnTop", {1, 1}, {{kOne, {0, 0}}}, {{kOne, true, 3}}, NoSlot(0, 3)},
        {"NothingOnFoodThatDoesNotStack", {1, 1}, {{kOne, {0, 0}}}, {{kOne, false, 1}, {kOne, true, 1}}, NoSlot(1, 1)},
        {"AWideItemCoversTheSmallSlotsUnderIt",
         {2, 2},
         {{kTwo, {0, 0}}, {kOne, {0, 0}}},
         {{kTwo, false, 1}, {kOne, false, 1}},
         NoSlot(1, 1)},
        {"ASmallItemBlocksTheWideSlotOverIt", {2, 2}, {{kTwo, {0, 0}}, {kOne, {1, 1}}}, {{kOne, false, 1}, {kTwo, false, 1}}, NoSlot(1, 1)},
        {"NoSlotOfTheFootprint", {2, 2}, {{kOne, {0, 0}}}, {{kTwo, false, 1}}, NoSlot(0, 1)},
        {"FreeFoodFitsTheCellsWithoutSlots", {3, 1}, {{kOne, {0, 0}}}, {{kFree, false, 2}, {kOne, false, 1}}, std::nullopt},
        {"FreeFoodNeedsMoreCells", {3, 1}, {{kOne, {0, 0}}}, {{kFree, false, 2}, {kFree, true, 1}}, NoFloor(3, 2)},
        {"SlotFoodIsReportedBeforeTheFloor", {1, 1}, {{kOne, {0, 0}}}, {{kFree, false, 1}, {kOne, false, 2}}, NoSlot(1, 2)},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FillProblem> got = FirstFillProblem(c.cells, c.slots, c.sets);
        // Stops here if just one side has a problem, so both optionals hold a value when they are
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) { EXPECT_EQ(*got, *c.expected); }
    }
}

// The bot's stroke: as many free slots as it has food, else one slot that takes food on top.
TEST(BoxFilling, ChoosesFreeSlotsFirstThenOneOnTop) {
    // The flags are free, then takes food on top. Slots 2, 3 and 4 are the free ones of this
    // footprint; slot 0 could only be stacked on.
    const std::vector<SlotState> slots = {
        {kOne, false, true}, {kTwo, true, false}, {kOne, true, false}, {kOne, true, false}, {kOne, true, false}};
    EXPECT_EQ(ChooseSlots(slots, kOne, false, 2), (std::vector<size_t>{2, 3}));
    // Asking for more than there is gives the three free slots, and slot 0 is not added although
    // this food stacks.
    EXPECT_EQ(ChooseSlots(slots, kOne, true, 9), (std::vector<size_t>{2, 3, 4}));
    const std::vector<SlotState> full = {{kOne, false, false}, {kOne, false, true}, {kOne, false, true}};
    // With nothing free a single slot comes back, the first that accepts food on top, even though
    // three items were asked for.
    EXPECT_EQ(ChooseSlots(full, kOne, true, 3), (std::vector<size_t>{1}));
    EXPECT_TRUE(ChooseSlots(full, kOne, false, 3).empty());
    EXPECT_TRUE(ChooseSlots(full, kTwo, true, 1).empty());
}

}  // namespace
