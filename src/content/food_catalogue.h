#pragma once
// The food catalogue, assets/food/catalogue.json: the data of every kind of food and its look.
//
//   { "foods": [
//       { "Type": "Banana", "Calories": 105, "RequiredPlacementType": "one_two", "CanStack": false,
//         "SpawnOffset": 1, "LockRotation": false, "TapAndReleaseToPlaceOnly": false,
//         "SnappyMove": 15, "IgnoreBorders": false, "CheckFoodTouching": false,
//         "AudioPitchIncrement": 0.1,
//         "look": [ { "mesh": "Capsule", "length": 2.5, "position": [0.15, 0.14, 0],
//                     "rotation": [90, 0, 0], "scale": [0.28, 0.28, 0.28], "colour": "#FFE15A" },
//                   ... ] },
//       ... ] }
//
// Every kind of FoodItemType appears exactly once, in any order. Every data field is required.
// A look primitive is a mesh of platform/render/mesh.h drawn in one colour: "mesh" is its kind
// ("Cube", "RoundedBox", "Sphere", "Hemisphere", "Cylinder", "Cone", "Capsule", "Torus", "Wedge",
// "Quad"), "position" and "rotation" (Euler degrees) default to zero, "scale" and "colour"
// ("#RRGGBB") are required, and a kind's own parameters may be given: "length" (Capsule, 1 to 50),
// "cornerRadius" (RoundedBox, 0 to 0.5), "majorRadius" and "minorRadius" (Torus, above 0 up to 1,
// minor at most major). Units are those of box/food_item_data.h: a look stands on y = 0 and fits
// its footprint (free-laid food: one cell), at most 2 tall.
// Ranges: SpawnOffset above 0 up to 4, Calories 0 to 5000, SnappyMove 0 to 100,
// AudioPitchIncrement 0 to 3, positions -3 to 3, rotations -360 to 360, scales above 0 up to 4,
// 1 to 32 primitives per look.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "box/food_item_data.h"
#include "content/asset_errors.h"

class KeptReader;
class KeptWriter;

class FoodCatalogue {
public:
    static constexpr const char* kFile = "food/catalogue.json";

    // Empty until loaded; a loaded catalogue holds every kind.
    bool empty() const { return m_items.empty(); }
    // Null when the catalogue is empty or `type` is no kind of food.
    const FoodItemData* Find(FoodItemType type) const;
    // Throws std::out_of_range where Find gives null.
    const FoodItemData& Get(FoodItemType type) const;
    // Every kind in the order of FoodItemType.
    std::span<const FoodItemData> all() const { return m_items; }

private:
    friend bool ReadFoodCatalogue(const nlohmann::json&, const std::string&, FoodCatalogue&, AssetErrors&);
    friend std::optional<FoodCatalogue> RestoreFoodCatalogue(KeptReader&);
    std::vector<FoodItemData> m_items;  // index is the FoodItemType value
};

// Checks a parsed catalogue document and, only when it has no error, replaces `out` with it.
// Errors name `file`, the JSON pointer and what is wrong.
bool ReadFoodCatalogue(const nlohmann::json& doc, const std::string& file, FoodCatalogue& out, AssetErrors& errors);

// Reads assetsDir/food/catalogue.json; `out` is untouched unless the whole file is sound.
bool LoadFoodCatalogue(const std::filesystem::path& assetsDir, FoodCatalogue& out, AssetErrors& errors);
// The same, for callers that cannot go on without food: throws AssetLoadError with every error.
FoodCatalogue LoadFoodCatalogue(const std::filesystem::path& assetsDir);

// For `tiffin validate`: true when the catalogue is sound; every problem goes into `errors`.
bool ValidateFoodCatalog(const std::filesystem::path& assetsDir, AssetErrors& errors);

// A loaded catalogue into the bytes one launch keeps for the next (content/kept_bytes.h), so that
// the next need not read and check the file again; and back, nothing where the bytes hold no
// sound catalogue.
void SaveFoodCatalogue(const FoodCatalogue& catalogue, KeptWriter& out);
std::optional<FoodCatalogue> RestoreFoodCatalogue(KeptReader& in);
