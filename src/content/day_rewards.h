#pragma once
// What a day scene shows around its boxes, made from the day file: the unlock popups with the day's
// rewards, the day's progress bar between boxes, the food and special-level hints, the picture of
// the first box's target and the hand. Everything is drawn from the interface's own shapes (cards,
// discs, rings) and labels, in the look of the overlay screens.
//
// The rewards of a day, in popup order:
//   "rewards": [
//     { "name": "Taco", "kind": "FoodItem", "food": "Taco", "showFrom": 1, "unlockAt": 4 },
//     { "name": "Sunny box", "kind": "LunchBox", "box": { "colour": "#7BD3EA", "lidColour": "#4DB6D0" },
//       "unlockAt": 2, "progressBar": false },
//     { "name": "Chef Momo", "kind": "SpecialCharacter",
//       "character": { "skin": "#FFD9B3", "outfit": "#FF8FA3", "hat": "chef" }, "showFrom": 2, "unlockAt": 4 } ]
// A reward with a progress bar ("progressBar", default true) shows its progress after every
// mini-level from "showFrom" (default 1) and is claimed at "unlockAt"; one without shows a single
// unlock popup at "unlockAt". "caption" (default: the name) is what the reward reads once won.
// Mini-level numbers count the day's boxes from 1. A day without "rewards" shows no popup.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/food_catalogue.h"
#include "content/scene_doc.h"

// One reward of the whole game, as the collection lists it: the day file (build index) it belongs
// to, in build order, each day's rewards in popup order.
struct GameReward {
    std::string name, kind;
    int day = 0;
    std::string file;  // its day file
    size_t index = 0;  // its place in the day's "rewards"
};
// Every day's rewards; a day file that does not read is reported and passed over.
std::vector<GameReward> ReadGameRewards(const std::filesystem::path& assetsDir, AssetErrors& errors);
// The collection keeps a reward under its name: two days may not give rewards of the same name.
void CheckRewardNames(const std::filesystem::path& assetsDir, AssetErrors& errors);

// The Collection screen over the overlay screens of the bootstrap scene (the object
// PersistantObject/Screens/UICanvas/Collection, when `scene` has it): every reward of the game, in colour with its name once claimed, else
// as a silhouette with the day it unlocks at; claimed boxes can be picked for the day's boxes to wear. A day file that does not read only
// loses its cards here: it reports its problems as a day.
void AddCollectionScreen(scene_doc::SceneNodes& scene, const std::filesystem::path& assetsDir, const FoodCatalogue& catalogue);

struct DaySpec;

// Appends the objects to `objects` (the day's roots), for a day read whole.
void AddDayRewardsAndGuidance(std::vector<scene_doc::Node>& objects, const DaySpec& day);

// The fields of a hint's KeepClear: off what lies on `layers`, in the part of the screen the box
// is framed in (so never over the header, the day's buttons or the target picture).
scene_doc::Value HintRoom(const scene_doc::Value& layers);
