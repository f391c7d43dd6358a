// A value of the wrong type anywhere in a day file, a box layout or a controller is an asset error
// naming the file and the JSON pointer of the value, never an exception.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/controller_loader.h"
#include "content/day_builder.h"
#include "content/food_catalogue.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

// A sound day of one mini-level in a sound box; each case below breaks one value of one of them.
const json kDay = json::parse(R"({
  "name": "Day01", "coinsReward": 20,
  "miniLevels": [ { "type": "RegularLevel", "box": "small",
                    "sets": [ { "food": "Sushi1", "count": 2 }, { "food": "Apple", "count": 1 } ] } ]
})");
// The sound day names its box "small", and this document is written to boxes/small.json, so
// loading the day also reads this layout. That is how a broken value here surfaces although no
// test loads a box by itself.
const json kBox = json::parse(R"({
  "size": [3, 2], "wallHeight": 1.2, "colour": "#F7A8B8",
  "dividers": [ { "x": 2 } ],
  "slots": [ { "type": "one_one", "at": [0, 0] }, { "type": "one_one", "at": [1, 0] }, { "type": "one_one", "at": [0, 1] } ],
  "perfection": [ { "at": [0, 0], "size": [3, 2] } ]
})");
// The patches address array entries by position, so the order here matters: /parameters/1 is
// "Index", the int parameter that the condition of transition 0 compares, while /parameters/0 is
// the trigger. Reordering the parameters would make the patch of /parameters/1/default hit the
// wrong one.
const json kController = json::parse(R"({
  "parameters": [ { "name": "OPEN", "type": "trigger" }, { "name": "Index", "type": "int", "default": 0 } ],
  "defaultState": "Closed",
  "states": [ { "name": "Closed", "clip": "Swing" } ],
  "clips": [ { "name": "Swing", "duration": 0.6, "loop": false,
               "tracks": [ { "path": "Lid", "property": "rotation", "keys": [ { "time": 0, "value": [0, 0, 0] } ] } ],
               "events": [ { "time": 0, "operation": "Start" } ] } ],
  "transitions": [ { "from": "Closed", "to": "Closed", "exitTime": 1, "conditions": [ { "parameter": "Index", "equals": 1 } ] } ]
})");

// Each path has two uses: it is where the document is written below the assets directory, and it
// is the exact text an error must carry as its file.
constexpr const char* kDayFile = "days/day_01.json";
constexpr const char* kBoxFile = "boxes/small.json";
// The base name has to stay in step with the "lid" that Load passes to LoadController.
constexpr const char* kControllerFile = "controllers/lid.json";

// One row of the table: a change that breaks one sound document, and the error that must follow.
// The place patched and the place reported can differ. Replacing /perfection/0/at by ["a",0] has
// to be reported one level deeper, at /perfection/0/at/0, because only that element is wrong.
struct WrongType {
    const char* file;  // which of the three the patch applies to; errors name it
    const char* patch;  // JSON Patch
    // JSON pointer the error must carry, compared in full.
    const char* pointer;
    // A part of the message that is enough to recognise it; the text around it may change without
    // breaking the test.
    const char* fragment;
};

// An output stream does not create missing directories, so they are made first. The stream is a
// temporary that closes at the end of its statement, so the whole text is on disk before a loader
// opens the file. An existing file is replaced.
void Write(const std::filesystem::path& path, const json& doc) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << doc.dump();
}

// One single error has to match on all three counts; a right pointer in one error and a right
// message in another do not add up. Further errors in the list are allowed.
bool HasError(const AssetErrors& errors, const std::string& file, const std::string& pointer, const std::string& fragment) {
    for (const AssetError& e : errors.list())
        if (e.file == file && e.pointer == pointer && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

// Loads what `file` is part of: the day (with its box) or the controller.
bool Load(const std::filesystem::path& assets, const std::string& file, AssetErrors& errors) {
    // The controller is asked for by bare name, not by path. The comparison is by text, since
    // `file` is a std::string.
    if (file == kControllerFile) return LoadController(assets, "lid", errors) != nullptr;
    // Loaded once, on the first call that needs it, and shared by the later cases. It comes from
    // the source assets and not from the temporary directory, so the tests do not have to write a
    // catalogue of foods next to their three files.
    static const FoodCatalogue catalogue = LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS);
    // A box file has no branch of its own: it too ends up here, and its errors are collected while
    // the day that uses it is loaded.
    return LoadSceneDocument(assets, kDayFile, catalogue, errors).has_value();
}

// The unbroken documents are loaded first, so that a later failure can be put down to the patch.
// Then each row is applied to fresh copies, one at a time.
TEST(WrongTypes, EachIsAnErrorAtItsPointer) {
    // A "replace" needs its path to exist in the sound document, otherwise the patch itself throws
    // before a loader runs. The one "add" row puts in "Count" beside the valid "count", which
    // shows that a key differing only in case is unknown.
    const std::vector<WrongType> cases = {
        {kDayFile, R"([{"op":"replace","path":"/name","value":5}])", "/name", "must be a string"},
        {kDayFile, R"([{"op":"replace","path":"/coinsReward","value":"lots"}])", "/coinsReward", "whole number of coins"},
        {kDayFile, R"([{"op":"replace","path":"/coinsReward","value":20.5}])", "/coinsReward", "whole number of coins"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels","value":{"type":"RegularLevel"}}])", "/miniLevels", "non-empty array"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0","value":"RegularLevel"}])", "/miniLevels/0", "must be an object"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/type","value":1}])", "/miniLevels/0/type", "must be a string"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/box","value":["small"]}])", "/miniLevels/0/box", "name of a box layout"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/sets","value":{"food":"Apple"}}])", "/miniLevels/0/sets", "non-empty array"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/sets/1/food","value":3}])", "/miniLevels/0/sets/1/food",
         "must be the name of a food"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/sets/1/count","value":"1"}])", "/miniLevels/0/sets/1/count", "whole number"},
        {kDayFile, R"([{"op":"replace","path":"/miniLevels/0/sets/1/count","value":1.5}])", "/miniLevels/0/sets/1/count", "whole number"},
        {kDayFile, R"([{"op":"add","path":"/miniLevels/0/sets/1/Count","value":1}])", "/miniLevels/0/sets/1/Count", "unknown key"},
        {kBoxFile, R"([{"op":"replace","path":"/perfection/0/at","value":["a",0]}])", "/perfection/0/at/0", "must be a number"},
        {kBoxFile, R"([{"op":"replace","path":"/perfection/0/size","value":3}])", "/perfection/0/size", "array of 2 numbers"},
        {kBoxFile, R"([{"op":"replace","path":"/perfection","value":{"at":[0,0]}}])", "/perfection", "must be an array"},
        {kBoxFile, R"([{"op":"replace","path":"/size/1","value":"2"}])", "/size/1", "in cells"},
        {kBoxFile, R"([{"op":"replace","path":"/wallHeight","value":"tall"}])", "/wallHeight", "number of cells"},
        {kBoxFile, R"([{"op":"replace","path":"/colour","value":16777215}])", "/colour", "must be a colour"},
        {kBoxFile, R"([{"op":"replace","path":"/dividers/0/x","value":"2"}])", "/dividers/0/x", "must be a number"},
        {kBoxFile, R"([{"op":"replace","path":"/slots/1/at/0","value":1.5}])", "/slots/1/at/0", "whole number"},
        {kBoxFile, R"([{"op":"replace","path":"/slots/1/type","value":2}])", "/slots/1/type", "name of a footprint"},
        {kBoxFile, R"([{"op":"replace","path":"/slots/1","value":[1,0]}])", "/slots/1", "must be { \"type\""},
        {kControllerFile, R"([{"op":"replace","path":"/defaultState","value":0}])", "/defaultState", "name of a state"},
        {kControllerFile, R"([{"op":"replace","path":"/parameters/1/default","value":"0"}])", "/parameters/1/default", "whole number"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/duration","value":"0.6"}])", "/clips/0/duration", "number of seconds"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/loop","value":0}])", "/clips/0/loop", "true or false"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/tracks/0/path","value":7}])", "/clips/0/tracks/0/path", "path of an object"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/tracks/0/keys/0/time","value":[0]}])", "/clips/0/tracks/0/keys/0/time",
         "number of seconds"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/tracks/0/keys/0/value/1","value":"0"}])", "/clips/0/tracks/0/keys/0/value/1",
         "3 Euler angles"},
        {kControllerFile, R"([{"op":"replace","path":"/clips/0/events/0/operation","value":{}}])", "/clips/0/events/0/operation",
         "name of an operation"},
        {kControllerFile, R"([{"op":"replace","path":"/transitions/0/exitTime","value":true}])", "/transitions/0/exitTime",
         "normalized time"},
        {kControllerFile, R"([{"op":"replace","path":"/transitions/0/conditions/0/equals","value":"1"}])",
         "/transitions/0/conditions/0/equals", "whole number"},
        {kControllerFile, R"([{"op":"replace","path":"/transitions/0/conditions","value":{"parameter":"Index"}}])",
         "/transitions/0/conditions", "must be an array"},
    };
    TempDir assets;
    // All three files are written for every case, not just the broken one, so the damage of the
    // case before is undone. For example, the first controller row also puts back the box that the
    // last box row broke. patch() returns a changed copy and leaves the constants as they are.
    const auto writeAll = [&](const std::string& broken, const json& patch) {
        Write(assets.path() / kDayFile, broken == kDayFile ? kDay.patch(patch) : kDay);
        Write(assets.path() / kBoxFile, broken == kBoxFile ? kBox.patch(patch) : kBox);
        Write(assets.path() / kControllerFile, broken == kControllerFile ? kController.patch(patch) : kController);
    };
    // An empty patch changes nothing, so this writes three sound files.
    writeAll("", json::array());
    // Two loads cover three files, because the day brings its box along. ASSERT stops here on
    // failure, since the cases mean nothing without a sound start.
    for (const char* file : {kDayFile, kControllerFile}) {
        AssetErrors errors;
        ASSERT_TRUE(Load(assets.path(), file, errors)) << errors.Joined();
    }
    for (const WrongType& c : cases) {
        // The cases share the same expectations below, so this is what tells in a failure message
        // which row it was.
        SCOPED_TRACE(std::string(c.file) + " " + c.patch);
        writeAll(c.file, json::parse(c.patch));
        // A new list for each case; an error left over from an earlier row could otherwise satisfy
        // HasError.
        AssetErrors errors;
        // EXPECT lets the loop go on, so one run reports every row that fails.
        EXPECT_FALSE(Load(assets.path(), c.file, errors));
        EXPECT_TRUE(HasError(errors, c.file, c.pointer, c.fragment)) << errors.Joined();
    }
}

}  // namespace
