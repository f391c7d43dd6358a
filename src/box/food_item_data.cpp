#include "box/food_item_data.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::array<const char*, kFoodItemTypeCount> kFoodNames = {
    "none",          "Pizza",          "Fish",          "Taco",           "Burger",
    "Donut",         "Omlet",          "Chicken",       "Sushi1",         "Sushi2",
    "Croissant",     "Chocolate",      "BoiledEgg",     "ChocolateCake",  "Apple",
    "Strawberry",    "Banana",         "Kiwi",          "Cherry",         "Grapes",
    "Tomato",        "Cucumber",       "Carrot",        "Broccoli",       "Almonds",
    "Cashews",       "Cookies",        "Candies",       "SandwichDeli",   "GreenJuice",
    "PinkJuice",     "Blackberry",     "Yogart",        "GranolaBar",     "Donut1",
    "Donut2",        "Donut3",         "OrangeJuice",   "SandwichSubDeli", "RasberryRed",
    "PinkCake",      "SandwichSubDeliHalf", "SandwichEggHalf", "PuddingStrawberry", "EggHalf",
    "RasberryYellow", "Sushi3",        "YellowJuice",   "HotDog",         "BagelLox",
    "SodaBottle1",   "SodaBottle2",    "SodaBottle3",   "SodaBottle4",    "BegalSandwich",
    "ShortCake",     "CarrotCake",     "GranolaBar2",   "GranolaBar3",    "PineappleSlice",
    "BegalAvocado",  "SandwichCheese", "OniGiri1",      "OniGiri2",       "OniGiri3",
    "OniGiri4",      "Lychee",
};

constexpr std::array<const char*, kPlacementTypeCount> kPlacementNames = {"none", "one_one", "one_two", "two_two", "two_three"};

constexpr std::array<const char*, kFoodMeshCount> kMeshNames = {"cube",     "roundedBox", "sphere", "hemisphere", "cylinder",
                                                                 "cone",     "capsule",    "torus",  "wedge",      "quad"};

template <class E, size_t N>
const char* NameOf(const std::array<const char*, N>& names, E value) {
    const auto i = static_cast<int64_t>(value);
    return i >= 0 && i < static_cast<int64_t>(N) ? names[static_cast<size_t>(i)] : "Unknown";
}

template <class E, size_t N>
std::optional<E> ValueOf(const std::array<const char*, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

const char* ToString(FoodItemType type) { return NameOf(kFoodNames, type); }
const char* ToString(PlacementType type) { return NameOf(kPlacementNames, type); }
const char* ToString(FoodMesh mesh) { return NameOf(kMeshNames, mesh); }

std::optional<FoodItemType> FoodItemTypeFromString(std::string_view name) { return ValueOf<FoodItemType>(kFoodNames, name); }
std::optional<PlacementType> PlacementTypeFromString(std::string_view name) { return ValueOf<PlacementType>(kPlacementNames, name); }
std::optional<FoodMesh> FoodMeshFromString(std::string_view name) { return ValueOf<FoodMesh>(kMeshNames, name); }

glm::vec2 FootprintSize(PlacementType type) {
    switch (type) {
        case PlacementType::one_one: return {1.0f, 1.0f};
        case PlacementType::one_two: return {1.0f, 2.0f};
        case PlacementType::two_two: return {2.0f, 2.0f};
        case PlacementType::two_three: return {2.0f, 3.0f};
        case PlacementType::none: break;
    }
    return {0.0f, 0.0f};
}

FoodBounds LookBounds(const std::vector<FoodPrimitive>& look) {
    if (look.empty()) return {};
    FoodBounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (const FoodPrimitive& p : look) {
        // The corners of the primitive's box, turned and moved: exact for boxes, and it contains
        // every other mesh, which all fill that box.
        const glm::vec3 half = 0.5f * glm::vec3(p.scale.x, p.mesh == FoodMesh::quad ? 0.0f : p.scale.y, p.scale.z);
        const glm::quat r = p.Rotation();
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
            const glm::vec3 at = p.position + r * local;
            b.min = glm::min(b.min, at);
            b.max = glm::max(b.max, at);
        }
    }
    return b;
}
