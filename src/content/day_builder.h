#pragma once
// A day built: the day as content/day_reader.h reads it, made into its objects, which the scene
// builder builds straight from their typed tree; food templates are the prefabs "food/<Type>",
// made from the catalogue's looks.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/food_catalogue.h"
#include "content/scene_doc.h"

// World size of one floor cell, and the scale of a food item's root (its look is drawn in cells).
// Half the food's vertical scale is its stack height: 0.2, exactly the stacking allowance, so a
// stackable slot takes one food on top of another and no more.
inline constexpr float kCellSize = 0.4f;

// Whether a build-list path names a day file rather than a plain scene file.
bool IsDayFile(const std::string& path);
// How many boxes the day file holds (0 when it is no readable day).
int DayBoxCount(const std::filesystem::path& assetsDir, const std::string& file);

struct DaySpec;

// A day's reading and laying out, in steps (the day file with its box layouts; the play; the
// rewards and guidance), so that a load can spread them over frames; nothing is made yet.
class DayLayout {
public:
    DayLayout(std::filesystem::path assetsDir, std::string file, const FoodCatalogue& catalogue);
    // Does the next part; true once all is done (or the day has turned out to have a problem).
    bool Step();
    const std::string& file() const { return m_file; }
    // The day's objects after what is left of the steps, or nothing with the day's problems added
    // to `errors`.
    std::optional<scene_doc::SceneNodes> Take(AssetErrors& errors);

private:
    std::filesystem::path m_assetsDir;
    std::string m_file;
    const FoodCatalogue& m_catalogue;
    int m_step = 0;
    AssetErrors m_errors;
    std::shared_ptr<const DaySpec> m_day;
    scene_doc::SceneNodes m_scene;
};

// Reads a day file whole and makes its objects, for the scene builder to build straight away;
// errors name the day file (or the box layout) and the JSON pointer. Nothing is returned when there
// is an error.
std::optional<scene_doc::SceneNodes> ExpandDay(const std::filesystem::path& assetsDir, const std::string& file,
                                               const FoodCatalogue& catalogue, AssetErrors& errors);

struct BuildContext;

// The objects of a build-list entry, whichever kind of file it is: a day made from its day file, or
// a scene file read (its components' fields checked too, with `fields`; see content/scene_reader.h),
// the overlay screens getting the collection of every day's rewards. Nothing is returned when there
// is an error.
std::optional<scene_doc::SceneNodes> LoadSceneNodes(const std::filesystem::path& assetsDir, const std::string& file,
                                                    const FoodCatalogue& catalogue, const BuildContext* fields, AssetErrors& errors);
// The same written out as a scene document, for the validator's checks that read documents.
std::optional<nlohmann::json> LoadSceneDocument(const std::filesystem::path& assetsDir, const std::string& file,
                                                const FoodCatalogue& catalogue, AssetErrors& errors);

// A food template ("food/Banana"), or nothing when the name is no food.
std::optional<scene_doc::Node> FoodPrefab(const std::string& prefabName, const FoodCatalogue& catalogue);
// Whether FoodPrefab would make one, without making it.
bool FoodPrefabExists(const std::string& prefabName, const FoodCatalogue& catalogue);

// The catalogue the content layer builds with; loaded once per assets directory.
const FoodCatalogue& ContentCatalogue(const std::filesystem::path& assetsDir);
// Gives the assets directory the catalogue `kept` (one an earlier launch loaded from the same
// files) in place of loading it; false, and nothing changes, when it has one already.
bool KeepContentCatalogue(const std::filesystem::path& assetsDir, FoodCatalogue kept);
