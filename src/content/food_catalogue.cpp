/*
 * Turns a parsed catalogue document into food data indexed by FoodItemType, or into errors.
 * ReadFoodCatalogue walks the foods array, ReadFood checks one entry and has ReadPrimitive read
 * each piece of its look, and CheckFit then measures the complete look against its footprint.
 * Problems go into one shared AssetErrors and reading carries on where it can, so a single run can
 * report many of them. A stage counts as failed when errors were added since it began, and the
 * caller's catalogue is replaced only after a pass that added none.
 */
#include "content/food_catalogue.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "content/json_file.h"
#include "content/json_reader.h"

using nlohmann::json;

namespace {

// Upper limit on the "look" array; the lower limit of 1 is given where the array is read, so an
// empty look is refused.
constexpr size_t kMaxPrimitives = 32;
// Authoring slack when a look is checked against its footprint and the floor.
constexpr float kFitTolerance = 0.02f;
// Compared without kFitTolerance, unlike the sides and the floor: a look reaching 2.01 is already
// too tall.
constexpr float kMaxHeight = 2.0f;

// The third value makes the lower bound exclusive: an offset of 0 is refused here, while 4 is
// accepted. Ranges ending in false accept both ends.
constexpr NumberRange kSpawnOffset{0.0, 4.0, true};
constexpr NumberRange kCalories{0.0, 5000.0, false};
constexpr NumberRange kSnappyMove{0.0, 100.0, false};
constexpr NumberRange kAudioPitchIncrement{0.0, 3.0, false};
constexpr NumberRange kPosition{-3.0, 3.0, false};
constexpr NumberRange kRotation{-360.0, 360.0, false};
constexpr NumberRange kScale{0.0, 4.0, true};
constexpr NumberRange kCapsuleLength{1.0, 50.0, false};
constexpr NumberRange kCornerRadius{0.0, 0.5, false};
constexpr NumberRange kTorusRadius{0.0, 1.0, true};

// Reads all fields before deciding, so several mistakes in one primitive are reported together.
// The result is empty if any of them failed.
std::optional<FoodPrimitive> ReadPrimitive(const json& j, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    if (!j.is_object()) {
        errors.Add(file, ptr, "must be an object with \"mesh\", \"scale\" and \"colour\"");
        return std::nullopt;
    }
    JsonReader in(file, errors);
    // Remembers where the error list stood, so that errors left by earlier entries do not fail
    // this one.
    const size_t before = in.Mark();
    ObjectReader r(in, j, ptr);
    r.ReportUnknownKeys({"mesh", "position", "rotation", "scale", "colour", "length", "cornerRadius", "majorRadius", "minorRadius"},
                        "unknown field of a look primitive");
    FoodPrimitive p;
    const auto mesh = r.Name<MeshKind>("mesh", MeshKindFromString, "mesh");
    // Position and rotation have a zero fallback and may be left out; scale has none and is
    // therefore required.
    const auto position = r.Vec3("position", kPosition, glm::vec3(0.0f));
    const auto rotation = r.Vec3("rotation", kRotation, glm::vec3(0.0f));
    const auto scale = r.Vec3("scale", kScale, std::nullopt);
    const auto colour = r.Colour("colour");

    // Shape parameters belong to one kind each; on another kind they would silently do nothing.
    const struct {
        const char* key;
        MeshKind kind;
        NumberRange range;
        float* value;
    } params[] = {{"length", MeshKind::Capsule, kCapsuleLength, &p.shape.length},
                  {"cornerRadius", MeshKind::RoundedBox, kCornerRadius, &p.shape.cornerRadius},
                  {"majorRadius", MeshKind::Torus, kTorusRadius, &p.shape.majorRadius},
                  {"minorRadius", MeshKind::Torus, kTorusRadius, &p.shape.minorRadius}};
    // An absent parameter keeps the default already in p.shape. A present one must match the mesh:
    // "length" on a Torus is reported as belonging to a Capsule. When the mesh itself could not be
    // read, the kind cannot be compared, so only the number's range is checked.
    for (const auto& param : params) {
        if (!r.Optional(param.key)) continue;
        if (mesh && *mesh != param.kind)
            r.Bad(param.key, std::string("applies to a ") + ToString(param.kind) + " only, not a " + ToString(*mesh));
        else *param.value = static_cast<float>(r.Number(param.key, param.range, *param.value).value_or(*param.value));
    }
    // Runs after the loop because it needs both radii. If only one is given, it is compared with
    // the default of the other.
    if (mesh == MeshKind::Torus && p.shape.minorRadius > p.shape.majorRadius)
        r.Bad("minorRadius", "must be at most the majorRadius " + FormatNumber(p.shape.majorRadius));
    // The dereferences below depend on this return: a field that could not be read is empty and
    // has left an error behind.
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
    // The bounds cover the whole look, so one primitive sticking out is enough to fail it. The
    // error carries the full span, which shows the author how far to move or shrink things.
    const Bounds b = LookBounds(d.look);
    glm::vec2 cells = FootprintSize(d.RequiredPlacementType);
    // Food without a required placement has no footprint of its own to test against, so it is held
    // to a single cell.
    if (d.RequiredPlacementType == PlacementType::none) cells = {1.0f, 1.0f};
    // The footprint is centred on the origin, so each side gets half of it plus the slack. One
    // cell allows x from -0.52 to 0.52.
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

// Works in two steps: first the fields and primitives on their own, then the fit of the assembled
// look. The second step runs only when the first found nothing wrong.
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
    const auto type = r.Name<FoodItemType>("Type", FoodItemTypeFromString, "food type");
    const auto spawnOffset = r.Number("SpawnOffset", kSpawnOffset);
    const auto lockRotation = r.Bool("LockRotation");
    const auto tapAndRelease = r.Bool("TapAndReleaseToPlaceOnly");
    const auto calories = r.Integer("Calories", kCalories);
    const auto snappyMove = r.Number("SnappyMove", kSnappyMove);
    const auto ignoreBorders = r.Bool("IgnoreBorders");
    const auto checkTouching = r.Bool("CheckFoodTouching");
    const auto canStack = r.Bool("CanStack");
    const auto placement = r.Name<PlacementType>("RequiredPlacementType", PlacementTypeFromString, "placement type");
    const auto pitch = r.Number("AudioPitchIncrement", kAudioPitchIncrement);

    // A primitive that fails is left out of d.look, but its errors make the check below reject the
    // food, so a partly read look never gets further.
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
    // Must come after RequiredPlacementType and the look are filled in, since CheckFit takes the
    // footprint from one and the bounds from the other. It reports only through the error list,
    // hence the second FailedSince.
    CheckFit(d, r.At("look"), file, errors);
    if (in.FailedSince(before)) return std::nullopt;
    return d;
}

}  // namespace

// The enum value is the index into m_items. Widening to a signed 64-bit number lets negative
// values and values past the end both fail the test, and an empty catalogue gives null for any
// type.
const FoodItemData* FoodCatalogue::Find(FoodItemType type) const {
    const auto i = static_cast<int64_t>(type);
    return i >= 0 && i < static_cast<int64_t>(m_items.size()) ? &m_items[static_cast<size_t>(i)] : nullptr;
}

const FoodItemData& FoodCatalogue::Get(FoodItemType type) const {
    if (const FoodItemData* d = Find(type)) return *d;
    throw std::out_of_range(std::string("no food data for \"") + ToString(type) + "\"");
}

bool ReadFoodCatalogue(const json& doc, const std::string& file, FoodCatalogue& out, AssetErrors& errors) {
    // The list may already hold errors from other files; comparing against this count judges this
    // document alone.
    const size_t before = errors.list().size();
    if (!doc.is_object()) {
        errors.Add(file, "", "must be an object with a \"foods\" array");
        return false;
    }
    // An unknown key is reported but does not stop the reading, so the foods are still checked in
    // the same run.
    for (const auto& [key, value] : doc.items())
        if (key != "foods") errors.Add(file, "/" + PointerToken(key), "unknown key of the food catalogue");
    const auto foods = doc.find("foods");
    if (foods == doc.end() || !foods->is_array()) {
        errors.Add(file, "/foods", "missing or not an array of foods");
        return false;
    }

    // One slot per kind, filled in whatever order the file lists them. This is what lets the
    // result follow the enum order.
    std::vector<std::optional<FoodItemData>> byType(kFoodItemTypeCount);
    std::array<int64_t, kFoodItemTypeCount> firstAt;
    // -1 marks a kind not seen yet; otherwise the entry holds the index of its first listing,
    // which the duplicate error quotes.
    firstAt.fill(-1);
    for (size_t i = 0; i < foods->size(); ++i) {
        const std::string ptr = "/foods/" + std::to_string(i);
        const json& entry = (*foods)[i];
        // Duplicates are told apart by Type alone, even when the rest of the entry is broken.
        std::optional<FoodItemType> type;
        if (entry.is_object())
            if (auto t = entry.find("Type"); t != entry.end() && t->is_string()) type = FoodItemTypeFromString(t->get<std::string>());
        if (type) {
            int64_t& first = firstAt[static_cast<size_t>(*type)];
            if (first >= 0) {
                errors.Add(file, ptr + "/Type",
                           std::string("kind \"") + ToString(*type) + "\" is listed twice (first at /foods/" + std::to_string(first) + ")");
                // The first listing wins and the repeated entry is not read any further, so only
                // its repetition is reported.
                continue;
            }
            // Recorded before the entry is read, so a kind whose entry is broken is not also
            // reported as missing.
            first = static_cast<int64_t>(i);
        }
        if (auto d = ReadFood(entry, ptr, file, errors)) byType[static_cast<size_t>(d->Type)] = std::move(*d);
    }
    // Relies on the enum values running from 0 to kFoodItemTypeCount - 1 without gaps.
    for (int t = 0; t < kFoodItemTypeCount; ++t)
        if (firstAt[static_cast<size_t>(t)] < 0)
            errors.Add(file, "/foods", std::string("missing kind \"") + ToString(static_cast<FoodItemType>(t)) + "\"");

    // Past this point every slot is filled: no kind was missing or repeated, and an entry that
    // failed to read would have added an error. The unchecked dereference in the loop below
    // depends on that.
    if (errors.list().size() != before) return false;
    FoodCatalogue loaded;
    loaded.m_items.reserve(kFoodItemTypeCount);
    for (auto& d : byType) loaded.m_items.push_back(std::move(*d));
    // Assigned last, so a failed read leaves the caller's previous catalogue as it was.
    out = std::move(loaded);
    return true;
}

bool LoadFoodCatalogue(const std::filesystem::path& assetsDir, FoodCatalogue& out, AssetErrors& errors) {
    const auto doc = ReadJsonFile(assetsDir, FoodCatalogue::kFile, errors);
    // An unreadable file stops here, with the reason already added by ReadJsonFile.
    return doc && ReadFoodCatalogue(*doc, FoodCatalogue::kFile, out, errors);
}

FoodCatalogue LoadFoodCatalogue(const std::filesystem::path& assetsDir) {
    FoodCatalogue catalogue;
    AssetErrors errors;
    // Three arguments select the overload that returns bool. The collected errors move into the
    // exception, so the catcher gets the full list.
    if (!LoadFoodCatalogue(assetsDir, catalogue, errors)) throw AssetLoadError(std::move(errors));
    return catalogue;
}

bool ValidateFoodCatalog(const std::filesystem::path& assetsDir, AssetErrors& errors) {
    FoodCatalogue scratch;
    // The parsed catalogue is thrown away; only the verdict and the errors matter to this caller.
    return LoadFoodCatalogue(assetsDir, scratch, errors);
}
