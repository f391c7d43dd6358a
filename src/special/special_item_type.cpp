/*
 * Turns item kinds and item states into fixed names, and a kind's name back into its value. The
 * way back searches through ToString, so the switch is the single table of names for both
 * directions.
 */
#include "special/special_item_type.h"

const char* ToString(SpecialItemType t) {
    switch (t) {
        case SpecialItemType::none: return "none";
        case SpecialItemType::Sandwich: return "Sandwich";
        case SpecialItemType::Candy: return "Candy";
        case SpecialItemType::FoodPick: return "FoodPick";
        case SpecialItemType::SeaWeed: return "SeaWeed";
        case SpecialItemType::Croissant: return "Croissant";
        case SpecialItemType::Strawberry: return "Strawberry";
        case SpecialItemType::EggHalf: return "EggHalf";
        case SpecialItemType::Blackberry: return "Blackberry";
        case SpecialItemType::Carrot: return "Carrot";
        case SpecialItemType::GreenApple: return "GreenApple";
        case SpecialItemType::Blueberry: return "Blueberry";
        case SpecialItemType::Apple: return "Apple";
        case SpecialItemType::Cherry: return "Cherry";
    }
    return "Unknown";
}

// The kinds must be numbered from 0 without gaps below kSpecialItemTypeCount, since each index is
// cast to a kind; a kind at or above the count is not found. The match is exact, so "carrot" gives
// nullopt while "Carrot" gives the kind.
std::optional<SpecialItemType> SpecialItemTypeFromString(std::string_view name) {
    for (int i = 0; i < kSpecialItemTypeCount; ++i)
        if (name == ToString(static_cast<SpecialItemType>(i))) return static_cast<SpecialItemType>(i);
    return std::nullopt;
}

const char* ToString(SpecialItemState s) {
    switch (s) {
        case SpecialItemState::none: return "none";
        case SpecialItemState::Unpicked: return "Unpicked";
        case SpecialItemState::Picked: return "Picked";
        case SpecialItemState::ReplaceToStart: return "ReplaceToStart";
        case SpecialItemState::Placing: return "Placing";
        case SpecialItemState::Placed: return "Placed";
    }
    // Reached by a value that has no case above, such as a number cast to the enum.
    return "Unknown";
}
