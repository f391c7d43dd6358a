/*
 * Turns the food catalogue's JSON into a table indexed by food kind, refusing it whole if anything
 * is wrong, and packs that table into bytes and back. ReadFoodCatalogue parses entries through
 * ReadFood and ReadPrimitive, which add their errors to one shared list and read on, so that one
 * pass reports many problems; growth of that list is what counts as failure. The check that kinds
 * look different from above runs only in ValidateFoodCatalog, after a successful read.
 * SaveFoodCatalogue and RestoreFoodCatalogue bypass the JSON and must agree on the order of
 * fields.
 */
#include "content/food_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "content/json_file.h"
#include "content/json_reader.h"
#include "content/kept_bytes.h"

using nlohmann::json;

namespace {

// Bounds the look both when it is read from JSON and when it is restored from kept bytes.
constexpr size_t kMaxPrimitives = 32;
// Authoring slack when a look is checked against its footprint and the floor.
constexpr float kFitTolerance = 0.02f;
// Compared without kFitTolerance: a look may dip to y = -0.01, but one that reaches y = 2.01 is
// refused.
constexpr float kMaxHeight = 2.0f;

// The third member, when true, leaves out the lower bound itself: a SpawnOffset of 0 is refused,
// while Calories of 0 pass.
constexpr Range kSpawnOffset{0.0, 4.0, true};
constexpr Range kCalories{0.0, 5000.0, false};
constexpr Range kSnappyMove{0.0, 100.0, false};
constexpr Range kAudioPitchIncrement{0.0, 3.0, false};
constexpr Range kPosition{-3.0, 3.0, false};
constexpr Range kRotation{-360.0, 360.0, false};
constexpr Range kScale{0.0, 4.0, true};
constexpr Range kCapsuleLength{1.0, 50.0, false};
constexpr Range kCornerRadius{0.0, 0.5, false};
constexpr Range kTorusRadius{0.0, 1.0, true};

// Reads all the fields before deciding, so that one broken field does not hide the errors of the
// others. Gives nothing if any error was recorded on the way; the caller then has no primitive to
// add.
std::optional<FoodPrimitive> ReadPrimitive(const json& j, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    if (!j.is_object()) {
        errors.Add(file, ptr, "must be an object with \"mesh\", \"scale\" and \"colour\"");
        return std::nullopt;
    }
    JsonReader in(file, errors);
    // Errors of earlier entries are already in the shared list, so failure is judged from this
    // mark on, not by whether the list is empty.
    const size_t before = in.Mark();
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"mesh", "position", "rotation", "scale", "colour", "length", "cornerRadius", "majorRadius", "minorRadius"},
                        "unknown field of a look primitive");
    FoodPrimitive p;
    const auto mesh = r.Name<MeshKind>("mesh", FromString<MeshKind>, "mesh");
    const auto position = r.Vec3("position", kPosition, glm::vec3(0.0f));
    const auto rotation = r.Vec3("rotation", kRotation, glm::vec3(0.0f));
    const auto scale = r.Vec3("scale", kScale, std::nullopt);
    const auto colour = r.Colour("colour");

    // Shape parameters belong to one kind each; on another kind they would silently do nothing.
    const struct {
        const char* key;
        MeshKind kind;
        Range range;
        // Points into p.shape, so an accepted number lands in the primitive at once and an absent
        // one leaves the shape's default standing.
        float* value;
    } params[] = {{"length", MeshKind::Capsule, kCapsuleLength, &p.shape.length},
                  {"cornerRadius", MeshKind::RoundedBox, kCornerRadius, &p.shape.cornerRadius},
                  {"majorRadius", MeshKind::Torus, kTorusRadius, &p.shape.majorRadius},
                  {"minorRadius", MeshKind::Torus, kTorusRadius, &p.shape.minorRadius}};
    for (const auto& param : params) {
        if (!r.Optional(param.key)) continue;
        // With an unreadable mesh name there is no kind to compare with, so the parameter is still
        // read and checked against its range.
        if (mesh && *mesh != param.kind)
            r.Bad(param.key, std::string("applies to a ") + ToString(param.kind) + " only, not a " + ToString(*mesh));
        else *param.value = static_cast<float>(r.Number(param.key, param.range, *param.value).value_or(*param.value));
    }
    // Compares the final values, defaults included, so giving only one of the two radii can fail
    // here as well. An unreadable mesh equals no kind and skips the test.
    if (mesh == MeshKind::Torus && p.shape.minorRadius > p.shape.majorRadius)
        r.Bad("minorRadius", "must be at most the majorRadius " + FormatNumber(p.shape.majorRadius));
    // Must come before the dereferences below: they rely on each failed read having recorded an
    // error.
    if (in.FailedSince(before)) return std::nullopt;

    p.shape.kind = *mesh;
    p.position = *position;
    p.rotation = *rotation;
    p.scale = *scale;
    p.colour = *colour;
    return p;
}

// A look must rest on the floor of its slot and stay inside it, or it would poke into the
// neighbouring slots and walls once placed.
void CheckFit(const FoodItemData& d, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    // Bounds of the whole look, all its primitives together, so one primitive sticking out fails
    // the food.
    const Bounds b = LookBounds(d.look);
    glm::vec2 cells = FootprintSize(d.RequiredPlacementType);
    // Free-laid food has no footprint of its own and is held to a single cell.
    if (d.RequiredPlacementType == PlacementType::none) cells = {1.0f, 1.0f};
    // The look is centred on its slot, so half the footprint lies to each side: one cell gives 0.5
    // + 0.02 = 0.52, and a look from x -0.4 to 0.53 is refused. The footprint's y is the depth
    // along z.
    const float halfX = 0.5f * cells.x + kFitTolerance;
    const float halfZ = 0.5f * cells.y + kFitTolerance;
    const std::string span = "x " + FormatNumber(b.min.x) + " to " + FormatNumber(b.max.x) + ", y " + FormatNumber(b.min.y) + " to " +
                             FormatNumber(b.max.y) + ", z " + FormatNumber(b.min.z) + " to " + FormatNumber(b.max.z);
    if (b.min.x < -halfX || b.max.x > halfX || b.min.z < -halfZ || b.max.z > halfZ)
        errors.Add(file, ptr,
                   "spans " + span + ": does not fit the " + FormatNumber(cells.x) + " by " + FormatNumber(cells.y) + " footprint of " +
                       ToString(d.RequiredPlacementType));
    if (b.min.y < -kFitTolerance) errors.Add(file, ptr, "spans " + span + ": reaches below the floor at y = 0");
    if (b.max.y > kMaxHeight) errors.Add(file, ptr, "spans " + span + ": is taller than " + FormatNumber(kMaxHeight));
}

// Reads one entry in two stages: first the fields and primitives, then the fit of the finished
// look. The second needs the placement type and the complete look, so it runs only when the first
// left no error.
std::optional<FoodItemData> ReadFood(const json& j, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    if (!j.is_object()) {
        errors.Add(file, ptr, "must be an object describing one kind of food");
        return std::nullopt;
    }
    JsonReader in(file, errors);
    const size_t before = in.Mark();
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"Type", "SpawnOffset", "LockRotation", "TapAndReleaseToPlaceOnly", "Calories", "SnappyMove", "IgnoreBorders",
                         "CheckFoodTouching", "CanStack", "RequiredPlacementType", "AudioPitchIncrement", "look"},
                        "unknown field of a food");
    FoodItemData d;
    const auto type = r.Name<FoodItemType>("Type", FromString<FoodItemType>, "food type");
    const auto spawnOffset = r.Number("SpawnOffset", kSpawnOffset);
    const auto lockRotation = r.Bool("LockRotation");
    const auto tapAndRelease = r.Bool("TapAndReleaseToPlaceOnly");
    const auto calories = r.Integer("Calories", kCalories);
    const auto snappyMove = r.Number("SnappyMove", kSnappyMove);
    const auto ignoreBorders = r.Bool("IgnoreBorders");
    const auto checkTouching = r.Bool("CheckFoodTouching");
    const auto canStack = r.Bool("CanStack");
    const auto placement = r.Name<PlacementType>("RequiredPlacementType", FromString<PlacementType>, "placement type");
    const auto pitch = r.Number("AudioPitchIncrement", kAudioPitchIncrement);

    // A primitive that fails is left out of the look, but its error makes the whole food fail
    // below, so a look with gaps is never measured or returned.
    r.Each("look", true, {1, kMaxPrimitives}, "primitives", [&](const json& entry, const std::string& at) {
        if (auto p = ReadPrimitive(entry, at, file, errors)) d.look.push_back(*p);
    });
    if (in.FailedSince(before)) return std::nullopt;

    d.Type = *type;
    d.SpawnOffset = static_cast<float>(*spawnOffset);
    d.LockRotation = *lockRotation;
    d.TapAndReleaseToPlaceOnly = *tapAndRelease;
    d.Calories = *calories;
    d.SnappyMove = static_cast<float>(*snappyMove);
    d.IgnoreBorders = *ignoreBorders;
    d.CheckFoodTouching = *checkTouching;
    d.CanStack = *canStack;
    d.RequiredPlacementType = *placement;
    d.AudioPitchIncrement = static_cast<float>(*pitch);
    // CheckFit returns nothing and only records errors, which is why the mark is tested once more
    // after it.
    CheckFit(d, r.At("look"), file, errors);
    if (in.FailedSince(before)) return std::nullopt;
    return d;
}

}  // namespace

const FoodItemData* FoodCatalogue::Find(FoodItemType type) const {
    // Widened to a signed type so that a value below zero fails the range test instead of wrapping
    // to a huge index. An empty catalogue has size 0 and so gives null for any type.
    const auto i = static_cast<int64_t>(type);
    return i >= 0 && i < static_cast<int64_t>(m_items.size()) ? &m_items[static_cast<size_t>(i)] : nullptr;
}

const FoodItemData& FoodCatalogue::Get(FoodItemType type) const {
    if (const FoodItemData* d = Find(type)) return *d;
    throw std::out_of_range(std::string("no food data for \"") + ToString(type) + "\"");
}

namespace {

// What of a look shows from above, where the player sees it from while packing: the primitives
// whose top is not under a higher one at its middle, by mesh and colour.
struct TopView {
    std::vector<std::pair<int, uint32_t>> parts;  // mesh kind and packed colour, sorted
    // In the order of the look, while parts is sorted: the same index in the two need not mean the
    // same primitive.
    std::vector<glm::vec3> colours;
};
// Boxes every primitive first, then tests each against all the others. A part is hidden only by
// one with a higher top, so the highest is always kept and a look with primitives never gives an
// empty view.
TopView SeenFromAbove(const std::vector<FoodPrimitive>& look) {
    struct Box {
        glm::vec3 min, max;
    };
    std::vector<Box> boxes;
    for (const FoodPrimitive& p : look) {
        // Starts inside out, so that the first corner sets both min and max.
        Box b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
        const Bounds mesh = MeshBounds(p.shape);
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose min or max on x, y and z: c = 5 takes max x, min y and
            // max z. All eight corners are needed, since after a rotation any of them may be the
            // outermost.
            const glm::vec3 local{c & 1 ? mesh.max.x : mesh.min.x, c & 2 ? mesh.max.y : mesh.min.y, c & 4 ? mesh.max.z : mesh.min.z};
            // Scale comes before rotation, so it stretches the mesh along its own axes; position
            // is added last.
            const glm::vec3 corner = p.Rotation() * (local * p.scale);
            b.min = glm::min(b.min, p.position + corner);
            b.max = glm::max(b.max, p.position + corner);
        }
        boxes.push_back(b);
    }
    TopView view;
    for (size_t i = 0; i < look.size(); ++i) {
        const glm::vec2 middle{(boxes[i].min.x + boxes[i].max.x) * 0.5f, (boxes[i].min.z + boxes[i].max.z) * 0.5f};
        bool hidden = false;
        const glm::vec2 size{boxes[i].max.x - boxes[i].min.x, boxes[i].max.z - boxes[i].min.z};
        for (size_t j = 0; j < look.size() && !hidden; ++j) {
            // Under a higher part about as wide, around its middle (a rounded shape covers less
            // than its box): a small cap on a large bottle leaves the bottle in sight.
            const glm::vec2 other{boxes[j].max.x - boxes[j].min.x, boxes[j].max.z - boxes[j].min.z};
            const glm::vec2 centre{(boxes[j].min.x + boxes[j].max.x) * 0.5f, (boxes[j].min.z + boxes[j].max.z) * 0.5f};
            // A ring has a hole in its middle, so it never hides what lies under it.
            const bool ring = look[j].shape.kind == MeshKind::Torus;
            // A cap 0.3 wide on a bottle 0.8 wide fails 0.3 >= 0.64, so the bottle stays in view.
            // A lid 0.7 wide passes that, and hides the bottle if the bottle's middle is within
            // 0.35 * 0.7 = 0.245 of the lid's on both axes. The 0.01 keeps parts with level tops
            // from hiding each other.
            hidden = j != i && !ring && boxes[j].max.y > boxes[i].max.y + 0.01f && other.x >= 0.8f * size.x && other.y >= 0.8f * size.y &&
                     std::abs(middle.x - centre.x) < 0.35f * other.x && std::abs(middle.y - centre.y) < 0.35f * other.y;
        }
        if (hidden) continue;
        // Rounded to whole channel steps so that equal colours compare equal as integers: (1, 0.5,
        // 0) becomes 255, 128, 0 and packs to 0xFF8000. Alpha is dropped.
        const glm::ivec3 rgb = glm::ivec3(glm::round(glm::vec3(look[i].colour) * 255.0f));
        view.parts.push_back({static_cast<int>(look[i].shape.kind), static_cast<uint32_t>(rgb.r << 16 | rgb.g << 8 | rgb.b)});
        view.colours.push_back(glm::vec3(look[i].colour));
    }
    // Sorted so that two looks listing the same parts in a different order compare equal. Size and
    // position are not part of the comparison.
    std::sort(view.parts.begin(), view.parts.end());
    return view;
}

// The box floor and the table the food is seen on (the box layouts' and the kitchen's own).
constexpr glm::vec3 kBoxFloor{1.0f, 246.0f / 255.0f, 236.0f / 255.0f};
constexpr glm::vec3 kTable{242.0f / 255.0f, 215.0f / 255.0f, 182.0f / 255.0f};
// White, for example, is only about 0.08 from kBoxFloor and so does not stand out.
constexpr float kStandsOut = 0.25f;  // distance in RGB (0 to 1 on each channel)

// Food the player must tell apart at a glance: no two kinds look the same from above, and each
// shows something that is neither the box floor's colour nor the table's.
void CheckLooksApart(const FoodCatalogue& catalogue, const json& doc, const std::string& file, AssetErrors& errors) {
    // Where each kind stands in the file, for the error's pointer.
    std::array<size_t, kFoodItemTypeCount> at{};
    // Relies on ReadFoodCatalogue having accepted doc: foods exists, its entries are objects and
    // each kind occurs once, so every slot of at is filled.
    const json& foods = doc.at("foods");
    for (size_t i = 0; i < foods.size(); ++i)
        if (const auto t = FromString<FoodItemType>(foods[i].value("Type", std::string()))) at[static_cast<size_t>(*t)] = i;
    std::vector<TopView> views(kFoodItemTypeCount);
    // Starts at 1, so the kind with value 0 is neither checked nor compared with others.
    for (int t = 1; t < kFoodItemTypeCount; ++t) {
        const FoodItemData& food = catalogue.Get(static_cast<FoodItemType>(t));
        if (food.look.empty()) continue;
        views[t] = SeenFromAbove(food.look);
        const std::string ptr = "/foods/" + std::to_string(at[static_cast<size_t>(t)]) + "/look";
        // One visible part is enough, but that same part must be far from both backgrounds; being
        // far from one in one part and from the other in another does not count.
        const bool standsOut = std::any_of(views[t].colours.begin(), views[t].colours.end(), [](glm::vec3 c) {
            return glm::distance(c, kBoxFloor) >= kStandsOut && glm::distance(c, kTable) >= kStandsOut;
        });
        if (!standsOut) errors.Add(file, ptr, "seen from above, shows only the colours of the box floor and the table");
        // Looks back at lower kinds only, whose views are already filled, so each pair is reported
        // once, at the higher kind.
        for (int o = 1; o < t; ++o)
            if (!views[o].parts.empty() && views[o].parts == views[t].parts)
                errors.Add(file, ptr, std::string("looks the same from above as \"") + ToString(static_cast<FoodItemType>(o)) + "\"");
    }
}

}  // namespace

bool ReadFoodCatalogue(const json& doc, const std::string& file, FoodCatalogue& out, AssetErrors& errors) {
    // The caller's list may already hold errors from elsewhere; only those added from here on
    // refuse the catalogue.
    const size_t before = errors.list().size();
    if (!doc.is_object()) {
        errors.Add(file, "", "must be an object with a \"foods\" array");
        return false;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "foods") errors.Add(file, "/" + PointerToken(key), "unknown key of the food catalogue");
    const auto foods = doc.find("foods");
    if (foods == doc.end() || !foods->is_array()) {
        errors.Add(file, "/foods", "missing or not an array of foods");
        return false;
    }

    // Entries may come in any order, so each is put in the slot of its kind; a slot stays empty
    // until its entry has been read without error.
    std::vector<std::optional<FoodItemData>> byType(kFoodItemTypeCount);
    std::array<int64_t, kFoodItemTypeCount> firstAt;
    // Zero is a real position in the array, so -1 marks a kind not met yet.
    firstAt.fill(-1);
    for (size_t i = 0; i < foods->size(); ++i) {
        const std::string ptr = "/foods/" + std::to_string(i);
        const json& entry = (*foods)[i];
        // Duplicates are told apart by Type alone, even when the rest of the entry is broken.
        std::optional<FoodItemType> type;
        if (entry.is_object())
            if (auto t = entry.find("Type"); t != entry.end() && t->is_string()) type = FromString<FoodItemType>(t->get<std::string>());
        if (type) {
            // Recorded before the entry is read in full, so a kind whose entry is broken is not
            // also reported as missing. With Banana at 2 and again at 7, the error stands at
            // /foods/7/Type and names /foods/2.
            int64_t& first = firstAt[static_cast<size_t>(*type)];
            if (first >= 0) {
                errors.Add(file, ptr + "/Type",
                           std::string("kind \"") + ToString(*type) + "\" is listed twice (first at /foods/" + std::to_string(first) + ")");
                continue;
            }
            first = static_cast<int64_t>(i);
        }
        // An entry without a readable Type gets here too, so that ReadFood reports that along with
        // its other errors.
        if (auto d = ReadFood(entry, ptr, file, errors)) byType[static_cast<size_t>(d->Type)] = std::move(*d);
    }
    for (int t = 0; t < kFoodItemTypeCount; ++t)
        if (firstAt[static_cast<size_t>(t)] < 0)
            errors.Add(file, "/foods", std::string("missing kind \"") + ToString(static_cast<FoodItemType>(t)) + "\"");

    // Past this line each slot is filled: no kind is missing, and a failed ReadFood would have
    // left an error. The dereference of the slots below depends on it.
    if (errors.list().size() != before) return false;
    FoodCatalogue loaded;
    loaded.m_items.reserve(kFoodItemTypeCount);
    // Pushed in order of kind, which makes the index equal the FoodItemType value, as Find
    // expects.
    for (auto& d : byType) loaded.m_items.push_back(std::move(*d));
    out = std::move(loaded);
    return true;
}

bool LoadFoodCatalogue(const std::filesystem::path& assetsDir, FoodCatalogue& out, AssetErrors& errors) {
    const auto doc = ReadJsonFile(assetsDir, FoodCatalogue::kFile, errors);
    return doc && ReadFoodCatalogue(*doc, FoodCatalogue::kFile, out, errors);
}

// The error list is local, so it is moved into the exception to outlive this call.
FoodCatalogue LoadFoodCatalogue(const std::filesystem::path& assetsDir) {
    FoodCatalogue catalogue;
    AssetErrors errors;
    if (!LoadFoodCatalogue(assetsDir, catalogue, errors)) throw AssetLoadError(std::move(errors));
    return catalogue;
}

// Stricter than loading: a catalogue with two kinds that look alike still loads, but fails here.
// The parsed catalogue itself is thrown away.
bool ValidateFoodCatalog(const std::filesystem::path& assetsDir, AssetErrors& errors) {
    const auto doc = ReadJsonFile(assetsDir, FoodCatalogue::kFile, errors);
    FoodCatalogue scratch;
    // CheckLooksApart must not run after a failed read: scratch would be empty and Get would
    // throw.
    if (!doc || !ReadFoodCatalogue(*doc, FoodCatalogue::kFile, scratch, errors)) return false;
    const size_t before = errors.list().size();
    CheckLooksApart(scratch, *doc, FoodCatalogue::kFile, errors);
    return errors.list().size() == before;
}

// --- the catalogue kept between launches ------------------------------------------------------------

namespace {

// A primitive is kept as it lies in memory: a field added to it is kept too.
static_assert(std::is_trivially_copyable_v<FoodPrimitive>);

// Reads n floats in a row from v; callers pass the first component of a vector to cover all its
// components.
bool Finite(const float* v, size_t n) {
    return std::all_of(v, v + n, [](float f) { return std::isfinite(f); });
}

// What the file's checks promise of a primitive, so that kept bytes can never give more.
bool Sound(const FoodPrimitive& p) {
    // Compared as a signed number, so that a negative value in the bytes is caught as well as one
    // past the last mesh kind.
    const auto kind = static_cast<int32_t>(p.shape.kind);
    return kind >= 0 && kind < static_cast<int32_t>(NamesOf<MeshKind>().size()) && Finite(&p.shape.cornerRadius, 1) &&
           Finite(&p.shape.majorRadius, 1) && Finite(&p.shape.minorRadius, 1) && Finite(&p.shape.length, 1) && Finite(&p.position.x, 3) &&
           Finite(&p.rotation.x, 3) && Finite(&p.scale.x, 3) && Finite(&p.colour.x, 4);
}

}  // namespace

// Writes the kinds in order, each with its primitive count ahead of the primitives.
// RestoreFoodCatalogue takes the fields back in exactly this order, so a field of FoodItemData
// added, removed or moved here must change there too.
void SaveFoodCatalogue(const FoodCatalogue& catalogue, KeptWriter& out) {
    out.Put(static_cast<uint32_t>(catalogue.all().size()));
    for (const FoodItemData& d : catalogue.all()) {
        out.Put(d.Type);
        out.Put(d.SpawnOffset);
        out.Put(d.LockRotation);
        out.Put(d.TapAndReleaseToPlaceOnly);
        out.Put(d.Calories);
        out.Put(d.SnappyMove);
        out.Put(d.IgnoreBorders);
        out.Put(d.CheckFoodTouching);
        out.Put(d.CanStack);
        out.Put(d.RequiredPlacementType);
        out.Put(d.AudioPitchIncrement);
        out.Put(static_cast<uint32_t>(d.look.size()));
        for (const FoodPrimitive& p : d.look) out.Put(p);
    }
}

std::optional<FoodCatalogue> RestoreFoodCatalogue(KeptReader& in) {
    uint32_t count = 0;
    // Bytes holding a different number of kinds are refused before anything is allocated for them.
    if (!in.Take(count) || count != kFoodItemTypeCount) return std::nullopt;
    FoodCatalogue out;
    out.m_items.resize(count);
    for (uint32_t t = 0; t < count; ++t) {
        FoodItemData& d = out.m_items[t];
        uint32_t primitives = 0;
        // The chain runs left to right and stops at the first failed Take, so its order is the
        // order of reading and must mirror the Put calls.
        if (!in.Take(d.Type) || !in.Take(d.SpawnOffset) || !in.Take(d.LockRotation) || !in.Take(d.TapAndReleaseToPlaceOnly) ||
            !in.Take(d.Calories) || !in.Take(d.SnappyMove) || !in.Take(d.IgnoreBorders) || !in.Take(d.CheckFoodTouching) ||
            !in.Take(d.CanStack) || !in.Take(d.RequiredPlacementType) || !in.Take(d.AudioPitchIncrement) || !in.Take(primitives))
            return std::nullopt;
        const auto placement = static_cast<int32_t>(d.RequiredPlacementType);
        // Type must equal its slot, or Find would return the data of another kind. The limit on
        // primitives has to be tested before the resize below, so that a garbled count cannot ask
        // for a huge allocation.
        if (static_cast<uint32_t>(d.Type) != t || placement < 0 || placement >= kPlacementTypeCount || primitives < 1 ||
            primitives > kMaxPrimitives || !Finite(&d.SpawnOffset, 1) || !Finite(&d.SnappyMove, 1) || !Finite(&d.AudioPitchIncrement, 1))
            return std::nullopt;
        d.look.resize(primitives);
        // One bad primitive gives up the whole catalogue; the part already filled is dropped with
        // the local.
        for (FoodPrimitive& p : d.look)
            if (!in.Take(p) || !Sound(p)) return std::nullopt;
    }
    return out;
}
