/*
 * Turns a day's JSON, with the box layouts it names, into a DaySpec. ReadDayFile drives the steps
 * in order: it reads the day, loads its layouts, checks the food against those layouts and reads
 * the rewards. The readers append their problems to one shared AssetErrors list and mostly carry
 * on after a mistake, so a single pass can report several. An object that had problems is left out
 * of its parent's list, and ReadDayFile returns nothing at all if the list grew while it ran.
 */
#include "content/day_reader.h"

#include "content/limits.h"
#include "platform/ui/text_label.h"

#include <set>

#include "content/json_file.h"
#include "content/json_reader.h"
#include "content/showcase_content.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// --- box layouts ---------------------------------------------------------------------------------

constexpr Range kBoxCells{1, 8};
constexpr Range kWallHeight{0.5, 3};

// A colour is kept as written: the scene document takes the same colour grammar.
void ReadBoxColour(ObjectReader& r, const char* key, json& out) {
    // When the key is absent, or Colour turns the value down, `out` keeps the default it came in
    // with.
    if (const json* j = r.Optional(key); j && r.in().Colour(*j, r.At(key))) out = *j;
}

// Adds one full-length wall. The single key names the axis the wall is measured along, so an
// object holding both "x" and "z" is refused by its size before either is looked at.
void ReadDivider(JsonReader& in, const json& d, const std::string& ptr, BoxLayout& b) {
    const char axis = !d.is_object() || d.size() != 1 ? '\0' : d.contains("x") ? 'x' : d.contains("z") ? 'z' : '\0';
    if (!axis) return in.Error(ptr, "must be { \"x\": cell line } or { \"z\": cell line }");
    const std::optional<double> at = in.Number(d.at(std::string(1, axis)), ptr + "/" + axis);
    if (!at) return;
    // The box size is a two-part vector, so its y holds the depth that the file calls z.
    const int limit = axis == 'x' ? b.size.x : b.size.y;
    // The cell lines at 0 and at the limit are the box's own outer walls, so both are refused.
    // Fractions pass: in a box 4 cells wide, 0.5 and 3.5 are accepted while 0 and 4 are not.
    if (*at <= 0 || *at >= limit) return in.Error(ptr, "must lie inside the box");
    b.dividers.push_back({axis, static_cast<float>(*at)});
}

void ReadSlot(JsonReader& in, const json& s, const std::string& ptr, BoxLayout& b) {
    if (!s.is_object()) return in.Error(ptr, "must be { \"type\": footprint, \"at\": [x, z] }");
    ObjectReader r(in, s, ptr);
    r.ReportUnknownKeys({"type", "at"}, "unknown key of a slot");
    const std::optional<PlacementType> type = r.Name<PlacementType>("type", FromString<PlacementType>, "footprint");
    const std::optional<glm::ivec2> at = r.IntVec2("at");
    if (!type || !at) return;
    // `none` is a value of the enum but no footprint a slot can have, so it is refused before a
    // size is asked for.
    if (*type == PlacementType::none) return r.Bad("type", "unknown footprint \"none\"");
    const glm::vec2 cells = FootprintSize(*type);
    // Touching the far wall is allowed. With a footprint 2 cells wide in a box 4 wide, x = 2 gives
    // 2 + 2 = 4 and fits, while x = 3 gives 5 and does not.
    if (at->x < 0 || at->y < 0 || at->x + cells.x > b.size.x || at->y + cells.y > b.size.y)
        return r.Bad("at", "the slot does not fit inside the box");
    // Two slots of one footprint must not overlap: the placing ray could not tell them apart.
    for (const LayoutSlot& other : b.slots) {
        // Slots of different footprints may share cells, so one area can offer, say, a large slot
        // and several small ones.
        if (other.type != *type) continue;
        const glm::vec2 oc = FootprintSize(other.type);
        // The comparisons are strict, so slots that merely share an edge do not overlap: with two
        // slots 2 cells wide at x = 0 and x = 2, the test 2 < 0 + 2 is false.
        if (at->x < other.at.x + oc.x && other.at.x < at->x + cells.x && at->y < other.at.y + oc.y && other.at.y < at->y + cells.y)
            r.Bad("at", "overlaps another slot of the same footprint");
    }
    // An overlapping slot is still added, so later slots are compared with it too. The error
    // already reported makes ReadBoxLayout drop the whole layout in the end.
    b.slots.push_back({*type, *at});
}

// Adds one perfection region. Its corner and size may be fractions of a cell, unlike a slot's
// corner, which is in whole cells.
void ReadRegion(JsonReader& in, const json& j, const std::string& ptr, BoxLayout& b) {
    if (!j.is_object()) return in.Error(ptr, "must be { \"at\": [x, z], \"size\": [w, d] }");
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"at", "size"}, "unknown key of a perfection region");
    const std::optional<glm::vec2> at = r.Vec2("at");
    const std::optional<glm::vec2> size = r.Vec2("size");
    if (at && size) b.perfection.push_back({*at, *size});
}

constexpr Range kFieldOfView{10, 120};

// { "position": [x, y, z], "rotation": [x, y, z] in degrees, "fieldOfView": degrees (optional) }
void ReadFraming(JsonReader& in, const json& j, const std::string& ptr, Framing& out) {
    if (!j.is_object()) return in.Error(ptr, "must be { \"position\": [x, y, z], \"rotation\": [x, y, z], \"fieldOfView\": degrees }");
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"position", "rotation", "fieldOfView"}, "unknown key of a box camera");
    const std::optional<glm::vec3> position = r.Vec3("position", limits::kPosition);
    const std::optional<glm::vec3> rotation = r.Vec3("rotation", limits::kAngle);
    // The fallback 0 lies outside the allowed 10 to 120 on purpose: it marks a layout that gives
    // no lens of its own.
    const std::optional<double> fieldOfView = r.Number("fieldOfView", kFieldOfView, 0.0);
    // The framing is replaced as a whole or not at all, so a camera with one bad value does not
    // end up half default and half written.
    if (position && rotation && fieldOfView) out = {*position, *rotation, static_cast<float>(*fieldOfView)};
}

// Reads one layout, with pointers relative to the layout's own file. After the size is known,
// reading goes on past mistakes, and the result is withheld at the end if there were any.
std::optional<BoxLayout> ReadBoxLayout(const json& j, const std::string& file, AssetErrors& errors) {
    JsonReader in(file, errors);
    if (!j.is_object()) {
        in.Error("", "a box layout must be an object");
        return std::nullopt;
    }
    // Notes where the error list stands now, so that FailedSince can tell this layout's problems
    // from earlier ones in the same list.
    const size_t before = in.Mark();
    ObjectReader r(in, j, "");
    r.ReportUnknownKeys(
        {"size", "wallHeight", "colour", "insideColour", "lidColour", "dividers", "slots", "perfection", "camera", "comment"},
        "unknown key of a box layout");
    BoxLayout b;
    // Everything else is placed in the box's cells.
    const std::optional<glm::ivec2> size = r.IntVec2("size", kBoxCells, std::nullopt, "must be [width, depth] in cells, 1 to 8 each");
    // Dividers and slots are checked against the size, and the default region is made from it, so
    // without a size there is nothing useful left to read.
    if (!size) return std::nullopt;
    b.size = *size;
    b.wallHeight = static_cast<float>(
        r.Number("wallHeight", kWallHeight, b.wallHeight, "must be a number of cells from 0.5 to 3").value_or(b.wallHeight));
    ReadBoxColour(r, "colour", b.colour);
    ReadBoxColour(r, "insideColour", b.insideColour);
    ReadBoxColour(r, "lidColour", b.lidColour);
    r.Each("dividers", false, {}, "dividers", [&](const json& d, const std::string& ptr) { ReadDivider(in, d, ptr, b); });
    if (const json* slots = r.Array("slots", true, {1}, "slots", "must be a non-empty array: a box needs slots"))
        for (size_t i = 0; i < slots->size(); ++i) ReadSlot(in, (*slots)[i], r.At("slots") + "/" + std::to_string(i), b);
    r.Each("perfection", false, {}, "regions", [&](const json& p, const std::string& ptr) { ReadRegion(in, p, ptr, b); });
    // Also applies when the list is present but empty. A box of 4 by 3 cells gets one region at
    // (0, 0) of size (4, 3).
    if (b.perfection.empty()) b.perfection.push_back({{0, 0}, glm::vec2(b.size)});
    if (const json* c = r.Optional("camera")) ReadFraming(in, *c, r.At("camera"), b.camera);
    if (in.FailedSince(before)) return std::nullopt;
    return b;
}

std::optional<BoxLayout> LoadBoxLayout(const fs::path& assetsDir, const std::string& name, AssetErrors& errors) {
    const std::string file = "boxes/" + name + ".json";
    // The name becomes part of a path, so separators and dots are refused. That keeps it directly
    // inside boxes/ and rules out both ".." and a name written with its extension.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
        errors.Add(file, "", "box layout names are plain names");
        return std::nullopt;
    }
    const std::optional<json> doc = ReadJsonFile(assetsDir, file, errors);
    // The layout's own file name is passed on, so problems inside a layout are reported against
    // that file rather than against the day that names it.
    return doc ? ReadBoxLayout(*doc, file, errors) : std::nullopt;
}

// --- rewards -------------------------------------------------------------------------------------

// Reads the colours (and, for characters, the hat) of a look object over the defaults in place.
void ReadLook(JsonReader& in, const json& j, const std::string& ptr, const std::map<std::string, json*>& colours, std::string* hat) {
    // Works on the defaults that the map and `hat` point to: a colour left out of the file, or one
    // that is refused, leaves its default in place.
    if (!j.is_object()) {
        in.Error(ptr, "must be an object of colours");
        return;
    }
    ObjectReader r(in, j, ptr);
    // Walks the keys that are present instead of asking for known ones, so a misspelt colour is
    // reported instead of being passed over. For a look without a hat, `hat` is null and the key
    // "hat" counts as unknown.
    for (const auto& [key, value] : j.items()) {
        if (auto it = colours.find(key); it != colours.end()) {
            if (in.Colour(value, r.At(key))) *it->second = value;
        } else if (hat && key == "hat") {
            static const std::set<std::string> hats = {"chef", "cap", "bow", "none"};
            const std::optional<std::string> h = in.String(value, r.At(key));
            if (h && hats.count(*h)) *hat = *h;
            else if (h) r.Bad(key, "must be \"chef\", \"cap\", \"bow\" or \"none\"");
        } else {
            r.Bad(key, "unknown key of a look");
        }
    }
}

// This is only a coarse bound on the number. ReadReward compares unlockAt with the day's real box
// count further down.
constexpr Range kMiniLevelNumber{1, 1000};

// Reads one reward of a day with `miniLevels` boxes. The kind decides which look key must be
// there, and a reward with a problem is returned as nothing.
std::optional<RewardSpec> ReadReward(JsonReader& in, const json& j, const std::string& ptr, int miniLevels,
                                     const FoodCatalogue& catalogue) {
    if (!j.is_object()) {
        in.Error(ptr, "must be an object");
        return std::nullopt;
    }
    const size_t before = in.Mark();
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"name", "kind", "food", "box", "character", "showFrom", "unlockAt", "progressBar", "caption", "comment"},
                        "unknown key of a reward");
    RewardSpec s;
    s.name = r.String("name", std::nullopt, true).value_or("");
    // The caption falls back to the name. That is why its length is checked only when the file
    // gives one: an overlong name is then not reported a second time as a caption.
    s.caption = r.String("caption", s.name).value_or(s.name);
    // Shown on the popup, the collection and the progress bar: a name and a caption, not a page.
    if (const size_t n = CharacterCount(s.name); n > limits::kNameChars)
        r.Bad("name", "is " + std::to_string(n) + " characters long; a reward's name holds at most " + std::to_string(limits::kNameChars));
    if (const size_t n = CharacterCount(s.caption); r.Has("caption") && n > limits::kCaptionChars)
        r.Bad("caption", "is " + std::to_string(n) + " characters long; a caption holds at most " + std::to_string(limits::kCaptionChars));
    const std::map<std::string, std::string> lookKey = {{"FoodItem", "food"}, {"LunchBox", "box"}, {"SpecialCharacter", "character"}};
    s.kind = r.String("kind", std::nullopt, false, "must be \"FoodItem\", \"LunchBox\" or \"SpecialCharacter\"").value_or("");
    if (!s.kind.empty() && !lookKey.count(s.kind)) r.Bad("kind", "must be \"FoodItem\", \"LunchBox\" or \"SpecialCharacter\"");
    // The look is read only if nothing has failed so far, because lookKey.at below throws for a
    // kind that is not in the map.
    if (!in.FailedSince(before)) {
        // Refuses the look of another kind, such as a "box" on a FoodItem reward, which would
        // otherwise have no effect.
        for (const auto& [otherKind, otherKey] : lookKey)
            if (otherKind != s.kind && r.Has(otherKey.c_str()))
                r.Bad(otherKey, "belongs to a " + otherKind + " reward, not a " + s.kind + " one");
        const std::string& key = lookKey.at(s.kind);
        if (const json* look = r.Optional(key.c_str()); !look) {
            r.Bad(key, "missing: what a " + s.kind + " reward shows");
        } else if (s.kind == "FoodItem") {
            const std::optional<FoodItemType> type = in.Name<FoodItemType>(*look, r.At(key), FromString<FoodItemType>, "food");
            // The reward keeps a raw pointer it does not own, so the food that Find points to must
            // outlive the RewardSpec.
            s.food = type && *type != FoodItemType::none ? catalogue.Find(*type) : nullptr;
            if (type && !s.food) r.Bad(key, "must name a food of the catalogue");
        } else if (s.kind == "LunchBox") {
            ReadLook(in, *look, r.At(key),
                     {{"colour", &s.box.colour}, {"lidColour", &s.box.lidColour}, {"insideColour", &s.box.insideColour}}, nullptr);
        } else {
            ReadLook(in, *look, r.At(key), {{"skin", &s.character.skin}, {"outfit", &s.character.outfit}}, &s.character.hat);
        }
    }
    s.progressBar = r.Bool("progressBar", true).value_or(true);
    const char* numberText = "must be a mini-level number from 1";
    s.showFrom = r.Integer("showFrom", kMiniLevelNumber, 1, numberText).value_or(1);
    const std::optional<int32_t> unlockAt = r.Integer("unlockAt", kMiniLevelNumber, std::nullopt, numberText);
    if (unlockAt) {
        s.unlockAt = *unlockAt;
        // With 4 boxes and showFrom 2, unlockAt may be 2, 3 or 4. At 1 it would unlock before it
        // is shown, and 5 is never reached.
        if (s.unlockAt < s.showFrom) r.Bad("unlockAt", "must not be below showFrom (" + std::to_string(s.showFrom) + ")");
        else if (s.unlockAt > miniLevels)
            r.Bad("unlockAt", "the day has " + std::to_string(miniLevels) + " boxes; the reward would never unlock");
    }
    // The popups take unlockAt as the first showing of a reward without a bar, so a showFrom
    // written here would be ignored.
    if (!s.progressBar && r.Has("showFrom")) r.Bad("showFrom", "a reward without a progress bar shows only at unlockAt");
    if (in.FailedSince(before)) return std::nullopt;
    return s;
}

}  // namespace

// Returns the sound rewards in file order and leaves out broken ones, so the list can be shorter
// than the file's. Both callers make sure first that the document is an object.
std::vector<RewardSpec> ReadRewards(const json& day, const std::string& file, int miniLevels, const FoodCatalogue& catalogue,
                                    AssetErrors& errors) {
    JsonReader in(file, errors);
    ObjectReader r(in, day, "");
    std::vector<RewardSpec> out;
    // A day without rewards still runs its (empty) popups after every box.
    r.Each("rewards", false, {0, 64}, "rewards", [&](const json& entry, const std::string& ptr) {
        if (auto reward = ReadReward(in, entry, ptr, miniLevels, catalogue)) out.push_back(std::move(*reward));
    });
    return out;
}

namespace {

// --- the day -------------------------------------------------------------------------------------

constexpr Range kCoinsReward{0, 100000};
constexpr Range kSetCount{1, 12};

// Returns a set only when both its food and its count are good. The food is a borrowed pointer, as
// in a reward.
std::optional<SetSpec> ReadSet(JsonReader& in, const json& j, const std::string& ptr, const FoodCatalogue& catalogue) {
    if (!j.is_object()) {
        in.Error(ptr, "must be { \"food\": kind, \"count\": 1 to 12 }");
        return std::nullopt;
    }
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"food", "count"}, "unknown key of a food set");
    const std::optional<FoodItemType> type = r.Name<FoodItemType>("food", FromString<FoodItemType>, "food");
    const std::optional<int32_t> count = r.Integer("count", kSetCount);
    // `none` and a kind the catalogue lacks both end as a null food, which the next line reports
    // in the same words.
    const FoodItemData* food = type && *type != FoodItemType::none ? catalogue.Find(*type) : nullptr;
    if (type && !food) r.Bad("food", std::string("unknown food \"") + ToString(*type) + "\"");
    if (!food || !count) return std::nullopt;
    return SetSpec{food, *count};
}

// Reads a mini-level of either type. A special one fills `special` and leaves `sets` empty, and
// CheckSets later picks its check by that.
std::optional<MiniLevelSpec> ReadMiniLevel(JsonReader& in, const json& j, const std::string& ptr, const FoodCatalogue& catalogue) {
    if (!j.is_object()) {
        in.Error(ptr, "must be an object");
        return std::nullopt;
    }
    const size_t before = in.Mark();
    ObjectReader r(in, j, ptr);
    const std::optional<std::string> type = r.String("type");
    if (type && *type != "RegularLevel" && *type != "SpecialLevel") r.Bad("type", "must be \"RegularLevel\" or \"SpecialLevel\"");
    // The JSON pointer is kept because the box and filling checks run after this reader is gone
    // and must still name the place in the file.
    MiniLevelSpec level{ptr, r.String("box", std::nullopt, true, "must be the name of a box layout").value_or(""), {}, {}};
    // A missing or unknown type does not equal "SpecialLevel", so such a mini-level is read on as
    // a regular one after the type error.
    if (type == "SpecialLevel") {
        r.ReportUnknownKeys({"type", "box", "layers", "items"}, "unknown key of a mini-level");
        level.special = ReadSpecialLevel(r);
        if (in.FailedSince(before)) return std::nullopt;
        return level;
    }
    r.ReportUnknownKeys({"type", "box", "sets"}, "unknown key of a mini-level");
    if (const json* sets = r.Array("sets", true, {1}, "food sets", "must be a non-empty array: the food sets of the shelf"))
        for (size_t s = 0; s < sets->size(); ++s)
            if (auto set = ReadSet(in, (*sets)[s], r.At("sets") + "/" + std::to_string(s), catalogue)) level.sets.push_back(*set);
    // One bad set drops the whole mini-level. This keeps the positions in level.sets equal to
    // those in the file, which CheckFillable relies on for its pointers.
    if (in.FailedSince(before)) return std::nullopt;
    return level;
}

std::optional<DaySpec> ReadDay(const json& doc, const std::string& file, const FoodCatalogue& catalogue, AssetErrors& errors) {
    JsonReader in(file, errors);
    if (!doc.is_object()) {
        in.Error("", "a day must be an object");
        return std::nullopt;
    }
    ObjectReader r(in, doc, "");
    r.ReportUnknownKeys({"name", "coinsReward", "miniLevels", "rewards", "comment"}, "unknown key of a day");
    DaySpec day;
    day.name = r.String("name").value_or("Day");
    day.coinsReward = r.Integer("coinsReward", kCoinsReward, std::nullopt, "must be a whole number of coins from 0 to 100000").value_or(0);
    const json* levels = r.Array("miniLevels", true, {1}, "mini-levels", "must be a non-empty array of mini-levels");
    // ReadDayFile stops when nothing is returned here, so its later lookup of "miniLevels" in the
    // document can count on the array being there.
    if (!levels) return std::nullopt;
    for (size_t i = 0; i < levels->size(); ++i)
        if (auto level = ReadMiniLevel(in, (*levels)[i], r.At("miniLevels") + "/" + std::to_string(i), catalogue))
            day.miniLevels.push_back(std::move(*level));
    return day;
}

// Each layout the day names, loaded once; a broken one is missing from the map (and reported).
std::map<std::string, BoxLayout> LoadLayouts(const fs::path& assetsDir, const DaySpec& day, const std::string& file, AssetErrors& errors) {
    // A layout's own problems are appended once, but a separate error marks each mini-level that
    // names it. Three mini-levels using one broken box give its problems once and three "/box"
    // errors.
    std::map<std::string, BoxLayout> layouts;
    std::set<std::string> broken;
    for (const MiniLevelSpec& level : day.miniLevels) {
        if (layouts.count(level.box)) continue;
        if (!broken.count(level.box)) {
            AssetErrors boxErrors;
            if (auto layout = LoadBoxLayout(assetsDir, level.box, boxErrors)) {
                layouts.emplace(level.box, std::move(*layout));
                continue;
            }
            broken.insert(level.box);
            errors.Append(boxErrors);
        }
        errors.Add(file, level.ptr + "/box", "unknown or broken box layout \"" + level.box + "\"");
    }
    return layouts;
}

// Every box must be finishable: packed the way the autoplay bot packs it, every item finds room.
void CheckFillable(const MiniLevelSpec& level, const BoxLayout& layout, const std::string& file, AssetErrors& errors) {
    std::vector<FillSet> sets;
    // The sets go over in the same order, so the set number in a FillProblem is also an index into
    // level.sets and into the file's "sets".
    for (const SetSpec& set : level.sets) sets.push_back({set.food->RequiredPlacementType, set.food->CanStack, set.count});
    const std::optional<FillProblem> problem = FirstFillProblem(layout.size, layout.slots, sets);
    if (!problem) return;
    const std::string box = "box \"" + level.box + "\"";
    if (problem->kind == FillProblem::Kind::NoSlotLeft)
        errors.Add(
            file, level.ptr + "/sets/" + std::to_string(problem->set),
            box + " has no room left for " + ToString(level.sets[problem->set].food->Type) + " number " + std::to_string(problem->item));
    else
        errors.Add(file, level.ptr + "/sets",
                   std::to_string(problem->freeFood) + " free-laid food need as many floor cells without slots; " + box + " has " +
                       std::to_string(problem->freeCells));
}

void CheckSets(const DaySpec& day, const std::map<std::string, BoxLayout>& layouts, const std::string& file, AssetErrors& errors) {
    // A mini-level whose layout is missing from the map is passed over, since LoadLayouts has
    // already reported it.
    for (const MiniLevelSpec& level : day.miniLevels)
        if (const auto it = layouts.find(level.box); it != layouts.end()) {
            if (level.special) CheckSpecialLevel(*level.special, it->second.size, file, errors);
            else CheckFillable(level, it->second, file, errors);
        }
}

}  // namespace

// Read the day, load its layouts, check the sets, the showcase and the rewards; every problem of
// every step is reported.
std::optional<DaySpec> ReadDayFile(const fs::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                   AssetErrors& errors) {
    const std::optional<json> doc = ReadJsonFile(assetsDir, file, errors);
    if (!doc) return std::nullopt;
    // Errors the caller already had in the list must not make this day fail, so only growth from
    // here on counts.
    const size_t before = errors.list().size();
    std::optional<DaySpec> day = ReadDay(*doc, file, catalogue, errors);
    if (!day) return std::nullopt;
    day->layouts = LoadLayouts(assetsDir, *day, file, errors);
    CheckSets(*day, day->layouts, file, errors);
    // Counts the mini-levels that could be read, unlike the reward check below, which counts those
    // the file lists.
    CheckShowcaseRoom(static_cast<int>(day->miniLevels.size()), file, errors);
    // Reward numbers count the boxes the file lists, sound or not.
    day->rewards = ReadRewards(*doc, file, static_cast<int>((*doc)["miniLevels"].size()), catalogue, errors);
    if (errors.list().size() != before) return std::nullopt;
    return day;
}
