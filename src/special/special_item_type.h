#pragma once
// Kinds and states of the ready-made items of a special level.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/enum_names.h"

enum class SpecialItemType : int32_t {
    none = 0,
    Sandwich = 1,
    Candy = 2,
    FoodPick = 3,
    SeaWeed = 4,
    Croissant = 5,
    Strawberry = 6,
    EggHalf = 7,
    Blackberry = 8,
    Carrot = 9,
    GreenApple = 10,
    Blueberry = 11,
    Apple = 12,
    Cherry = 13,
};
TIFFIN_ENUM_NAMES(SpecialItemType, none, Sandwich, Candy, FoodPick, SeaWeed, Croissant, Strawberry, EggHalf, Blackberry, Carrot, GreenApple,
                  Blueberry, Apple, Cherry)
inline constexpr int kSpecialItemTypeCount = 14;

enum class SpecialItemState : int32_t {
    none = 0,
    Unpicked = 1,  // at its start pose in its home container, or on its way back there
    Picked = 2,  // in the hand
    ReplaceToStart = 3,  // treated as Unpicked; nothing asks for it
    Placing = 4,  // committed to an outline
    Placed = 5,  // committed; flying to its outline or resting on it
};
TIFFIN_ENUM_NAMES(SpecialItemState, none, Unpicked, Picked, ReplaceToStart, Placing, Placed)
