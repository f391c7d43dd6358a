#pragma once
// Special mini-levels of a day: outlines grouped in layers inside the box, and the ready-made items
// that lie beside it.
//
//   { "type": "SpecialLevel", "box": "bento_4x3",
//     "layers": [ { "code": 1, "outlines": [ { "item": "Sandwich", "at": [1, 1.5], "height": 0, "rotation": 0 } ] },
//                 { "code": 4, "outlines": [ { "item": "FoodPick", "at": [1, 1.5], "height": 0.4 } ] } ],
//     "items": [ "Sandwich", "FoodPick" ] }
//
// "at" is the outline's centre in floor cells from the box's min corner, "height" its floor in
// cells, "rotation" its turn about the vertical in degrees. Every kind of item has its own layer
// code (SpecialItemKind); an outline's kind must belong to its layer, and every outline needs an
// item of its layer in "items" to fill it. A box needs at least one layer, or it never finishes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "box/food_item_data.h"
#include "content/asset_errors.h"
#include "content/json_reader.h"
#include "content/scene_doc.h"
#include "special/special_item_type.h"

// The look and sizes of one kind of special item. The look is drawn in cells, standing on y = 0.
struct SpecialItemKind {
    SpecialItemType type = SpecialItemType::none;
    int layerCode = 0;
    std::vector<FoodPrimitive> look;
};
const SpecialItemKind& SpecialKind(SpecialItemType type);

// How much of its placed size an item has while it lies beside the box, and while it is carried.
inline constexpr float kUnpickedScale = 0.75f;
inline constexpr float kPickedScale = 1.1f;

// A special mini-level as read from its day file; pointers say where each part was written.
struct SpecialOutlineSpec {
    SpecialItemType type = SpecialItemType::none;
    glm::vec2 at{0.0f};  // cells from the box's min corner
    float height = 0.0f;  // cells
    float rotation = 0.0f;  // degrees about the vertical
    std::string ptr;
};
struct SpecialLayerSpec {
    int32_t code = 0;
    std::vector<SpecialOutlineSpec> outlines;
};
struct SpecialLevelSpec {
    std::vector<SpecialLayerSpec> layers;
    std::vector<SpecialItemType> items;
};

// Reads the "layers" and "items" of the mini-level object `reader` stands on, with every check
// that needs no box: kinds, codes, an item of its layer for every outline, at least one layer.
std::optional<SpecialLevelSpec> ReadSpecialLevel(ObjectReader& reader);
// The checks that need the box: every outline lies inside its floor.
void CheckSpecialLevel(const SpecialLevelSpec& level, glm::ivec2 boxCells, const std::string& file, AssetErrors& errors);

struct SpecialLevelParts {
    scene_doc::Node layers;  // the layer driver with its outlines, a child of the box
    scene_doc::Node holder;  // where landed items rest, a child of the box
    scene_doc::Node setting;  // the items' home container (the mini-level's item setting)
};
// The items lie in rows from `firstRowZ` (world z, the row nearest the player) toward the box,
// within `halfWidth` of the middle.
SpecialLevelParts BuildSpecialLevel(const SpecialLevelSpec& level, glm::ivec2 boxCells, const std::string& boxName,
                                    const std::string& settingName, float firstRowZ, float halfWidth);

// Turns a box built from its layout into a special box: drops what only food play uses (slots,
// praise regions, the overflow volume) and adds the layer driver and the holder.
void MakeSpecialBox(scene_doc::Node& box, SpecialLevelParts& parts);

// The hand of special levels: one per day that has a special mini-level.
scene_doc::Node SpecialItemPlacerObject();
