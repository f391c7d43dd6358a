#pragma once
// Where food goes in a box, by the one rule the day validator and the autoplay bot share: each item
// takes the next free slot of its footprint; when none is free, food that stacks goes on top of a
// used slot that still takes one more. Free-laid food (no footprint) lies on floor cells that no
// slot covers.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "box/food_item_data.h"

// A slot as the rule sees it.
struct SlotState {
    PlacementType type = PlacementType::none;
    bool free = false;  // nothing lies on it and nothing covers its cells
    bool takesOnTop = false;  // used, and its food takes one more on top
};

// The slots `count` items of one food go to, in slot order: free slots of the footprint, as many as
// there are items; or, when none is free and the food stacks, the first slot that takes it on top.
// Empty when the food finds no slot.
std::vector<size_t> ChooseSlots(std::span<const SlotState> slots, PlacementType footprint, bool canStack, int count);

// --- whether a box can be filled -------------------------------------------------------------------

// A slot of a box layout: its footprint and its min corner, in floor cells.
struct LayoutSlot {
    PlacementType type = PlacementType::none;
    glm::ivec2 at{0};
};

// One set of the shelf: `count` items of one food.
struct FillSet {
    PlacementType footprint = PlacementType::none;
    bool canStack = false;
    int count = 0;
};

struct FillProblem {
    enum class Kind { NoSlotLeft, NotEnoughFloor } kind = Kind::NoSlotLeft;
    size_t set = 0;  // NoSlotLeft: the set whose item finds no slot
    int item = 0;  // NoSlotLeft: which of its items, from 1
    int freeFood = 0;  // NotEnoughFloor: free-laid items of the whole shelf
    int freeCells = 0;  // NotEnoughFloor: floor cells that no slot covers
    friend bool operator==(const FillProblem&, const FillProblem&) = default;
};

// Packs the sets in shelf order into a box of `cells` (width, depth) with `slots`, and gives the first
// problem met, or nothing when every item finds its place.
std::optional<FillProblem> FirstFillProblem(glm::ivec2 cells, std::span<const LayoutSlot> slots, std::span<const FillSet> sets);

// Where each item of the sets goes when the box is packed by the same rule, for a box shown packed
// without being played (a day resumed after a restart shows its earlier boxes so). Items that find
// no place are left out.
struct PackedItem {
    size_t set = 0;
    int slot = -1;  // index into the slots; -1 for free-laid food
    bool onTop = false;  // stacked on the slot's first food
    glm::ivec2 cell{-1};  // free-laid food: the floor cell it lies on
};
std::vector<PackedItem> PackTidily(glm::ivec2 cells, std::span<const LayoutSlot> slots, std::span<const FillSet> sets);
