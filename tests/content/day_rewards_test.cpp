// The rewards, progress bar and hints a day file turns into: broken rewards are reported with the
// day file and the pointer, a popup's reward without the component of its kind stops the scene,
// and the shipped days carry what the popups and hints need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/controller_loader.h"
#include "content/day_builder.h"
#include "content/scene_builder.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "support/shipped_names.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives each test a private copy of the assets in which only day 1 is rewritten, so that a broken
// day is read through the same loader as a shipped one. gtest makes a new fixture for every test,
// so a copy is never shared between tests.
class DayRewardsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the names are in place for every expansion
    // and build below.
    static void SetUpTestSuite() { UseShippedProjectNames(); }
    static json ShippedDay(int n) {
        // The number is padded to two digits: 1 gives days/day_01.json and 10 gives
        // days/day_10.json. A file that cannot be opened makes the parse throw, which fails the
        // test.
        char name[32];
        std::snprintf(name, sizeof name, "days/day_%02d.json", n);
        std::ifstream in(fs::path(TIFFIN_SOURCE_ASSETS) / name);
        return json::parse(in);
    }
    // Expands `day` written as days/day_01.json of a copy of the assets.
    AssetErrors Expand(const json& day, std::optional<json>* scene = nullptr) {
        // The copy is made on the first call and kept for later ones. A test that loops over many
        // broken days pays for it once, and since the day file is written anew each time, nothing
        // of the previous case is left in it.
        if (!copied) {
            fs::copy(TIFFIN_SOURCE_ASSETS, dir.path() / "assets", fs::copy_options::recursive);
            copied = true;
        }
        const fs::path assets = dir.path() / "assets";
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream would still be open, perhaps with text unwritten, when the loader reads the
        // file below.
        std::ofstream(assets / "days" / "day_01.json") << day.dump();
        AssetErrors errors;
        // The catalogue is read from the source assets and the day from the copy.
        auto doc = LoadSceneDocument(assets, "days/day_01.json", ContentCatalogue(TIFFIN_SOURCE_ASSETS), errors);
        // Passes on an empty optional too, so a caller can check that a broken day gave no
        // document.
        if (scene) *scene = std::move(doc);
        return errors;
    }
    TempDir dir;
    bool copied = false;
};

TEST_F(DayRewardsTest, BrokenRewardsNameTheDayFileAndThePointer) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        std::string pointer;
        std::string message;  // part of it
    };
    // The rows lean on what day 1 holds: four boxes, so unlockAt 5 is the first number past the
    // end, and a first reward that is food, so removing its food or giving it a box look is wrong.
    const Case cases[] = {
        {"unlock below the first progress", [](json& d) { d["rewards"][0]["showFrom"] = 3, d["rewards"][0]["unlockAt"] = 2; },
         "/rewards/0/unlockAt", "must not be below showFrom"},
        {"unlock after the day's last box", [](json& d) { d["rewards"][0]["unlockAt"] = 5; }, "/rewards/0/unlockAt", "the day has 4 boxes"},
        {"rewards that are no list", [](json& d) { d["rewards"] = 5; }, "/rewards", "must be an array"},
        {"unknown kind", [](json& d) { d["rewards"][0]["kind"] = "Hat"; }, "/rewards/0/kind", "must be \"FoodItem\""},
        {"food reward without its food", [](json& d) { d["rewards"][0].erase("food"); }, "/rewards/0/food", "missing"},
        {"food that is no food", [](json& d) { d["rewards"][0]["food"] = "Pear"; }, "/rewards/0/food", "unknown food \"Pear\""},
        {"the look of another kind", [](json& d) { d["rewards"][0]["box"] = json::object(); }, "/rewards/0/box",
         "belongs to a LunchBox reward"},
        {"a box colour that is none",
         [](json& d) {
             // The whole reward is replaced, with a name, a kind and an unlockAt within the four
             // boxes, so that the colour word is what is wrong with it.
             d["rewards"][0] = {{"name", "B"}, {"kind", "LunchBox"}, {"box", {{"colour", "blue"}}}, {"unlockAt", 2}};
         },
         "/rewards/0/box/colour", "must be a colour"},
        {"a hat nobody wears",
         [](json& d) {
             d["rewards"][0] = {{"name", "C"}, {"kind", "SpecialCharacter"}, {"character", {{"hat", "crown"}}}, {"unlockAt", 2}};
         },
         "/rewards/0/character/hat", "must be \"chef\""},
        {"a start without a bar", [](json& d) { d["rewards"][0]["progressBar"] = false; }, "/rewards/0/showFrom", "shows only at unlockAt"},
        {"a mini-level number of nought", [](json& d) { d["rewards"][0]["showFrom"] = 0; }, "/rewards/0/showFrom",
         "must be a mini-level number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed again for each case, so that one row's damage does not carry over into the next.
        json day = ShippedDay(1);
        c.breakIt(day);
        const AssetErrors errors = Expand(day);
        bool found = false;
        // One error must match in file, pointer and message together; a right pointer with another
        // message does not count. Further errors are allowed, since one broken value may upset
        // others.
        for (const AssetError& e : errors.list())
            found |= e.file == "days/day_01.json" && e.pointer == c.pointer && e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << errors.Joined();
    }
}

// The day is read in one pass: a broken set, a broken box layout name and a broken reward are all
// reported by one read, and nothing is built.
TEST_F(DayRewardsTest, OneReadReportsTheProblemsOfEveryPartOfTheDay) {
    json day = ShippedDay(1);
    // Three unrelated parts are broken at once: a count of nought, a layout name that does not
    // exist, and an unlock at 9 in a day of four boxes. A reader that stopped at its first problem
    // would miss at least two.
    day["miniLevels"][0]["sets"][0]["count"] = 0;
    day["miniLevels"][1]["box"] = "bento_9";
    day["rewards"][0]["unlockAt"] = 9;
    std::optional<json> scene;
    const AssetErrors errors = Expand(day, &scene);
    EXPECT_FALSE(scene.has_value());
    std::set<std::string> pointers;
    // Errors against other files are left out, so the pointers looked up below are known to belong
    // to the day.
    for (const AssetError& e : errors.list())
        if (e.file == "days/day_01.json") pointers.insert(e.pointer);
    for (const char* p : {"/miniLevels/0/sets/0/count", "/miniLevels/1/box", "/rewards/0/unlockAt"})
        EXPECT_TRUE(pointers.count(p)) << p << " in:\n" << errors.Joined();
}

// A reward's look takes every form of the colour grammar, as every other file does.
TEST_F(DayRewardsTest, ALookTakesEveryFormOfAColour) {
    json day = ShippedDay(1);
    // One reward uses all three forms: a list of four numbers, eight hex digits with alpha, where
    // 80 is 128 of 255, and six hex digits without it.
    day["rewards"][0] = {{"name", "Sunny box"},
                         {"kind", "LunchBox"},
                         {"box", {{"colour", json::array({0.2, 0.6, 0.9, 1})}, {"lidColour", "#4DB6D080"}, {"insideColour", "#FFF6EC"}}},
                         {"unlockAt", 2}};
    std::optional<json> scene;
    const AssetErrors errors = Expand(day, &scene);
    EXPECT_TRUE(errors.empty()) << errors.Joined();
    EXPECT_TRUE(scene.has_value());
}

TEST_F(DayRewardsTest, APopupRewardWithoutTheComponentOfItsKindStopsTheScene) {
    std::optional<json> scene;
    // The untouched day must expand cleanly first, so that the error caught later can come only
    // from the edit. The same call fills the document that is edited.
    ASSERT_TRUE(Expand(ShippedDay(1), &scene).empty());
    json& objects = (*scene)["objects"];
    size_t popups = 0;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["name"] == "RewardPopups") popups = i;
    json& poper = objects[popups]["components"].back();
    ASSERT_EQ(poper["type"], "UnlockablePoper");
    poper["fields"]["itemPops"][0]["ItemType"] = "LunchBox";  // the item carries a food reward

    // Declared before the scene, so it is destroyed after it and is still there for the clean-up
    // at the end.
    Engine engine;
    Scene trial("Day01", 1);
    const BuildContext ctx{ComponentRegistry::Game(), nullptr};
    try {
        AssetErrors errors;
        // Reading must succeed even with the changed kind, as LunchBox is a known one. Only the
        // build, where the reward's object exists with its components, can tell that they do not
        // match.
        const auto nodes = ReadSceneNodes(*scene, "days/day_01.json", &ctx, errors);
        ASSERT_TRUE(nodes) << errors.Joined();
        BuildScene(*nodes, ctx, trial);
        FAIL() << "a reward without its component must not build";
    } catch (const AssetLoadError& e) {
        ASSERT_EQ(e.errors().list().size(), 1u) << e.what();
        const AssetError& err = e.errors().list()[0];
        EXPECT_EQ(err.pointer, "/objects/" + std::to_string(popups) + "/components/" +
                                   std::to_string(objects[popups]["components"].size() - 1) + "/fields/itemPops/0/Item");
        // The message names the component looked for as well as the kind, so whoever edits the day
        // knows what to add.
        EXPECT_NE(err.message.find("has no UnlockableLunchBox for a LunchBox reward"), std::string::npos) << err.message;
    }
    // The build stopped part way, so whatever objects it had already put in the scene are
    // destroyed here.
    for (const auto& root : trial.roots()) engine.DestroyImmediate(*root);
}

TEST_F(DayRewardsTest, TheTenDaysCarryEveryKindOfRewardAndHint) {
    std::set<std::string> kinds;
    int withoutBar = 0, boxRewards = 0;
    for (int n = 1; n <= 10; ++n) {
        const json day = ShippedDay(n);
        ASSERT_FALSE(day["rewards"].empty()) << "day " << n;
        for (const json& r : day["rewards"]) {
            kinds.insert(r["kind"].get<std::string>());
            // A reward that leaves progressBar out counts as having a bar; only an explicit false
            // is counted here.
            withoutBar += r.value("progressBar", true) ? 0 : 1;
            boxRewards += r["kind"] == "LunchBox" ? 1 : 0;
        }
    }
    // Comparing whole sets fails both when a kind is used by no day and when a new kind turns up
    // that this test does not know.
    EXPECT_EQ(kinds, (std::set<std::string>{"FoodItem", "LunchBox", "SpecialCharacter"}));
    EXPECT_GT(withoutBar, 0) << "some days show an unlock popup without a bar";
    EXPECT_GT(boxRewards, 0);

    // The hints' states are the ones the tutorial plays, and a won box can open.
    AssetErrors errors;
    const auto hints = LoadController(TIFFIN_SOURCE_ASSETS, "tutorial_food_hints", errors);
    ASSERT_TRUE(hints) << errors.Joined();
    // States are looked up by their exact text, including the space after the underscore in the
    // first name, so these must be spelled as the controller file spells them.
    for (const char* state : {"TutorialRgLvl_ FIS 1", "TutorialRgLvl_FIS 2", "TutorialRgLvl_FIS 3", "TutorialRgLvl_FIS 4"})
        EXPECT_NE(hints->FindState(state), nullptr) << state;
    const auto box = LoadController(TIFFIN_SOURCE_ASSETS, "reward_lunch_box", errors);
    ASSERT_TRUE(box) << errors.Joined();
    EXPECT_NE(box->FindParameter("OPEN"), nullptr);
}

}  // namespace
