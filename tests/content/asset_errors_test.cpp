// Broken scene, prefab and project files: each problem is reported with its file, the JSON
// pointer of the broken value and what is wrong with it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/json_file.h"
#include "content/project_settings.h"
#include "content/scene_builder.h"
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "support/shipped_names.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

enum class Flavour : int32_t { none = 0, Sweet = 1, Sour = 2 };
// Gives the enumerators the names by which files refer to them. A text that is not in this list,
// such as "Salty", is reported as an unknown value.
TIFFIN_ENUM_NAMES(Flavour, none, Sweet, Sour)

struct Row {
    int count = 0;
    std::string label;
    // A record lists its fields the way a component does. Errors inside one are placed under the
    // list and the index of the record, as in rows/0/count.
    void VisitFields(FieldVisitor& v) {
        v.Field("count", count);
        v.Field("label", label);
    }
};

// One field of every kind the files use.
class Packer : public Component {
    TIFFIN_COMPONENT(Packer)
    int boxes = 0;
    float speed = 0.0f;
    bool open = false;
    std::string title;
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Flavour flavour = Flavour::none;
    std::vector<int> ids;
    PrefabRef food;
    Ref<GameObject> lid;
    Ref<Packer> partner;
    std::vector<Row> rows;

    void VisitFields(FieldVisitor& v) override {
        // The error texts quote these limits, so a change here also needs a change in the table.
        // The range applies to the number as written in the file: 4294967296 is 2 to the power of
        // 32 and would turn into 0 if it were first cut down to 32 bits, which would then pass as
        // a valid count of boxes.
        v.Field("boxes", boxes, Range{0, 12});
        v.Field("speed", speed, Range{0, 100});
        v.Field("open", open);
        v.Field("title", title);
        v.Field("offset", offset);
        v.Field("tint", tint);
        // Kept as a quaternion but written in files as three Euler angles, so an array of four
        // numbers is an error and is not taken as a quaternion.
        v.Field("turn", turn);
        v.Field("flavour", flavour);
        // The range holds for the numbers in the list, not for its length. In {1, 100} the second
        // number is too high, and the error points at ids/1.
        v.Field("ids", ids, Range{1, 99});
        // Written as a prefab name, which is checked with the function that the build context
        // carries.
        v.Field("food", food);
        v.Field("lid", lid);
        // Written as an object path, like lid, but the object found there must also have a Packer
        // on it.
        v.Field("partner", partner);
        // The name given here stands in for a type name in messages: a key that Row doesn't list
        // is reported as an unknown field of rows.
        v.Records("rows", rows);
    }
};

// A second component type without fields. It sits on the lid, so that a reference to Box/Lid finds
// a real object which still lacks the Packer that partner asks for.
class Marker : public Component {
    TIFFIN_COMPONENT(Marker)
};

// Built on first use and then shared by all tests, which can't affect each other through it
// because it is const. Only the two types registered here are known, so any other type name in a
// document is an error.
const ComponentRegistry& Registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry reg;
        reg.Register<Packer>();
        reg.Register<Marker>();
        return reg;
    }();
    return r;
}

// Answers the question whether a prefab exists from a single name instead of from files on disk. A
// reference to food/apple is therefore valid, while food/pear names no prefab.
BuildContext Context() {
    return {Registry(), [](const std::string& name) { return name == "food/apple"; }};
}

// Tags and layers come from the project settings; the checks below name the shipped ones.
class AssetErrorsTest : public ::testing::Test {
protected:
    // gtest calls this once for each test suite, so the parameterised suites derived from this
    // class load the names as well.
    static void SetUpTestSuite() { UseShippedProjectNames(); }
};

// Holds one valid value for each field of Packer. The table cases break these values one at a
// time, so a new field in Packer should get a value here too.
json PackerFields() {
    // nlohmann reads a braced list as an object when all its elements are pairs that start with a
    // string, and as an array otherwise. So {0, 1, 0} becomes an array, and the additional pair of
    // braces around the row makes an array with one record in it. Dropping a pair of braces
    // changes the kind of value without a compile error.
    return {{"boxes", 3},
            {"speed", 1.5},
            {"open", true},
            {"title", "Lunch"},
            {"offset", {0, 1, 0}},
            {"tint", "#FFCC00"},
            {"turn", {0, 90, 0}},
            {"flavour", "Sweet"},
            {"ids", {1, 2}},
            {"food", "food/apple"},
            {"lid", "Box/Lid"},
            {"partner", "Box"},
            {"rows", {{{"count", 1}, {"label", "a"}}}}};
}

// Box, at index 0, carries the Packer whose fields are broken and a child to refer to. Shelf, at
// index 1, is a bare object for cases about names, keys and children. References start at a root
// of the scene, so lid is Box/Lid and partner points back to Box itself. The tag and the layer
// must exist in the shipped project settings.
json SoundScene() {
    return {{"name", "Day01"},
            {"objects",
             {{{"name", "Box"},
               {"tag", "FoodItemSet"},
               {"layer", "LunchBox"},
               {"position", {0, 0, 1}},
               {"components", {{{"type", "Packer"}, {"enabled", true}, {"fields", PackerFields()}}}},
               {"children", {{{"name", "Lid"}, {"components", {{{"type", "Marker"}}}}}}}},
              {{"name", "Shelf"}}}}};
}

// References in a prefab are relative to its root: "Stem" is a direct child and "." is the root
// itself, which carries the Packer. Only two fields are given here, so this document also shows
// that fields may be left out.
json SoundPrefab() {
    return {{"name", "Apple"},
            {"layer", "FoodItem"},
            {"components", {{{"type", "Packer"}, {"fields", {{"lid", "Stem"}, {"partner", "."}}}}}},
            {"children", {{{"name", "Stem"}}}}};
}

struct BrokenDoc {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores.
    const char* name;
    // Changes the sound document in place. It gets a fresh copy in each test, so cases can't
    // influence one another.
    std::function<void(json&)> breakIt;
    // The JSON pointer where the error is expected, with "" for the whole document. Within a key,
    // "~" is written as "~0" and "/" as "~1", so the key a/b~c shows up as a~1b~0c.
    std::string pointer;
    std::string message;  // part of the expected message
};

// File and pointer must match exactly, the message only in part, so the wording around that part
// may change. Further errors in the list are ignored, which lets a case pass when its one change
// leads to more than one report.
bool Has(const AssetErrors& errors, const std::string& file, const std::string& pointer, const std::string& part) {
    for (const AssetError& e : errors.list())
        if (e.file == file && e.pointer == pointer && e.message.find(part) != std::string::npos) return true;
    return false;
}

// Returns a reference into the scene, so assigning to the result, or to a key of it, edits the
// document itself.
json& Fields(json& scene) { return scene["objects"][0]["components"][0]["fields"]; }
// Names the same place as Fields() does, so the two must be changed together. It stands above the
// tables that use it because globals in one file are initialised in order.
const std::string kFieldsPtr = "/objects/0/components/0/fields";

}  // namespace

// The tables rely on this test. Has finds the expected error among all that were reported, so an
// error already present in a sound document could make a case pass without its change being
// noticed.
TEST_F(AssetErrorsTest, SoundDocumentsHaveNoErrors) {
    AssetErrors errors;
    ValidateScene(SoundScene(), "scenes/day_01.json", Context(), errors);
    ValidatePrefab(SoundPrefab(), "prefabs/food/apple.json", Context(), errors);
    EXPECT_TRUE(errors.empty()) << errors.Joined();
}

// Component fields read colours with the grammar of every other file.
TEST_F(AssetErrorsTest, ColourFieldsTakeEveryFormOfTheColourGrammar) {
    // The forms are six hex digits, eight with the alpha last, and an array of numbers from 0 to
    // 1. CC is 204 of 255, which is 0.8, and 80 is 128 of 255, about 0.5, so the second and third
    // forms describe nearly the same colour.
    for (const json& tint : {json("#FFCC00"), json("#FFCC0080"), json::array({1, 0.8, 0, 0.5})}) {
        json doc = SoundScene();
        Fields(doc)["tint"] = tint;
        AssetErrors errors;
        ValidateScene(doc, "scenes/day_01.json", Context(), errors);
        EXPECT_TRUE(errors.empty()) << tint.dump() << ": " << errors.Joined();
    }
}

class SceneErrors : public AssetErrorsTest, public ::testing::WithParamInterface<BrokenDoc> {};

// Breaks one thing in a new sound scene and then validates the whole document. On a failure the
// full list of errors is printed, which shows whether the problem was missed or only reported at
// another place.
TEST_P(SceneErrors, NamePointerAndProblem) {
    const BrokenDoc& c = GetParam();
    json doc = SoundScene();
    c.breakIt(doc);
    AssetErrors errors;
    ValidateScene(doc, "scenes/day_01.json", Context(), errors);
    EXPECT_TRUE(Has(errors, "scenes/day_01.json", c.pointer, c.message)) << "got:\n" << errors.Joined();
}

// The function at the end of the table names the tests after their rows, as in
// Table/SceneErrors.NamePointerAndProblem/UnknownTag. A row that removes a value expects the
// pointer to where that value should have been, for example /objects/1/name after the name was
// erased.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::
        testing::
            Values(
                BrokenDoc{"NotAnObject", [](json& d) { d = json::array(); }, "", "a scene must be an object"},
                BrokenDoc{"UnknownSceneKey", [](json& d) { d["nmae"] = "x"; }, "/nmae", "unknown key of a scene"},
                BrokenDoc{"NameNotAString", [](json& d) { d["name"] = 1; }, "/name", "missing or not a string"},
                BrokenDoc{"ObjectsMissing", [](json& d) { d.erase("objects"); }, "/objects", "missing or not an array"},
                BrokenDoc{"ObjectNotAnObject", [](json& d) { d["objects"][1] = "Shelf"; }, "/objects/1", "must be an object"},
                BrokenDoc{"ObjectWithoutName", [](json& d) { d["objects"][1].erase("name"); }, "/objects/1/name", "missing"},
                BrokenDoc{"NameWithSlash", [](json& d) { d["objects"][1]["name"] = "Shelf/Top"; }, "/objects/1/name", "without '/'"},
                BrokenDoc{"UnknownObjectKey", [](json& d) { d["objects"][1]["colour"] = "red"; }, "/objects/1/colour",
                          "unknown key of an object"},
                BrokenDoc{"TwoRootsOneName", [](json& d) { d["objects"][1]["name"] = "Box"; }, "/objects/1/name",
                          "two roots share this name"},
                BrokenDoc{"TwoChildrenOneName",
                          [](json& d) {
                              // The new child lands at index 1 and is the one reported, because
                              // the first Lid already has the name.
                              d["objects"][0]["children"].push_back({{"name", "Lid"}});
                          },
                          "/objects/0/children/1/name", "two children share this name"},
                BrokenDoc{"ChildrenNotAnArray", [](json& d) { d["objects"][1]["children"] = json::object(); }, "/objects/1/children",
                          "must be an array of objects"},
                BrokenDoc{"BrokenGrandchild",
                          [](json& d) {
                              // The lid has no children in the sound scene, so this adds the key
                              // with an array of one object. The fault lies two levels below the
                              // root, which checks that the pointer gains a part for each level.
                              d["objects"][0]["children"][0]["children"] = {{{"active", "yes"}, {"name", "Hinge"}}};
                          },
                          "/objects/0/children/0/children/0/active", "must be true or false"},
                BrokenDoc{"UnknownTag", [](json& d) { d["objects"][0]["tag"] = "Lunch"; }, "/objects/0/tag", "must be a tag"},
                BrokenDoc{"UnknownLayer", [](json& d) { d["objects"][0]["layer"] = "Lunchbox"; }, "/objects/0/layer",
                          "must be a layer name"},
                BrokenDoc{"PositionTooShort",
                          [](json& d) {
                              d["objects"][0]["position"] = {0, 1};
                          },
                          "/objects/0/position", "3 numbers"},
                BrokenDoc{"ComponentsNotAnArray", [](json& d) { d["objects"][1]["components"] = "Packer"; }, "/objects/1/components",
                          "must be an array"},
                BrokenDoc{"ComponentWithoutType", [](json& d) { d["objects"][0]["components"][0].erase("type"); },
                          "/objects/0/components/0", "must be an object with a \"type\""},
                BrokenDoc{"UnknownComponentType", [](json& d) { d["objects"][0]["components"][0]["type"] = "Packr"; },
                          "/objects/0/components/0/type", "unknown component type \"Packr\""},
                BrokenDoc{"UnknownComponentKey", [](json& d) { d["objects"][0]["components"][0]["field"] = json::object(); },
                          "/objects/0/components/0/field", "unknown key of a component"},
                BrokenDoc{"EnabledNotABool", [](json& d) { d["objects"][0]["components"][0]["enabled"] = 0; },
                          "/objects/0/components/0/enabled", "must be true or false"},
                BrokenDoc{"FieldsNotAnObject", [](json& d) { Fields(d) = json::array(); }, kFieldsPtr, "must be an object"},
                BrokenDoc{"UnknownField", [](json& d) { Fields(d)["speeed"] = 2; }, kFieldsPtr + "/speeed", "unknown field of Packer"},
                BrokenDoc{"IntFromString", [](json& d) { Fields(d)["boxes"] = "3"; }, kFieldsPtr + "/boxes", "must be a whole number"},
                BrokenDoc{"IntFromFraction", [](json& d) { Fields(d)["boxes"] = 2.5; }, kFieldsPtr + "/boxes", "must be a whole number"},
                BrokenDoc{"IntBelowItsRange", [](json& d) { Fields(d)["boxes"] = -1; }, kFieldsPtr + "/boxes",
                          "must be from 0 to 12 (is -1)"},
                BrokenDoc{
                    "IntBeyond32Bits",
                    [](json& d) { Fields(d)["boxes"] = 4294967296LL; }, kFieldsPtr + "/boxes", "must be from 0 to 12"},
                BrokenDoc{
                    "IntBeyond64BitsSigned", [](json& d) { Fields(d)["boxes"] = 18446744073709551615ULL; }, kFieldsPtr + "/boxes",
                    "must be from 0 to 12"},
                BrokenDoc{
                    "FloatAboveItsRange", [](json& d) { Fields(d)["speed"] = 100.5; }, kFieldsPtr + "/speed",
                    "must be from 0 to 100 (is 100.5)"},
                BrokenDoc{"FloatTooLarge", [](json& d) { Fields(d)["speed"] = 1e300; }, kFieldsPtr + "/speed", "must be from 0 to 100"},
                BrokenDoc{
                    "EnumOutsideItsValues", [](json& d) { Fields(d)["flavour"] = "Unknown"; }, kFieldsPtr + "/flavour",
                    "unknown value \"Unknown\""},
                BrokenDoc{
                    "KeyWithSlashIsEscaped", [](json& d) { Fields(d)["a/b~c"] = 1; }, kFieldsPtr + "/a~1b~0c", "unknown field of Packer"},
                BrokenDoc{
                    "NestedTooDeep",
                    [](json& d) {
                        // Starts at Shelf and hangs 60 levels below it, one inside the other. The
                        // error is expected at the root object that holds them, not at the level
                        // where the limit is passed.
                        json* at = &d["objects"][1];
                        for (int i = 0; i < 60; ++i) {
                            (*at)["children"] = json::array({{{"name", "Level" + std::to_string(i)}}});
                            // Moves on to the child just made. Later rounds only add below it, so
                            // the pointer stays valid while the chain grows.
                            at = &(*at)["children"][0];
                        }
                    },
                    "/objects/1", "nest deeper than"},
                BrokenDoc{"FloatFromString", [](json& d) { Fields(d)["speed"] = "fast"; }, kFieldsPtr + "/speed", "must be a number"},
                BrokenDoc{"BoolFromNumber", [](json& d) { Fields(d)["open"] = 1; }, kFieldsPtr + "/open", "must be true or false"},
                BrokenDoc{"StringFromNumber", [](json& d) { Fields(d)["title"] = 7; }, kFieldsPtr + "/title", "must be a string"},
                BrokenDoc{"Vec3TooLong", [](json& d) { Fields(d)["offset"] = {0, 1, 0, 1}; }, kFieldsPtr + "/offset", "3 numbers"},
                BrokenDoc{"ColourOutOfRange", [](json& d) { Fields(d)["tint"] = {1.2, 0, 0}; }, kFieldsPtr + "/tint", "must be a colour"},
                BrokenDoc{"ColourNotHex", [](json& d) { Fields(d)["tint"] = "#FFCCZZ"; }, kFieldsPtr + "/tint", "must be a colour"},
                BrokenDoc{"RotationAsQuaternion", [](json& d) { Fields(d)["turn"] = {0, 0, 0, 1}; }, kFieldsPtr + "/turn", "Euler angles"},
                BrokenDoc{"UnknownEnumName", [](json& d) { Fields(d)["flavour"] = "Salty"; }, kFieldsPtr + "/flavour",
                          "unknown value \"Salty\""},
                BrokenDoc{"EnumNotAName", [](json& d) { Fields(d)["flavour"] = true; }, kFieldsPtr + "/flavour", "must be a value name"},
                BrokenDoc{"IntListWithString", [](json& d) { Fields(d)["ids"] = {1, "2"}; }, kFieldsPtr + "/ids/1",
                          "must be a whole number"},
                BrokenDoc{"IntListOutOfItsRange", [](json& d) { Fields(d)["ids"] = {1, 100}; }, kFieldsPtr + "/ids/1",
                          "must be from 1 to 99"},
                BrokenDoc{"IntListNotAList", [](json& d) { Fields(d)["ids"] = 1; }, kFieldsPtr + "/ids",
                          "must be an array of whole numbers"},
                BrokenDoc{"UnknownPrefab", [](json& d) { Fields(d)["food"] = "food/pear"; }, kFieldsPtr + "/food",
                          "names no prefab: \"food/pear\""},
                BrokenDoc{"ObjectRefToNowhere", [](json& d) { Fields(d)["lid"] = "Box/Lidd"; }, kFieldsPtr + "/lid",
                          "names no object: \"Box/Lidd\""},
                BrokenDoc{"ObjectRefNotAPath", [](json& d) { Fields(d)["lid"] = 4; }, kFieldsPtr + "/lid", "must be the path of an object"},
                BrokenDoc{"ComponentRefToWrongType", [](json& d) { Fields(d)["partner"] = "Box/Lid"; }, kFieldsPtr + "/partner",
                          "has no component of the required type"},
                BrokenDoc{"RecordsNotAnArray", [](json& d) { Fields(d)["rows"] = json::object(); }, kFieldsPtr + "/rows",
                          "array of records"},
                BrokenDoc{"RecordNotAnObject", [](json& d) { Fields(d)["rows"].push_back(3); }, kFieldsPtr + "/rows/1",
                          "must be an object"},
                BrokenDoc{"RecordWithBadField", [](json& d) { Fields(d)["rows"][0]["count"] = "one"; }, kFieldsPtr + "/rows/0/count",
                          "must be a whole number"},
                BrokenDoc{"RecordWithUnknownField", [](json& d) { Fields(d)["rows"][0]["cnt"] = 1; }, kFieldsPtr + "/rows/0/cnt",
                          "unknown field of rows"}),
    [](const ::testing::TestParamInfo<BrokenDoc>& info) { return std::string(info.param.name); });

class PrefabErrors : public AssetErrorsTest, public ::testing::WithParamInterface<BrokenDoc> {};

// Works like the scene test, but the document is itself the root object. Pointers therefore begin
// at /components or /children, without an /objects part.
TEST_P(PrefabErrors, NamePointerAndProblem) {
    const BrokenDoc& c = GetParam();
    json doc = SoundPrefab();
    c.breakIt(doc);
    AssetErrors errors;
    ValidatePrefab(doc, "prefabs/food/apple.json", Context(), errors);
    EXPECT_TRUE(Has(errors, "prefabs/food/apple.json", c.pointer, c.message)) << "got:\n" << errors.Joined();
}

// A key named objects belongs to scenes, so it is unknown here. A root can't be called "." because
// that is the path by which references name the root itself.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefabErrors,
    ::testing::Values(BrokenDoc{"NotAnObject", [](json& d) { d = "Apple"; }, "", "must be an object"},
                      BrokenDoc{"RootWithoutName", [](json& d) { d.erase("name"); }, "/name", "missing"},
                      BrokenDoc{"RootNamedDot", [](json& d) { d["name"] = "."; }, "/name", "without '/'"},
                      BrokenDoc{"UnknownRootKey", [](json& d) { d["objects"] = json::array(); }, "/objects", "unknown key of an object"},
                      // Paths in a prefab start at its root: a scene-style path names nothing.
                      BrokenDoc{"RefFromSceneRoot", [](json& d) { d["components"][0]["fields"]["lid"] = "Apple/Stem"; },
                                "/components/0/fields/lid", "names no object: \"Apple/Stem\""},
                      BrokenDoc{"ComponentRefToBareChild", [](json& d) { d["components"][0]["fields"]["partner"] = "Stem"; },
                                "/components/0/fields/partner", "has no component of the required type"},
                      BrokenDoc{"BadChildScale", [](json& d) { d["children"][0]["scale"] = 2; }, "/children/0/scale", "3 numbers"},
                      BrokenDoc{"UnknownComponentInChild",
                                [](json& d) {
                                    // The stem has no components in the sound prefab, so this adds
                                    // a list with a single entry, and the error points into the
                                    // child's own list.
                                    d["children"][0]["components"] = {{{"type", "Stalk"}}};
                                },
                                "/children/0/components/0/type", "unknown component type \"Stalk\""}),
    [](const ::testing::TestParamInfo<BrokenDoc>& info) { return std::string(info.param.name); });

// project.json is read from disk, so its cases are file texts.
struct BrokenProject {
    const char* name;
    std::function<void(json&)> breakIt;  // on the shipped project.json; null writes `text`
    // The whole file, for cases that no edit of a parsed document can produce, such as text that
    // breaks off. Empty together with a null breakIt, it means that no file is written at all.
    std::string text;
    std::string pointer;
    std::string message;
};

class ProjectErrors : public AssetErrorsTest, public ::testing::WithParamInterface<BrokenProject> {};

// Writes the broken file to a temporary directory and loads the settings from there, so the source
// assets are only read. Loading has to fail as well as name the problem.
TEST_P(ProjectErrors, NamePointerAndProblem) {
    const BrokenProject& c = GetParam();
    TempDir dir;
    std::string text = c.text;
    if (c.breakIt) {
        // The shipped file is the starting point, so the rows depend on its content. A location
        // added to the interstitial list is expected at index 4, which holds only while the file
        // lists four of them. Changes to project.json can therefore call for changes in the table.
        json doc = json::parse(std::ifstream(std::filesystem::path(TIFFIN_SOURCE_ASSETS) / "project.json"));
        c.breakIt(doc);
        text = doc.dump();
    }
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // settings are loaded.
    if (!text.empty()) std::ofstream(dir.path() / "project.json") << text;
    ProjectSettings settings;
    AssetErrors errors;
    EXPECT_FALSE(LoadProjectSettings(dir.path(), settings, errors));
    EXPECT_TRUE(Has(errors, "project.json", c.pointer, c.message)) << "got:\n" << errors.Joined();
}

// Layer numbers run from 0 to 31, so 32 is the first one too high. NoDayScene keeps only the first
// entry of the build list, which must not be a day scene for the row to work. The interstitial
// rows tell apart a location that is known but not allowed, undo, from one that doesn't exist,
// lunchBreak. InterstitialLocationTwice needs boxFinished as the first location, since it writes
// the same name into the second.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectErrors,
    ::testing::Values(
        BrokenProject{"Missing", nullptr, "", "", "file not found"},
        BrokenProject{"NotJson", nullptr, R"({"layers": {"8": "LunchBox",})", "", "not valid JSON"},
        BrokenProject{"NotAnObject", nullptr, "[1, 2]", "", "must be an object"},
        BrokenProject{"LayersMissing", [](json& d) { d.erase("layers"); }, "", "/layers", "missing or not an object"},
        BrokenProject{"LayerNumberTooHigh", [](json& d) { d["layers"]["32"] = "Extra"; }, "", "/layers/32", "0 to 31"},
        BrokenProject{"LayerNumberNotANumber", [](json& d) { d["layers"]["8a"] = "Extra"; }, "", "/layers/8a", "0 to 31"},
        BrokenProject{"LayerNameEmpty", [](json& d) { d["layers"]["20"] = ""; }, "", "/layers/20", "non-empty string"},
        BrokenProject{"LayerNameTwice", [](json& d) { d["layers"]["20"] = "FoodItem"; }, "", "/layers/20", "is used twice"},
        BrokenProject{"TagNotAString", [](json& d) { d["tags"][1] = 5; }, "", "/tags/1", "non-empty string"},
        BrokenProject{"IgnorePairUnknownLayer", [](json& d) { d["ignoreCollisions"][0][1] = "Scrollbar"; }, "", "/ignoreCollisions/0",
                      "unknown layer name"},
        BrokenProject{"IgnorePairOfThree", [](json& d) { d["ignoreCollisions"][1].push_back("UI"); }, "", "/ignoreCollisions/1",
                      "pair of layer names"},
        BrokenProject{"BuildListEmpty", [](json& d) { d["buildList"] = json::array(); }, "", "/buildList", "missing or empty"},
        BrokenProject{"BuildEntryWithoutPath", [](json& d) { d["buildList"][3].erase("path"); }, "", "/buildList/3", "missing \"path\""},
        BrokenProject{"SceneNameTwice", [](json& d) { d["buildList"][2]["name"] = "Day01"; }, "", "/buildList/2/name",
                      "\"Day01\" is used twice"},
        BrokenProject{"NoDayScene", [](json& d) { d["buildList"] = json::array({d["buildList"][0]}); }, "", "/buildList",
                      "at least one day scene"},
        BrokenProject{"LinkNotHttps", [](json& d) { d["links"]["privacyPolicy"] = "http://tiffin.games/privacy"; }, "",
                      "/links/privacyPolicy", "https"},
        BrokenProject{"LinkWithSpace", [](json& d) { d["links"]["termsOfUse"] = "https://tiffin.games/terms of use"; }, "",
                      "/links/termsOfUse", "https"},
        BrokenProject{"LinkWithoutHost", [](json& d) { d["links"]["termsOfUse"] = "https:///terms"; }, "", "/links/termsOfUse", "https"},
        BrokenProject{"LinkPortWithoutDigits", [](json& d) { d["links"]["termsOfUse"] = "https://tiffin.games:/terms"; }, "",
                      "/links/termsOfUse", "https"},
        BrokenProject{"LinkHostWithUnderscore", [](json& d) { d["links"]["termsOfUse"] = "https://tiffin_games/terms"; }, "",
                      "/links/termsOfUse", "https"},
        BrokenProject{"InterstitialWhilePacking", [](json& d) { d["ads"]["interstitialLocations"].push_back("undo"); }, "",
                      "/ads/interstitialLocations/4", "while a box is being packed"},
        BrokenProject{"InterstitialLocationUnknown", [](json& d) { d["ads"]["interstitialLocations"][0] = "lunchBreak"; }, "",
                      "/ads/interstitialLocations/0", "unknown interstitial location"},
        BrokenProject{"InterstitialLocationTwice", [](json& d) { d["ads"]["interstitialLocations"][1] = "boxFinished"; }, "",
                      "/ads/interstitialLocations/1", "listed twice"}),
    [](const ::testing::TestParamInfo<BrokenProject>& info) { return std::string(info.param.name); });

TEST(AssetFiles, PathsThatLeaveTheAssetsDirectoryAreRefused) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "assets");
    // The file really exists next to the assets directory, so a refusal can't be mistaken for a
    // file that wasn't found.
    std::ofstream(dir.path() / "secret.json") << "{}";
    // Four ways out: a direct step up, a step up behind a subdirectory, an absolute path and an
    // empty one. The second goes into scenes, back to assets and then out of it. The absolute path
    // matters because std::filesystem drops the left side when a path is joined with an absolute
    // one.
    const std::vector<std::string> outside = {"../secret.json", "scenes/../../secret.json", (dir.path() / "secret.json").string(), ""};
    for (const std::string& rel : outside) {
        AssetErrors errors;
        EXPECT_FALSE(ReadJsonFile(dir.path() / "assets", rel, errors).has_value()) << rel;
        ASSERT_EQ(errors.list().size(), 1u) << rel;
        // The path itself is at fault, not a value in the file, so the pointer is empty.
        EXPECT_EQ(errors.list()[0].pointer, "");
        EXPECT_NE(errors.list()[0].message.find("stay inside the assets directory"), std::string::npos) << rel;
    }
}

TEST(AssetFiles, ANumberBeyondADoubleIsAnErrorNotACrash) {
    TempDir dir;
    // The largest double is about 1.8e308, so 1e400 can't be stored although the text follows the
    // JSON grammar. nlohmann throws out_of_range for it, not parse_error, so a reader that caught
    // only parse_error would let the exception escape.
    std::ofstream(dir.path() / "huge.json") << R"({"name": "Day01", "objects": [], "speed": 1e400})";
    AssetErrors errors;
    EXPECT_FALSE(ReadJsonFile(dir.path(), "huge.json", errors).has_value());
    ASSERT_EQ(errors.list().size(), 1u);
    EXPECT_NE(errors.list()[0].message.find("not valid JSON"), std::string::npos) << errors.Joined();
}
