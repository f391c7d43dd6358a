#pragma once
// A day file read in one typed pass: the day, the box layouts it names, its food sets or special
// layouts, its rewards; every check a day must pass (each box finishable, room on the showcase
// table). Nothing here builds anything: content/day_builder.cpp builds the day from what this reads.
//
// A day (assets/days/day_NN.json):
//   { "name": "Day01", "coinsReward": 30,
//     "miniLevels": [ { "type": "RegularLevel", "box": "bento_3x3",
//                       "sets": [ { "food": "Sushi1", "count": 3 }, { "food": "Apple", "count": 2 } ] } ],
//     "rewards": [ ... ] }                              (content/day_rewards.h)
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
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "box/box_filling.h"
#include "content/asset_errors.h"
#include "content/food_catalogue.h"
#include "content/special_layout.h"

// --- box layouts ---------------------------------------------------------------------------------

struct Region {
    glm::vec2 at, size;
};
// The camera's pose while the box is played, relative to the box (see BoxFraming), and its lens
// if the layout gives one (0: the screen fit's).
struct Framing {
    glm::vec3 position{0.0f, 4.6f, -4.1f};
    glm::vec3 rotation{52.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
};
struct BoxLayout {
    glm::ivec2 size{3, 3};
    Framing camera;
    float wallHeight = 1.2f;
    nlohmann::json colour = "#F7A8B8", insideColour = "#FFF6EC", lidColour = "#FF8FA3";  // as written
    std::vector<std::pair<char, float>> dividers;  // axis and cell line
    std::vector<LayoutSlot> slots;
    std::vector<Region> perfection;
};

// --- rewards -------------------------------------------------------------------------------------

// Colours as written (any form of the colour grammar).
struct BoxLook {
    nlohmann::json colour = "#7BD3EA", lidColour = "#4DB6D0", insideColour = "#FFF6EC";
};
struct CharacterLook {
    nlohmann::json skin = "#FFD9B3", outfit = "#FF8FA3";
    std::string hat = "chef";
};
struct RewardSpec {
    std::string name, caption, kind;
    int showFrom = 1, unlockAt = 1;
    bool progressBar = true;
    const FoodItemData* food = nullptr;
    BoxLook box;
    CharacterLook character;
};

// --- a day ---------------------------------------------------------------------------------------

struct SetSpec {
    const FoodItemData* food;
    int count;
};
struct MiniLevelSpec {
    std::string ptr;  // where the mini-level is in its day file
    std::string box;  // its layout, a key of DaySpec::layouts
    std::vector<SetSpec> sets;
    std::optional<SpecialLevelSpec> special;  // a special level's layers and items instead of sets
};
struct DaySpec {
    std::string name;
    int32_t coinsReward = 0;
    std::vector<MiniLevelSpec> miniLevels;
    std::map<std::string, BoxLayout> layouts;  // each layout the day names, once
    std::vector<RewardSpec> rewards;  // in popup order

    const BoxLayout& LayoutOf(const MiniLevelSpec& level) const { return layouts.at(level.box); }
};

// The "rewards" of a day document; `miniLevels` is the number of boxes the day lists.
std::vector<RewardSpec> ReadRewards(const nlohmann::json& day, const std::string& file, int miniLevels, const FoodCatalogue& catalogue,
                                    AssetErrors& errors);

// Reads `file` under `assetsDir` and everything it names. Nothing is returned when any problem
// was found; every problem is in `errors`, naming the day file (or the box layout) and the JSON
// pointer.
std::optional<DaySpec> ReadDayFile(const std::filesystem::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                   AssetErrors& errors);
