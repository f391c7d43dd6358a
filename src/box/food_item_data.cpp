/*
 * Translates food, footprint and mesh kinds to and from their names, and measures footprints and
 * food models. The name tables are indexed by enum value, so one table serves both directions
 * through NameOf and ValueOf. LookBounds builds a model's box by placing the MeshBounds of its
 * primitives.
 */
#include "box/food_item_data.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The order must follow the enum's values. Too few names would still compile but leave null
// entries that ValueOf cannot compare. The spellings are what lookups match, so correcting one
// stops the old name from being found.
constexpr std::array<const char*, kFoodItemTypeCount> kFoodNames = {
    "none",
    "Pizza",
    "Fish",
    "Taco",
    "Burger",
    "Donut",
    "Omlet",
    "Chicken",
    "Sushi1",
    "Sushi2",
    "Croissant",
    "Chocolate",
    "BoiledEgg",
    "ChocolateCake",
    "Apple",
    "Strawberry",
    "Banana",
    "Kiwi",
    "Cherry",
    "Grapes",
    "Tomato",
    "Cucumber",
    "Carrot",
    "Broccoli",
    "Almonds",
    "Cashews",
    "Cookies",
    "Candies",
    "SandwichDeli",
    "GreenJuice",
    "PinkJuice",
    "Blackberry",
    "Yogart",
    "GranolaBar",
    "Donut1",
    "Donut2",
    "Donut3",
    "OrangeJuice",
    "SandwichSubDeli",
    "RasberryRed",
    "PinkCake",
    "SandwichSubDeliHalf",
    "SandwichEggHalf",
    "PuddingStrawberry",
    "EggHalf",
    "RasberryYellow",
    "Sushi3",
    "YellowJuice",
    "HotDog",
    "BagelLox",
    "SodaBottle1",
    "SodaBottle2",
    "SodaBottle3",
    "SodaBottle4",
    "BegalSandwich",
    "ShortCake",
    "CarrotCake",
    "GranolaBar2",
    "GranolaBar3",
    "PineappleSlice",
    "BegalAvocado",
    "SandwichCheese",
    "OniGiri1",
    "OniGiri2",
    "OniGiri3",
    "OniGiri4",
    "Lychee",
};

constexpr std::array<const char*, kPlacementTypeCount> kPlacementNames = {"none", "one_one", "one_two", "two_two", "two_three"};

template <class E, size_t N>
const char* NameOf(const std::array<const char*, N>& names, E value) {
    // Widened to a signed type so that negative and too large values both fail the range test
    // instead of indexing outside the table.
    const auto i = static_cast<int64_t>(value);
    return i >= 0 && i < static_cast<int64_t>(N) ? names[static_cast<size_t>(i)] : "Unknown";
}

template <class E, size_t N>
std::optional<E> ValueOf(const std::array<const char*, N>& names, std::string_view name) {
    // An exact, case-sensitive match. "Unknown" is in neither table, so it does not convert back.
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

const char* ToString(FoodItemType type) { return NameOf(kFoodNames, type); }
const char* ToString(PlacementType type) { return NameOf(kPlacementNames, type); }

std::optional<FoodItemType> FoodItemTypeFromString(std::string_view name) { return ValueOf<FoodItemType>(kFoodNames, name); }
std::optional<PlacementType> PlacementTypeFromString(std::string_view name) { return ValueOf<PlacementType>(kPlacementNames, name); }
std::optional<MeshKind> MeshKindFromString(std::string_view name) {
    // The renderer names its kinds and gives null past the last one.
    for (int i = 0;; ++i) {
        // Casts past the last kind on purpose; the null returned there is the loop's only end for
        // an unmatched name.
        const char* n = ToString(static_cast<MeshKind>(i));
        if (!n) return std::nullopt;
        if (name == n) return static_cast<MeshKind>(i);
    }
}

// x is the width and y the depth. The type none has no area, so it covers no cells.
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

// Gives the box of the mesh before a primitive's scale, rotation and position are applied.
Bounds MeshBounds(const MeshShape& shape) {
    const MeshShape s = shape.Canonical();
    switch (s.kind) {
        case MeshKind::Hemisphere: return {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        // The length is the full height, caps included: 2 gives y from -1 to 1.
        case MeshKind::Capsule: return {{-0.5f, -0.5f * s.length, -0.5f}, {0.5f, 0.5f * s.length, 0.5f}};
        case MeshKind::Torus: {
            // Lies flat around the y axis: radii 0.4 and 0.1 reach 0.5 sideways and 0.1 up and
            // down.
            const float out = s.majorRadius + s.minorRadius;
            return {{-out, -s.minorRadius, -out}, {out, s.minorRadius, out}};
        }
        case MeshKind::Quad: return {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
        default: return {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    }
}

Bounds LookBounds(const std::vector<FoodPrimitive>& look) {
    // Without this, an empty look would return the inverted start values below.
    if (look.empty()) return {};
    // Starts inside out, so the first point sets both ends.
    Bounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (const FoodPrimitive& p : look) {
        const Bounds mesh = MeshBounds(p.shape);
        const glm::quat r = p.Rotation();
        // Each bit of the number picks max or min on one axis: corner 5 is binary 101, so max x,
        // min y, max z.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) ? mesh.max.x : mesh.min.x, (corner & 2) ? mesh.max.y : mesh.min.y,
                                  (corner & 4) ? mesh.max.z : mesh.min.z);
            // Scale, then rotation, then position. Turning the corners of a box encloses the mesh
            // but can be loose: a unit cube's box turned 45 degrees about y reaches about 0.707 in
            // x, even around a round mesh of radius 0.5.
            b.Encapsulate(p.position + r * (p.scale * local));
        }
    }
    return b;
}
