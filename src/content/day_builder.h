#pragma once
// Days and box layouts: the compact files a designer writes, expanded into scene documents that
// the scene builder validates and builds like any other scene.
//
// A day (assets/days/day_NN.json):
//   { "name": "Day01", "coinsReward": 30,
//     "miniLevels": [ { "type": "RegularLevel", "box": "bento_3x3",
//                       "sets": [ { "food": "Sushi1", "count": 3 }, { "food": "Apple", "count": 2 } ] } ] }
//
// A box layout (assets/boxes/<name>.json), in floor cells (one cell is kCellSize world units):
//   { "size": [4, 3], "wallHeight": 1.2, "colour": "#F7A8B8", "insideColour": "#FFF6EC", "lidColour": "#FF8FA3",
//     "dividers": [ { "x": 2 }, { "z": 1 } ],          full-length walls at a cell line
//     "slots": [ { "type": "two_two", "at": [0, 0] } ],  footprint from its type, at its min corner
//     "perfection": [ { "at": [0, 0], "size": [4, 3] } ],  praise regions (default: the whole floor)
//     "camera": { "position": [0, 7.1, -2.8], "rotation": [66, 0, 0], "fieldOfView": 42 } }
//                                                      the camera while the box is played (BoxFraming);
//                                                      without "fieldOfView", the screen fit's lens
// x runs across the box (left to right as the player sees it), z away from the player.
//
// A special mini-level names "layers" and "items" instead of "sets" (content/special_layout.h).
//
// Food templates are the prefabs "food/<Type>", made from the catalogue's looks.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/food_catalogue.h"

// World size of one floor cell, and the scale of a food item's root (its look is drawn in cells).
// Half the food's vertical scale is its stack height: 0.2, exactly the stacking allowance, so a
// stackable slot takes one food on top of another and no more.
inline constexpr float kCellSize = 0.4f;

// Whether a build-list path names a day file rather than a plain scene file.
bool IsDayFile(const std::string& path);

// Expands a day file into a scene document; errors name the day file (or the box layout) and
// the JSON pointer. Nothing is returned when there is an error.
std::optional<nlohmann::json> ExpandDay(const std::filesystem::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                        AssetErrors& errors);

// The scene document of a build-list entry, whichever kind of file it is.
std::optional<nlohmann::json> LoadSceneDocument(const std::filesystem::path& assetsDir, const std::string& file,
                                                const FoodCatalogue& catalogue, AssetErrors& errors);

// The prefab document of a food template ("food/Banana"), or nothing when the name is no food.
std::optional<nlohmann::json> FoodPrefabDocument(const std::string& prefabName, const FoodCatalogue& catalogue);
// Whether FoodPrefabDocument would make one, without making it.
bool FoodPrefabExists(const std::string& prefabName, const FoodCatalogue& catalogue);

// The catalogue the content layer builds with; loaded once per assets directory.
const FoodCatalogue& ContentCatalogue(const std::filesystem::path& assetsDir);
