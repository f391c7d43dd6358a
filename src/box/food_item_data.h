#pragma once
// What a kind of food is: its type, calories, the slot footprint it needs, how the placing input
// treats it, and how it looks. One record per kind, shared read-only by every item of that kind;
// the records come from assets/food/catalogue.json (content/food_catalogue.h).
//
// Units. One world unit is the side of one floor cell of a lunch box: a one_one slot is 1 by 1,
// a two_three slot 2 wide (X) by 3 deep (Z). A food's local frame has its origin at the centre of
// its footprint on the surface it rests on, +Y up and +Z along the footprint's long side, so a
// food stands on y = 0 and fits inside FootprintSize(RequiredPlacementType) around the origin.
// Free-laid food (RequiredPlacementType none) fits inside one cell.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/enum_names.h"
#include "platform/render/bounds.h"
#include "platform/render/mesh.h"

// Stable identifiers: tables elsewhere key on the numbers, so values are only ever appended.
enum class FoodItemType : int32_t {
    none = 0,
    Pizza = 1,
    Fish = 2,
    Taco = 3,
    Burger = 4,
    Donut = 5,
    Omlet = 6,
    Chicken = 7,
    Sushi1 = 8,
    Sushi2 = 9,
    Croissant = 10,
    Chocolate = 11,
    BoiledEgg = 12,
    ChocolateCake = 13,
    Apple = 14,
    Strawberry = 15,
    Banana = 16,
    Kiwi = 17,
    Cherry = 18,
    Grapes = 19,
    Tomato = 20,
    Cucumber = 21,
    Carrot = 22,
    Broccoli = 23,
    Almonds = 24,
    Cashews = 25,
    Cookies = 26,
    Candies = 27,
    SandwichDeli = 28,
    GreenJuice = 29,
    PinkJuice = 30,
    Blackberry = 31,
    Yogart = 32,
    GranolaBar = 33,
    Donut1 = 34,
    Donut2 = 35,
    Donut3 = 36,
    OrangeJuice = 37,
    SandwichSubDeli = 38,
    RasberryRed = 39,
    PinkCake = 40,
    SandwichSubDeliHalf = 41,
    SandwichEggHalf = 42,
    PuddingStrawberry = 43,
    EggHalf = 44,
    RasberryYellow = 45,
    Sushi3 = 46,
    YellowJuice = 47,
    HotDog = 48,
    BagelLox = 49,
    SodaBottle1 = 50,
    SodaBottle2 = 51,
    SodaBottle3 = 52,
    SodaBottle4 = 53,
    BegalSandwich = 54,
    ShortCake = 55,
    CarrotCake = 56,
    GranolaBar2 = 57,
    GranolaBar3 = 58,
    PineappleSlice = 59,
    BegalAvocado = 60,
    SandwichCheese = 61,
    OniGiri1 = 62,
    OniGiri2 = 63,
    OniGiri3 = 64,
    OniGiri4 = 65,
    Lychee = 66,
};
TIFFIN_ENUM_NAMES(FoodItemType, none, Pizza, Fish, Taco, Burger, Donut, Omlet, Chicken, Sushi1, Sushi2, Croissant, Chocolate, BoiledEgg,
                  ChocolateCake, Apple, Strawberry, Banana, Kiwi, Cherry, Grapes, Tomato, Cucumber, Carrot, Broccoli, Almonds, Cashews,
                  Cookies, Candies, SandwichDeli, GreenJuice, PinkJuice, Blackberry, Yogart, GranolaBar, Donut1, Donut2, Donut3,
                  OrangeJuice, SandwichSubDeli, RasberryRed, PinkCake, SandwichSubDeliHalf, SandwichEggHalf, PuddingStrawberry, EggHalf,
                  RasberryYellow, Sushi3, YellowJuice, HotDog, BagelLox, SodaBottle1, SodaBottle2, SodaBottle3, SodaBottle4, BegalSandwich,
                  ShortCake, CarrotCake, GranolaBar2, GranolaBar3, PineappleSlice, BegalAvocado, SandwichCheese, OniGiri1, OniGiri2,
                  OniGiri3, OniGiri4, Lychee)
inline constexpr int kFoodItemTypeCount = 67;

// The footprint of a placement slot, in floor cells. Game logic only compares these for equality.
enum class PlacementType : int32_t {
    none = 0,  // no slot: the food is laid freely on the box floor
    one_one = 1,
    one_two = 2,
    two_two = 3,
    two_three = 4,
};
TIFFIN_ENUM_NAMES(PlacementType, none, one_one, one_two, two_two, two_three)
inline constexpr int kPlacementTypeCount = 5;

// Width (X) and depth (Z) of a footprint in world units; none is zero.
glm::vec2 FootprintSize(PlacementType type);

// One coloured shape of a food's look, in the food's local frame: exactly what a MeshRenderer on
// a child object of the food draws (shape, local position, rotation and scale, colour), so the
// unit sizes of each mesh kind are those of platform/render/mesh.h.
struct FoodPrimitive {
    MeshShape shape;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler angles in degrees, as authored
    glm::vec3 scale{1.0f};
    glm::vec4 colour{1.0f};  // opaque RGB in 0..1

    // The same conversion the scene files use for rotations.
    glm::quat Rotation() const { return glm::quat(glm::radians(rotation)); }
    bool operator==(const FoodPrimitive&) const = default;
};

// Axis-aligned box around a look, in the food's local frame.
// Exact for unturned shapes; a turned shape counts with the corners of its own box. An empty look
// gives a zero box at the origin.
Bounds LookBounds(const std::vector<FoodPrimitive>& look);
// The box of one mesh in its own frame, before position, rotation and scale.
Bounds MeshBounds(const MeshShape& shape);

struct FoodItemData {
    FoodItemType Type = FoodItemType::none;
    // Distance the projected position travels between two items of a trail, in world units.
    float SpawnOffset = 1.0f;
    // Free placement keeps the projected footprint unturned during a drag.
    bool LockRotation = false;
    // Free placement lays this food only when the pointer is released.
    bool TapAndReleaseToPlaceOnly = false;
    int32_t Calories = 0;
    float SnappyMove = 0.0f;  // authored; no game logic reads it
    bool IgnoreBorders = false;  // authored; no game logic reads it
    bool CheckFoodTouching = false;  // authored; no game logic reads it
    // May go on a used slot, and lets others stack with it.
    bool CanStack = false;
    PlacementType RequiredPlacementType = PlacementType::none;
    float AudioPitchIncrement = 0.0f;  // authored; no game logic reads it

    std::vector<FoodPrimitive> look;

    bool operator==(const FoodItemData&) const = default;
};
