// The food catalogue: the shipped file, what a broken file reports, and that a failed load keeps
// what was there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/food_catalogue.h"
#include "content/kept_bytes.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

// Every kind in value order, each a small sound one_one food: entry i is the kind with value i.
json FixtureCatalogue() {
    json foods = json::array();
    // Walking the values in order makes an entry's index equal its kind's value. Food below and
    // the pointers in the table of broken files depend on this. The cube is 0.5 high with its
    // centre at 0.25, so it stands exactly on the floor, and at 0.5 wide it fits one cell.
    for (int t = 0; t < kFoodItemTypeCount; ++t)
        foods.push_back({{"Type", ToString(static_cast<FoodItemType>(t))},
                         {"SpawnOffset", 0.5},
                         {"LockRotation", false},
                         {"TapAndReleaseToPlaceOnly", false},
                         {"Calories", 100},
                         {"SnappyMove", 15},
                         {"IgnoreBorders", false},
                         {"CheckFoodTouching", false},
                         {"CanStack", false},
                         {"RequiredPlacementType", "one_one"},
                         {"AudioPitchIncrement", 0.1},
                         {"look", {{{"mesh", "Cube"}, {"position", {0, 0.25, 0}}, {"scale", {0.5, 0.5, 0.5}}, {"colour", "#FF0000"}}}}});
    return {{"foods", foods}};
}

// The file and the pointer must match exactly and the message only in part, so wording around the
// tested words may change. Other errors in the list do not matter, which lets one broken file be
// checked for several problems in separate rows.
bool HasError(const AssetErrors& errors, const std::string& pointer, const std::string& part) {
    for (const AssetError& e : errors.list())
        if (e.file == FoodCatalogue::kFile && e.pointer == pointer && e.message.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(FoodCatalogue, ShippedCatalogueHoldsEveryKindWithALook) {
    AssetErrors errors;
    FoodCatalogue catalogue;
    ASSERT_TRUE(LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS, catalogue, errors)) << errors.Joined();
    ASSERT_EQ(catalogue.all().size(), static_cast<size_t>(kFoodItemTypeCount));
    for (int t = 0; t < kFoodItemTypeCount; ++t) {
        const auto type = static_cast<FoodItemType>(t);
        const FoodItemData* d = catalogue.Find(type);
        ASSERT_NE(d, nullptr) << ToString(type);
        EXPECT_EQ(d->Type, type);
        EXPECT_FALSE(d->look.empty()) << ToString(type);
    }
    // The count is one past the last kind, the nearest value that is out of range. Find answers it
    // with null, while Get throws for a value outside the range, here from below.
    EXPECT_EQ(catalogue.Find(static_cast<FoodItemType>(kFoodItemTypeCount)), nullptr);
    EXPECT_THROW(catalogue.Get(static_cast<FoodItemType>(-1)), std::out_of_range);
}

TEST(FoodCatalogue, KindNamesAndValuesAreStable) {
    // Other tables key on the numbers; the names are what the files say.
    const std::pair<FoodItemType, int> pinned[] = {{FoodItemType::none, 0},       {FoodItemType::Taco, 3},
                                                   {FoodItemType::PinkJuice, 30}, {FoodItemType::Blackberry, 31},
                                                   {FoodItemType::Yogart, 32},    {FoodItemType::Lychee, 66}};
    for (const auto& [type, value] : pinned) EXPECT_EQ(static_cast<int>(type), value) << ToString(type);
    // Every name must read back as its own kind, which also catches two kinds sharing a name: the
    // second would come back as the first.
    for (int t = 0; t < kFoodItemTypeCount; ++t) {
        const auto type = static_cast<FoodItemType>(t);
        EXPECT_EQ(FromString<FoodItemType>(ToString(type)), type);
    }
    EXPECT_STREQ(ToString(FoodItemType::SandwichSubDeliHalf), "SandwichSubDeliHalf");
    // Lychee is 66, so 67 is the first value without a name; this number has to move when a kind
    // is added at the end.
    EXPECT_STREQ(ToString(static_cast<FoodItemType>(67)), "Unknown");
    // The text given for a value without a name must not be accepted from a file, or a value out
    // of range could be written and read back as a kind.
    EXPECT_EQ(FromString<FoodItemType>("Unknown"), std::nullopt);
    EXPECT_EQ(FromString<PlacementType>("two_three"), PlacementType::two_three);
}

TEST(FoodCatalogue, ReadsEveryFieldOfAnEntry) {
    json doc = FixtureCatalogue();
    json& banana = doc["foods"][static_cast<int>(FoodItemType::Banana)];
    // Each value differs from the fixture's, so a field that is ignored or read from the wrong key
    // cannot pass by keeping a default. Type is not in the list and keeps its value, because
    // update only replaces the keys it is given.
    banana.update({{"SpawnOffset", 0.4},
                   {"LockRotation", true},
                   {"TapAndReleaseToPlaceOnly", true},
                   {"Calories", 105},
                   {"SnappyMove", 12.5},
                   {"IgnoreBorders", true},
                   {"CheckFoodTouching", true},
                   {"CanStack", true},
                   {"RequiredPlacementType", "one_two"},
                   {"AudioPitchIncrement", 0.25}});
    // The placement is one_two because the capsule, once laid down, is longer than one cell. Two
    // primitives are given: the first sets every optional key, the second leaves position and
    // rotation out.
    banana["look"] = {{{"mesh", "Capsule"},
                       {"length", 2},
                       {"position", {0.1, 0.15, 0}},
                       {"rotation", {90, 0, 0}},
                       {"scale", {0.3, 0.7, 0.3}},
                       {"colour", "#FF8000"}},
                      {{"mesh", "Hemisphere"}, {"scale", {0.2, 0.2, 0.2}}, {"colour", "#00ff00"}}};
    FoodCatalogue catalogue;
    AssetErrors errors;
    ASSERT_TRUE(ReadFoodCatalogue(doc, FoodCatalogue::kFile, catalogue, errors)) << errors.Joined();

    const FoodItemData& d = catalogue.Get(FoodItemType::Banana);
    EXPECT_FLOAT_EQ(d.SpawnOffset, 0.4f);
    EXPECT_TRUE(d.LockRotation);
    EXPECT_TRUE(d.TapAndReleaseToPlaceOnly);
    EXPECT_EQ(d.Calories, 105);
    EXPECT_FLOAT_EQ(d.SnappyMove, 12.5f);
    EXPECT_TRUE(d.IgnoreBorders);
    EXPECT_TRUE(d.CheckFoodTouching);
    EXPECT_TRUE(d.CanStack);
    EXPECT_EQ(d.RequiredPlacementType, PlacementType::one_two);
    EXPECT_FLOAT_EQ(d.AudioPitchIncrement, 0.25f);
    // Must hold before the entries are indexed below, hence ASSERT and not EXPECT.
    ASSERT_EQ(d.look.size(), 2u);
    EXPECT_EQ(d.look[0].shape.kind, MeshKind::Capsule);
    EXPECT_FLOAT_EQ(d.look[0].shape.length, 2.0f);
    EXPECT_EQ(d.look[0].position, glm::vec3(0.1f, 0.15f, 0.0f));
    EXPECT_EQ(d.look[0].rotation, glm::vec3(90.0f, 0.0f, 0.0f));
    EXPECT_EQ(d.look[0].scale, glm::vec3(0.3f, 0.7f, 0.3f));
    // The hex pair 80 is 128, so green is 128 / 255, about 0.502. Six digits carry no alpha, and
    // it becomes 1.
    EXPECT_EQ(d.look[0].colour, glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    // Left-out position and rotation are zero; lower-case hex reads the same.
    EXPECT_EQ(d.look[1].position, glm::vec3(0.0f));
    EXPECT_EQ(d.look[1].rotation, glm::vec3(0.0f));
    EXPECT_EQ(d.look[1].colour, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    // The capsule lies along Z after its turn, 1.4 long; the dome stands on the origin.
    const Bounds b = LookBounds(d.look);
    // Length 2 times the scale 0.7 is 1.4. The turn of 90 degrees about X lays that along Z, and
    // centred on zero it reaches from -0.7 to 0.7.
    EXPECT_NEAR(b.min.z, -0.7f, 1e-5f);
    EXPECT_NEAR(b.max.z, 0.7f, 1e-5f);
    // The lying capsule is 0.3 thick with its centre at 0.15, so it spans 0 to 0.3 in height. The
    // dome is lower and also starts at 0, so the capsule sets both ends.
    EXPECT_NEAR(b.max.y, 0.3f, 1e-5f);
    EXPECT_NEAR(b.min.y, 0.0f, 1e-5f);
}

// One row of the table: an edit that spoils a sound catalogue, and the error it must lead to.
struct BrokenCatalogue {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(json&)> breakIt;
    // A JSON pointer; the empty one stands for the whole document.
    std::string pointer;
    std::string message;  // part of the expected message
};

class FoodCatalogueErrors : public ::testing::TestWithParam<BrokenCatalogue> {};

TEST_P(FoodCatalogueErrors, NamesPointerAndKeepsThePreviousCatalogue) {
    const BrokenCatalogue& c = GetParam();
    FoodCatalogue catalogue;
    AssetErrors errors;
    json doc = FixtureCatalogue();
    // The sound document is read first. This shows that the row's edit is what causes the failure,
    // and fills the catalogue that the failed read must then leave alone.
    ASSERT_TRUE(ReadFoodCatalogue(doc, FoodCatalogue::kFile, catalogue, errors)) << errors.Joined();

    c.breakIt(doc);
    EXPECT_FALSE(ReadFoodCatalogue(doc, FoodCatalogue::kFile, catalogue, errors));
    EXPECT_TRUE(HasError(errors, c.pointer, c.message)) << "got:\n" << errors.Joined();
    // A failed read leaves the catalogue as it was: complete and unchanged.
    ASSERT_EQ(catalogue.all().size(), static_cast<size_t>(kFoodItemTypeCount));
    // The fixture gives every kind 100 calories, so 100 shows that the earlier entry is still
    // there, and not an empty or half-read one.
    EXPECT_EQ(catalogue.Get(FoodItemType::Taco).Calories, 100);
}

// Finds the entry by its place, which holds only for a document from FixtureCatalogue whose list
// has not been shortened or reordered. It returns a reference, so assigning to it changes the
// document.
json& Food(json& doc, FoodItemType t) { return doc["foods"][static_cast<int>(t)]; }

// Pointers use the index, which equals the kind's value: Pizza is 1, Fish 2, Taco 3, Burger 4 and
// Donut 5. The Tacoo edit appears in two rows because it causes two errors, one at the entry for
// the unknown name and one at the list for the kind that is now missing.
INSTANTIATE_TEST_SUITE_P(
    Table, FoodCatalogueErrors,
    ::testing::Values(
        BrokenCatalogue{"MissingKind", [](json& d) { d["foods"].erase(static_cast<size_t>(FoodItemType::Lychee)); }, "/foods",
                        "missing kind \"Lychee\""},
        BrokenCatalogue{"DuplicateKind",
                        [](json& d) {
                            // A copy is changed and appended, so the original stays sound at index
                            // 1. The fixture fills 0 to 66, which puts the copy at 67. Its
                            // calories differ, so it must be the name alone that makes it a
                            // duplicate.
                            json copy = Food(d, FoodItemType::Pizza);
                            copy["Calories"] = 1;
                            d["foods"].push_back(copy);
                        },
                        "/foods/67/Type", "\"Pizza\" is listed twice (first at /foods/1)"},
        BrokenCatalogue{"UnknownKind", [](json& d) { Food(d, FoodItemType::Taco)["Type"] = "Tacoo"; }, "/foods/3/Type",
                        "unknown food type \"Tacoo\""},
        BrokenCatalogue{"RenamedKindIsMissing", [](json& d) { Food(d, FoodItemType::Taco)["Type"] = "Tacoo"; }, "/foods",
                        "missing kind \"Taco\""},
        BrokenCatalogue{"UnknownPlacement", [](json& d) { Food(d, FoodItemType::Donut)["RequiredPlacementType"] = "three_three"; },
                        "/foods/5/RequiredPlacementType", "unknown placement type \"three_three\""},
        BrokenCatalogue{"PlacementByNumber", [](json& d) { Food(d, FoodItemType::Donut)["RequiredPlacementType"] = 1; },
                        "/foods/5/RequiredPlacementType", "must be the name of a placement type"},
        BrokenCatalogue{"UnknownMesh", [](json& d) { Food(d, FoodItemType::Donut)["look"][0]["mesh"] = "Teapot"; }, "/foods/5/look/0/mesh",
                        "unknown mesh \"Teapot\""},
        BrokenCatalogue{"ParameterOfAnotherKind", [](json& d) { Food(d, FoodItemType::Donut)["look"][0]["length"] = 2; },
                        "/foods/5/look/0/length", "applies to a Capsule only, not a Cube"},
        BrokenCatalogue{"TorusTubeWiderThanRing",
                        [](json& d) {
                            // Only the named keys are replaced; position, scale and colour stay
                            // valid. Each radius is a plain number, and only their relation is
                            // wrong: a tube of 0.3 around a ring of 0.2.
                            Food(d, FoodItemType::Donut)["look"][0].update({{"mesh", "Torus"}, {"majorRadius", 0.2}, {"minorRadius", 0.3}});
                        },
                        "/foods/5/look/0/minorRadius", "must be at most the majorRadius 0.2"},
        BrokenCatalogue{"CapsuleTooShort",
                        [](json& d) {
                            // A capsule is 1 wide before scaling, so its two round ends already
                            // take up a length of 1. Anything shorter, such as 0.5, has no such
                            // shape.
                            Food(d, FoodItemType::Donut)["look"][0].update({{"mesh", "Capsule"}, {"length", 0.5}});
                        },
                        "/foods/5/look/0/length", "must be from 1 to 50"},
        BrokenCatalogue{"CaloriesNotANumber", [](json& d) { Food(d, FoodItemType::Burger)["Calories"] = "lots"; }, "/foods/4/Calories",
                        "must be a whole number"},
        BrokenCatalogue{"CaloriesFractional", [](json& d) { Food(d, FoodItemType::Burger)["Calories"] = 12.5; }, "/foods/4/Calories",
                        "must be a whole number"},
        BrokenCatalogue{"FlagNotABool", [](json& d) { Food(d, FoodItemType::Burger)["CanStack"] = 1; }, "/foods/4/CanStack",
                        "must be true or false"},
        BrokenCatalogue{"LookNotAnArray", [](json& d) { Food(d, FoodItemType::Burger)["look"] = "burger.obj"; }, "/foods/4/look",
                        "must be an array of 1 to 32 primitives"},
        BrokenCatalogue{"EmptyLook", [](json& d) { Food(d, FoodItemType::Burger)["look"] = json::array(); }, "/foods/4/look",
                        "must be an array of 1 to 32 primitives"},
        BrokenCatalogue{"MissingField", [](json& d) { Food(d, FoodItemType::Fish).erase("CanStack"); }, "/foods/2", "missing \"CanStack\""},
        BrokenCatalogue{"MissingScale", [](json& d) { Food(d, FoodItemType::Fish)["look"][0].erase("scale"); }, "/foods/2/look/0",
                        "missing \"scale\""},
        BrokenCatalogue{"UnknownFieldKeyIsEscaped", [](json& d) { Food(d, FoodItemType::Fish)["Calo/ries~"] = 3; }, "/foods/2/Calo~1ries~0",
                        "unknown field of a food"},
        BrokenCatalogue{"UnknownTopLevelKey", [](json& d) { d["food"] = json::array(); }, "/food", "unknown key"},
        BrokenCatalogue{"SpawnOffsetZero", [](json& d) { Food(d, FoodItemType::Fish)["SpawnOffset"] = 0; }, "/foods/2/SpawnOffset",
                        "must be above 0 up to 4"},
        BrokenCatalogue{"NegativeCalories", [](json& d) { Food(d, FoodItemType::Fish)["Calories"] = -5; }, "/foods/2/Calories",
                        "must be from 0 to 5000"},
        // The largest unsigned number must not wrap around to -1 on the way in.
        BrokenCatalogue{"HugeUnsignedCalories", [](json& d) { Food(d, FoodItemType::Fish)["Calories"] = UINT64_MAX; }, "/foods/2/Calories",
                        "must be from 0 to 5000"},
        BrokenCatalogue{"PitchTooHigh", [](json& d) { Food(d, FoodItemType::Fish)["AudioPitchIncrement"] = 3.5; },
                        "/foods/2/AudioPitchIncrement", "must be from 0 to 3"},
        BrokenCatalogue{"NegativeScale", [](json& d) { Food(d, FoodItemType::Fish)["look"][0]["scale"][1] = -0.5; },
                        "/foods/2/look/0/scale/1", "must be above 0 up to 4"},
        BrokenCatalogue{"RotationTooLarge",
                        [](json& d) {
                            // Only the middle number is out of range, so the pointer must end in
                            // its index, 1, and not stop at the rotation.
                            Food(d, FoodItemType::Fish)["look"][0]["rotation"] = {0, 720, 0};
                        },
                        "/foods/2/look/0/rotation/1", "must be from -360 to 360"},
        BrokenCatalogue{"PositionTooShort",
                        [](json& d) {
                            Food(d, FoodItemType::Fish)["look"][0]["position"] = {0, 0.25};
                        },
                        "/foods/2/look/0/position", "must be an array of 3 numbers"},
        BrokenCatalogue{"ShortColour", [](json& d) { Food(d, FoodItemType::Fish)["look"][0]["colour"] = "#F00"; }, "/foods/2/look/0/colour",
                        "must be a colour: [r, g, b, a] from 0 to 1, \"#RRGGBBAA\" or \"#RRGGBB\""},
        BrokenCatalogue{"ColourNotHex", [](json& d) { Food(d, FoodItemType::Fish)["look"][0]["colour"] = "#GG0000"; },
                        "/foods/2/look/0/colour", "must be a colour: [r, g, b, a] from 0 to 1, \"#RRGGBBAA\" or \"#RRGGBB\""},
        BrokenCatalogue{"LookWiderThanFootprint",
                        [](json& d) {
                            // Centred on the cell, a width of 1.5 reaches 0.75 to each side where
                            // the cell ends at 0.5. Height and depth still fit, so one side alone
                            // is enough to refuse it.
                            Food(d, FoodItemType::Fish)["look"][0]["scale"] = {1.5, 0.5, 0.5};
                        },
                        "/foods/2/look", "does not fit the 1 by 1 footprint of one_one"},
        // 0.9 fits a cell; turned 45 degrees its corners do not.
        BrokenCatalogue{"TurnedLookOutOfFootprint",
                        [](json& d) {
                            auto& p = Food(d, FoodItemType::Fish)["look"][0];
                            // Half of 0.9 is 0.45, inside the cell's 0.5. After the turn a corner
                            // points along the axis and reaches 0.45 times the square root of 2,
                            // about 0.64. A check on the unturned size would let this through.
                            p["scale"] = {0.9, 0.5, 0.9};
                            p["rotation"] = {0, 45, 0};
                        },
                        "/foods/2/look", "does not fit"},
        BrokenCatalogue{"LookBelowFloor",
                        [](json& d) {
                            // The cube is 0.5 high, so with its centre at 0 its lower half, down
                            // to -0.25, is under the floor.
                            Food(d, FoodItemType::Fish)["look"][0]["position"] = {0, 0, 0};
                        },
                        "/foods/2/look", "below the floor"},
        BrokenCatalogue{"EntryNotAnObject", [](json& d) { Food(d, FoodItemType::Fish) = 7; }, "/foods/2", "must be an object"},
        BrokenCatalogue{"FoodsNotAnArray", [](json& d) { d["foods"] = json::object(); }, "/foods", "missing or not an array"},
        BrokenCatalogue{"DocumentNotAnObject", [](json& d) { d = json::array(); }, "", "must be an object"}),
    [](const ::testing::TestParamInfo<BrokenCatalogue>& info) { return std::string(info.param.name); });

// The fit check must see each kind as the renderer builds it, or looks would be drawn elsewhere
// than they were checked.
TEST(FoodCatalogue, MeshBoundsAreThoseOfTheDrawnMeshes) {
    // Lengths and radii are set by hand for the two shapes that have them, because the loop below
    // adds each kind with its default measures only.
    MeshShape capsule;
    capsule.kind = MeshKind::Capsule;
    capsule.length = 3.0f;
    MeshShape torus;
    torus.kind = MeshKind::Torus;
    torus.majorRadius = 0.4f;
    torus.minorRadius = 0.1f;
    std::vector<MeshShape> shapes = {capsule, torus};
    // Goes through the names of the enum, so a mesh kind added later is compared without a change
    // here.
    for (const EnumName& kind : NamesOf<MeshKind>()) {
        MeshShape s;
        s.kind = static_cast<MeshKind>(kind.value);
        shapes.push_back(s);
    }
    for (const MeshShape& s : shapes) {
        // One box comes from the mesh that is generated for drawing, the other from the
        // calculation that the fit check uses. They must agree on all six sides, within a
        // tolerance for rounding.
        const Bounds drawn = GenerateMesh(s).bounds;
        const Bounds checked = MeshBounds(s);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(checked.min[axis], drawn.min[axis], 1e-4f) << ToString(s.kind) << " axis " << axis;
            EXPECT_NEAR(checked.max[axis], drawn.max[axis], 1e-4f) << ToString(s.kind) << " axis " << axis;
        }
    }
}

TEST(FoodCatalogue, FreeFoodFitsOneCell) {
    json doc = FixtureCatalogue();
    auto& cherry = Food(doc, FoodItemType::Cherry);
    // A food with placement none has no footprint of its own and is held to a single cell: 0.9
    // passes, and 1.2 reaches 0.6 from the centre and fails. The pointer shows that Cherry's value
    // is 18.
    cherry["RequiredPlacementType"] = "none";
    cherry["look"][0]["scale"] = {0.9, 0.5, 0.9};
    FoodCatalogue catalogue;
    AssetErrors errors;
    EXPECT_TRUE(ReadFoodCatalogue(doc, FoodCatalogue::kFile, catalogue, errors)) << errors.Joined();

    // The reference still points into the same document, so only the width changes between the
    // read that passes and the one that fails.
    cherry["look"][0]["scale"] = {1.2, 0.5, 0.9};
    EXPECT_FALSE(ReadFoodCatalogue(doc, FoodCatalogue::kFile, catalogue, errors));
    EXPECT_TRUE(HasError(errors, "/foods/18/look", "footprint of none")) << errors.Joined();
}

TEST(FoodCatalogue, BrokenFileOnDiskKeepsThePreviousCatalogueAndThrowsForHardCallers) {
    TempDir dir;
    // An output stream does not create folders, and the catalogue's path has one in it. The
    // streams below sit in blocks or are temporaries so that each file is closed before it is
    // read.
    std::filesystem::create_directories(dir.path() / "food");
    { std::ofstream(dir.path() / FoodCatalogue::kFile) << FixtureCatalogue().dump(); }
    FoodCatalogue catalogue;
    AssetErrors errors;
    ASSERT_TRUE(LoadFoodCatalogue(dir.path(), catalogue, errors)) << errors.Joined();

    { std::ofstream(dir.path() / FoodCatalogue::kFile) << R"({"foods": [ {"Type": "Pizza", )"; }
    EXPECT_FALSE(LoadFoodCatalogue(dir.path(), catalogue, errors));
    // Text that stops in the middle of an entry gives a single error for the file, and not a
    // further one for each kind that was never reached.
    ASSERT_EQ(errors.list().size(), 1u);
    EXPECT_EQ(errors.list()[0].file, FoodCatalogue::kFile);
    EXPECT_NE(errors.list()[0].message.find("not valid JSON"), std::string::npos);
    EXPECT_EQ(catalogue.all().size(), static_cast<size_t>(kFoodItemTypeCount));
    // The overload without an error list has no other way to report, so it throws. It is for
    // callers that cannot go on without a catalogue.
    EXPECT_THROW(LoadFoodCatalogue(dir.path()), AssetLoadError);

    std::filesystem::remove(dir.path() / FoodCatalogue::kFile);
    // A fresh list, because the text below is compared whole and the earlier JSON error would
    // otherwise be part of it.
    AssetErrors missing;
    EXPECT_FALSE(ValidateFoodCatalog(dir.path(), missing));
    EXPECT_EQ(missing.Joined(), "food/catalogue.json: /: file not found");
}

// A launch takes up what an earlier one kept only for the same key and only whole: a copy that is
// stale, cut short or damaged anywhere gives nothing, and the file is read instead.
TEST(FoodCatalogue, AKeptCopyRestoresTheSameCatalogueOnlyForItsKeyAndOnlyWhole) {
    const FoodCatalogue shipped = LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS);
    // The kind and the key are sealed in with the content, and the reader must be opened with the
    // same two.
    KeptWriter out("kept", "stamp A");
    SaveFoodCatalogue(shipped, out);
    const std::string kept = std::move(out).Finish();

    std::optional<KeptReader> in = KeptReader::Open(kept, "kept", "stamp A");
    ASSERT_TRUE(in);
    const std::optional<FoodCatalogue> catalogue = RestoreFoodCatalogue(*in);
    ASSERT_TRUE(catalogue);
    // After the restore nothing may be left over; remaining bytes would mean that saving and
    // restoring disagree on the layout.
    EXPECT_TRUE(in->Done());
    ASSERT_EQ(catalogue->all().size(), shipped.all().size());
    for (size_t t = 0; t < shipped.all().size(); ++t) EXPECT_TRUE(catalogue->all()[t] == shipped.all()[t]) << t;

    // Works on a copy, so each row starts from sound bytes. The exclusive or turns over one bit,
    // so the byte is sure to differ whatever it held.
    const auto flipped = [&kept](size_t at) {
        std::string bytes = kept;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    // Each row differs from the good copy in one respect: the key, the kind, the length or a
    // single byte. The longer key catches a comparison that stops at the shorter one's end. The
    // extra byte is added as a char, since a string literal holding only a zero would add nothing.
    const struct {
        const char* what;
        std::string bytes;
        const char* kind;
        const char* key;
    } spoiled[] = {
        {"another key", kept, "kept", "stamp B"},
        {"a longer key", kept, "kept", "stamp AA"},
        {"another kind", kept, "other", "stamp A"},
        {"nothing", "", "kept", "stamp A"},
        {"cut short", kept.substr(0, kept.size() - 1), "kept", "stamp A"},
        {"a byte more", kept + '\0', "kept", "stamp A"},
        {"a byte changed in the middle", flipped(kept.size() / 2), "kept", "stamp A"},
        {"a byte changed in the checksum", flipped(kept.size() - 1), "kept", "stamp A"},
    };
    for (const auto& s : spoiled) EXPECT_FALSE(KeptReader::Open(s.bytes, s.kind, s.key)) << s.what;

    // Bytes sealed whole but holding less than a catalogue: the reader stops, nothing is made.
    KeptWriter shortOne("kept", "stamp A");
    // Announces the full number of foods and then gives only the start of the first one. The seal
    // is sound, so Open accepts it, and it is the restore that has to notice the bytes running
    // out.
    shortOne.Put(static_cast<uint32_t>(kFoodItemTypeCount));
    shortOne.Put(FoodItemType::none);
    const std::string cut = std::move(shortOne).Finish();
    std::optional<KeptReader> partial = KeptReader::Open(cut, "kept", "stamp A");
    ASSERT_TRUE(partial);
    EXPECT_FALSE(RestoreFoodCatalogue(*partial));
    // Running out of bytes must not be taken for having read everything, so Done stays false after
    // a failed restore.
    EXPECT_FALSE(partial->Done());
}

// The shipped catalogue in a folder of its own, changed by `edit`, as validation reads it.
bool ValidateEdited(const TempDir& dir, const std::function<void(json&)>& edit, AssetErrors& errors) {
    std::ifstream in(std::filesystem::path(TIFFIN_SOURCE_ASSETS) / FoodCatalogue::kFile);
    json doc = json::parse(in);
    // The edit is made on the parsed document and written to the test's own folder, so the shipped
    // file itself is never touched. The written stream is a temporary and is closed before
    // validation opens the file.
    edit(doc);
    std::filesystem::create_directories(dir.path() / "food");
    std::ofstream(dir.path() / FoodCatalogue::kFile) << doc.dump();
    return ValidateFoodCatalog(dir.path(), errors);
}

// Looks the food up by name, since the order of the shipped file is not something to count on as
// with the fixture. It returns a reference into the document for editing, and a name that is not
// found throws, so a renamed food fails the test and does not skip the edit.
json& ShippedFood(json& doc, const char* type) {
    for (json& f : doc["foods"])
        if (f["Type"] == type) return f;
    throw std::runtime_error(type);
}

TEST(FoodCatalogue, ValidationRefusesFoodThatLooksLikeAnotherOrLikeTheFloorFromAbove) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"two onigiri alike", [](json& d) { ShippedFood(d, "OniGiri3")["look"] = ShippedFood(d, "OniGiri1")["look"]; },
         "looks the same from above as \"OniGiri1\""},
        // A filling on the front, under the rice's top, does not tell them apart.
        {"a hidden filling",
         [](json& d) {
             // A copy, so that the first rice ball keeps its look and only the other one gets the
             // extra sphere. The two lists then differ, and a check that compared them entry by
             // entry would let the pair pass; the comparison has to be of what is seen from above.
             json look = ShippedFood(d, "OniGiri1")["look"];
             look.push_back({{"mesh", "Sphere"}, {"position", {0, 0.2, 0}}, {"scale", {0.1, 0.1, 0.1}}, {"colour", "#FF0000"}});
             ShippedFood(d, "OniGiri3")["look"] = look;
         },
         "looks the same from above as \"OniGiri1\""},
        {"a white egg alone", [](json& d) { ShippedFood(d, "BoiledEgg")["look"].erase(2); }, "shows only the colours of the box floor"},
        {"nuts the table's colour",
         [](json& d) {
             // Every primitive is recoloured, through a reference so that the change stays in the
             // document. One left in its old colour could still set the food apart.
             for (json& p : ShippedFood(d, "Cashews")["look"]) p["colour"] = "#F0D4B0";
         },
         "shows only the colours of the box floor and the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and a new error list for each case, so that a message left by an earlier
        // one cannot satisfy the search.
        TempDir dir;
        AssetErrors errors;
        EXPECT_FALSE(ValidateEdited(dir, c.edit, errors));
        EXPECT_NE(errors.Joined().find(c.message), std::string::npos) << errors.Joined();
    }
    // The shipped file unedited must pass the same route. Without this, the refusals above could
    // come from something already wrong in it.
    TempDir dir;
    AssetErrors errors;
    EXPECT_TRUE(ValidateEdited(
        dir, [](json&) {}, errors))
        << errors.Joined();
}
