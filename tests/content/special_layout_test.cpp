// Special mini-levels as a designer writes them: what a sound one builds, and the errors (file and
// JSON pointer) that refuse one that could never be finished.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "content/day_builder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes a day with one special mini-level into a temporary directory, expands it with
// LoadSceneDocument, and inspects the scene document or the errors that come back. SoundLevel is
// the valid level both tests start from, and each refusal case makes one edit to it, so the
// expected error can be traced to that edit. The day and its box file come from the temporary
// directory, while the content catalogue is made from the source assets.
json SoundLevel() {
    return json::parse(R"({"type": "SpecialLevel", "box": "bento_4x3",
        "layers": [ {"code": 1, "outlines": [ {"item": "Sandwich", "at": [1, 0.75]}, {"item": "SeaWeed", "at": [1, 2.25]} ]},
                    {"code": 4, "outlines": [ {"item": "FoodPick", "at": [1, 0.75], "height": 0.45} ]} ],
        "items": ["FoodPick", "Sandwich", "SeaWeed"]})");
}

class SpecialLayoutTest : public ::testing::Test {
protected:
    // The level names bento_4x3, so that box file has to lie beside the day. The directories are
    // made first because neither the copy nor the stream in Expand creates them.
    SpecialLayoutTest() {
        fs::create_directories(d.path() / "days");
        fs::create_directories(d.path() / "boxes");
        fs::copy(fs::path(TIFFIN_SOURCE_ASSETS) / "boxes" / "bento_4x3.json", d.path() / "boxes" / "bento_4x3.json");
    }
    std::optional<json> Expand(const json& level, AssetErrors& errors) {
        // The level is the day's only one, so its errors sit under /miniLevels/0. The file is
        // closed before it is loaded, and a further call in the same test overwrites it.
        const json day = {{"name", "DayX"}, {"coinsReward", 5}, {"miniLevels", json::array({level})}};
        { std::ofstream(d.path() / "days" / "day_x.json") << day.dump(); }
        return LoadSceneDocument(d.path(), "days/day_x.json", ContentCatalogue(TIFFIN_SOURCE_ASSETS), errors);
    }
    // Looks through the direct entries of the list, not their children, and returns the first
    // match or null. The pointer leads into the list, so the document must outlive it.
    static const json* Named(const json& list, const std::string& name) {
        for (const json& o : list)
            if (o.value("name", "") == name) return &o;
        return nullptr;
    }
    TempDir d;
};

TEST_F(SpecialLayoutTest, ASoundLevelBuildsItsLayersItsItemsAndTheHand) {
    AssetErrors errors;
    const auto scene = Expand(SoundLevel(), errors);
    ASSERT_TRUE(scene) << errors.Joined();
    const json& objects = (*scene)["objects"];
    const json* box = Named(objects, "Box1");
    ASSERT_TRUE(box);
    EXPECT_FALSE(Named((*box)["children"], "Placements")) << "no food slots in a special box";
    const json* layers = Named((*box)["children"], "Layers");
    ASSERT_TRUE(layers);
    const json& driver = (*layers)["components"][0];
    EXPECT_EQ(driver["type"], "InsideBoxPlacementColliders");
    // One entry for each layer written in the level. A collider's path ends in the item and its
    // position among the layer's outlines, hence Sandwich0 and SeaWeed1.
    ASSERT_EQ(driver["fields"]["itemLayers"].size(), 2u);
    EXPECT_EQ(driver["fields"]["itemLayers"][0]["PlacementColliders"],
              json::parse(R"(["Box1/Layers/Layer1/Sandwich0", "Box1/Layers/Layer1/SeaWeed1"])"));
    const json* setting = Named(objects, "SpecialItems1");
    ASSERT_TRUE(setting);
    // One child for each of the level's three items.
    EXPECT_EQ((*setting)["children"].size(), 3u);
    EXPECT_TRUE(Named(objects, "SpecialHand"));
    const json* manager = Named(objects, "LevelManager");
    // The day's only level stands at index 1 of the manager's list, the same number as in Box1 and
    // SpecialItems1.
    EXPECT_EQ((*manager)["components"][0]["fields"]["miniLevels"][1]["levelType"], "SpecialLevel");
}

TEST_F(SpecialLayoutTest, ALevelThatCouldNeverBeFinishedIsRefusedWithItsPointer) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and change the
        // level in place.
        void (*edit)(json&);
        std::string pointer, says;
    };
    // Erasing item 0 removes FoodPick, the only item for the outline in the second layer, so the
    // error names layers/1/outlines/0. Cherry fails because the first layer has code 1 and that
    // kind belongs to layer 2.
    const Case cases[] = {
        {"no layer", [](json& l) { l["layers"] = json::array(); }, "/miniLevels/0/layers", "at least one layer"},
        {"no layers key", [](json& l) { l.erase("layers"); }, "/miniLevels/0/layers", "at least one layer"},
        {"an outline without an item", [](json& l) { l["items"].erase(0); }, "/miniLevels/0/layers/1/outlines/0",
         "no special item of layer 4"},
        {"a kind in another layer", [](json& l) { l["layers"][0]["outlines"][1]["item"] = "Cherry"; },
         "/miniLevels/0/layers/0/outlines/1/item", "Cherry belongs to layer 2, not 1"},
        {"an unknown kind", [](json& l) { l["items"][1] = "Pear"; }, "/miniLevels/0/items/1", "special item kind"},
        {"outside the box",
         [](json& l) {
             l["layers"][0]["outlines"][0]["at"] = {5, 1};
         },
         "/miniLevels/0/layers/0/outlines/0/at", "inside the box"},
        {"a stray key", [](json& l) { l["sets"] = json::array(); }, "/miniLevels/0/sets", "unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case keeps one edit from carrying over into the next.
        json level = SoundLevel();
        c.edit(level);
        AssetErrors errors;
        EXPECT_FALSE(Expand(level, errors));
        const std::string all = errors.Joined();
        // The colon after the pointer makes the match exact: an error at /miniLevels/0/layers/1
        // does not pass for one at /miniLevels/0/layers.
        EXPECT_NE(all.find("days/day_x.json: " + c.pointer + ": "), std::string::npos) << all;
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
    }
}

}  // namespace
