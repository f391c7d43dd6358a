#pragma once
// Physics layer and tag names that trigger and ray code tests against. Layer names are resolved to
// numbers at each test (Layers::NameToLayer), never cached.
#include <string>

struct TagsAndLayers {
    static inline const std::string Default_layer = "Default";
    static inline const std::string FoodItem_layer = "FoodItem";
    static inline const std::string IgnoreRaycast_layer = "Ignore Raycast";
    static inline const std::string Picked_layer = "Picked";
    static inline const std::string LunchBox_layer = "LunchBox";
    static inline const std::string ThreeDScrollBar_layer = "3DScrollBar";
    static inline const std::string LunchBoxDivider_layer = "LunchBoxDivider";
    static inline const std::string PlacementPoint_layer = "PlacementPoint";
    static inline const std::string SpecialItem_layer = "SpecialItem";
    static inline const std::string PerfectionChecker_layer = "PerfectionChecker";
    // The floor cells under a box's slots, where free-laid food must not go.
    static inline const std::string SlotArea_layer = "SlotArea";

    static inline const std::string FoodItemSet_tag = "FoodItemSet";
    static inline const std::string ThreeDScrollBar_tag = "3DScrollBar";
    static inline const std::string OverflowCollider_tag = "OverflowCollider";
    static inline const std::string LunchBoxPlacePoint = "LunchBoxPlacePoint";
};
