#include "content/food_catalogue.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "content/json_file.h"

using nlohmann::json;

namespace {

constexpr size_t kMaxPrimitives = 32;
// Authoring slack when a look is checked against its footprint and the floor.
constexpr float kFitTolerance = 0.02f;
constexpr float kMaxHeight = 2.0f;

// A JSON pointer token: '~' and '/' inside keys are escaped, so the pointer leads back to the key.
std::string Token(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Range {
    double lo, hi;
    bool loOpen;  // lo itself is out of range
    bool Contains(double v) const { return std::isfinite(v) && (loOpen ? v > lo : v >= lo) && v <= hi; }
    std::string Describe() const { return (loOpen ? "above " : "from ") + Num(lo) + (loOpen ? " up to " : " to ") + Num(hi); }
};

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

const std::array<const char*, 12> kFoodKeys = {"Type",   "SpawnOffset", "LockRotation",      "TapAndReleaseToPlaceOnly",
                                               "Calories", "SnappyMove", "IgnoreBorders",     "CheckFoodTouching",
                                               "CanStack", "RequiredPlacementType", "AudioPitchIncrement", "look"};
const std::array<const char*, 9> kPrimitiveKeys = {"mesh",   "position",    "rotation",    "scale",      "colour",
                                                   "length", "cornerRadius", "majorRadius", "minorRadius"};

template <size_t N>
bool Known(const std::array<const char*, N>& keys, const std::string& key) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Reads one object's fields; each problem is reported once, at the field's pointer.
class ObjectReader {
public:
    ObjectReader(const json& obj, std::string ptr, const std::string& file, AssetErrors& errors)
        : m_obj(obj), m_ptr(std::move(ptr)), m_file(file), m_errors(errors) {}

    const std::string& ptr() const { return m_ptr; }
    std::string At(std::string_view key) const { return m_ptr + "/" + Token(key); }
    void Bad(std::string_view key, const std::string& what) { m_errors.Add(m_file, At(key), what); }

    const json* Optional(const char* key) const {
        auto it = m_obj.find(key);
        return it == m_obj.end() ? nullptr : &*it;
    }
    const json* Required(const char* key) {
        const json* j = Optional(key);
        if (!j) m_errors.Add(m_file, m_ptr, std::string("missing \"") + key + "\"");
        return j;
    }

    std::optional<bool> Bool(const char* key) {
        const json* j = Required(key);
        if (!j) return std::nullopt;
        if (!j->is_boolean()) { Bad(key, "must be true or false"); return std::nullopt; }
        return j->get<bool>();
    }
    std::optional<double> Number(const char* key, const Range& range) {
        const json* j = Required(key);
        return j ? CheckNumber(*j, At(key), range) : std::nullopt;
    }
    // Absent: `value` stays. Present but broken: reported, and false.
    bool OptionalNumber(const char* key, const Range& range, float& value) {
        const json* j = Optional(key);
        if (!j) return true;
        const auto v = CheckNumber(*j, At(key), range);
        if (v) value = static_cast<float>(*v);
        return v.has_value();
    }
    std::optional<int32_t> Integer(const char* key, const Range& range) {
        const json* j = Required(key);
        if (!j) return std::nullopt;
        // Unsigned numbers beyond the signed range must not wrap into range on the way in.
        if (!j->is_number_integer()) { Bad(key, "must be a whole number"); return std::nullopt; }
        const double v = j->is_number_unsigned() ? static_cast<double>(j->get<uint64_t>()) : static_cast<double>(j->get<int64_t>());
        if (!range.Contains(v)) { Bad(key, "must be " + range.Describe() + " (is " + Num(v) + ")"); return std::nullopt; }
        return static_cast<int32_t>(v);
    }
    template <class E>
    std::optional<E> Name(const char* key, std::optional<E> (*fromString)(std::string_view), const char* what) {
        const json* j = Required(key);
        if (!j) return std::nullopt;
        if (!j->is_string()) { Bad(key, std::string("must be the name of a ") + what); return std::nullopt; }
        const std::string name = j->get<std::string>();
        const auto v = fromString(name);
        if (!v) Bad(key, std::string("unknown ") + what + " \"" + name + "\"");
        return v;
    }
    std::optional<glm::vec3> Vec3(const char* key, const Range& range, std::optional<glm::vec3> fallback) {
        const json* j = fallback ? Optional(key) : Required(key);
        if (!j) return fallback;
        if (!j->is_array() || j->size() != 3) { Bad(key, "must be an array of 3 numbers"); return std::nullopt; }
        glm::vec3 out;
        bool ok = true;
        for (size_t i = 0; i < 3; ++i) {
            const auto v = CheckNumber((*j)[i], At(key) + "/" + std::to_string(i), range);
            if (v) out[static_cast<int>(i)] = static_cast<float>(*v);
            else ok = false;
        }
        return ok ? std::optional<glm::vec3>(out) : std::nullopt;
    }
    std::optional<glm::vec4> Colour(const char* key) {
        const json* j = Required(key);
        if (!j) return std::nullopt;
        const std::string s = j->is_string() ? j->get<std::string>() : std::string();
        bool ok = s.size() == 7 && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
        if (!ok) { Bad(key, "must be a colour \"#RRGGBB\""); return std::nullopt; }
        auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        return glm::vec4(byte(1), byte(3), byte(5), 1.0f);
    }

    template <size_t N>
    void ReportUnknownKeys(const std::array<const char*, N>& keys, const char* of) {
        for (const auto& [key, value] : m_obj.items())
            if (!Known(keys, key)) Bad(key, std::string("unknown field of ") + of);
    }

private:
    std::optional<double> CheckNumber(const json& j, const std::string& at, const Range& range) {
        if (!j.is_number()) { m_errors.Add(m_file, at, "must be a number"); return std::nullopt; }
        const double v = j.get<double>();
        if (!range.Contains(v)) { m_errors.Add(m_file, at, "must be " + range.Describe() + " (is " + Num(v) + ")"); return std::nullopt; }
        return v;
    }

    const json& m_obj;
    std::string m_ptr;
    const std::string& m_file;
    AssetErrors& m_errors;
};

std::optional<FoodPrimitive> ReadPrimitive(const json& j, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    if (!j.is_object()) {
        errors.Add(file, ptr, "must be an object with \"mesh\", \"scale\" and \"colour\"");
        return std::nullopt;
    }
    const size_t before = errors.list().size();
    ObjectReader r(j, ptr, file, errors);
    r.ReportUnknownKeys(kPrimitiveKeys, "a look primitive");
    FoodPrimitive p;
    const auto mesh = r.Name<MeshKind>("mesh", MeshKindFromString, "mesh");
    const auto position = r.Vec3("position", kPosition, glm::vec3(0.0f));
    const auto rotation = r.Vec3("rotation", kRotation, glm::vec3(0.0f));
    const auto scale = r.Vec3("scale", kScale, std::nullopt);
    const auto colour = r.Colour("colour");

    // Shape parameters belong to one kind each; on another kind they would silently do nothing.
    const struct {
        const char* key;
        MeshKind kind;
        Range range;
        float* value;
    } params[] = {{"length", MeshKind::Capsule, kCapsuleLength, &p.shape.length},
                  {"cornerRadius", MeshKind::RoundedBox, kCornerRadius, &p.shape.cornerRadius},
                  {"majorRadius", MeshKind::Torus, kTorusRadius, &p.shape.majorRadius},
                  {"minorRadius", MeshKind::Torus, kTorusRadius, &p.shape.minorRadius}};
    for (const auto& param : params) {
        if (!r.Optional(param.key)) continue;
        if (mesh && *mesh != param.kind)
            r.Bad(param.key, std::string("applies to a ") + ToString(param.kind) + " only, not a " + ToString(*mesh));
        else
            r.OptionalNumber(param.key, param.range, *param.value);
    }
    if (mesh == MeshKind::Torus && p.shape.minorRadius > p.shape.majorRadius)
        r.Bad("minorRadius", "must be at most the majorRadius " + Num(p.shape.majorRadius));
    if (errors.list().size() != before) return std::nullopt;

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
    const Bounds b = LookBounds(d.look);
    glm::vec2 cells = FootprintSize(d.RequiredPlacementType);
    if (d.RequiredPlacementType == PlacementType::none) cells = {1.0f, 1.0f};
    const float halfX = 0.5f * cells.x + kFitTolerance;
    const float halfZ = 0.5f * cells.y + kFitTolerance;
    const std::string span = "x " + Num(b.min.x) + " to " + Num(b.max.x) + ", y " + Num(b.min.y) + " to " + Num(b.max.y) + ", z " +
                             Num(b.min.z) + " to " + Num(b.max.z);
    if (b.min.x < -halfX || b.max.x > halfX || b.min.z < -halfZ || b.max.z > halfZ)
        errors.Add(file, ptr, "spans " + span + ": does not fit the " + Num(cells.x) + " by " + Num(cells.y) + " footprint of " +
                                  ToString(d.RequiredPlacementType));
    if (b.min.y < -kFitTolerance) errors.Add(file, ptr, "spans " + span + ": reaches below the floor at y = 0");
    if (b.max.y > kMaxHeight) errors.Add(file, ptr, "spans " + span + ": is taller than " + Num(kMaxHeight));
}

std::optional<FoodItemData> ReadFood(const json& j, const std::string& ptr, const std::string& file, AssetErrors& errors) {
    if (!j.is_object()) {
        errors.Add(file, ptr, "must be an object describing one kind of food");
        return std::nullopt;
    }
    const size_t before = errors.list().size();
    ObjectReader r(j, ptr, file, errors);
    r.ReportUnknownKeys(kFoodKeys, "a food");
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

    if (const json* look = r.Required("look")) {
        if (!look->is_array() || look->empty() || look->size() > kMaxPrimitives) {
            r.Bad("look", "must be an array of 1 to " + std::to_string(kMaxPrimitives) + " primitives");
        } else {
            for (size_t i = 0; i < look->size(); ++i)
                if (auto p = ReadPrimitive((*look)[i], r.At("look") + "/" + std::to_string(i), file, errors)) d.look.push_back(*p);
        }
    }
    if (errors.list().size() != before) return std::nullopt;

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
    CheckFit(d, r.At("look"), file, errors);
    if (errors.list().size() != before) return std::nullopt;
    return d;
}

}  // namespace

const FoodItemData* FoodCatalogue::Find(FoodItemType type) const {
    const auto i = static_cast<int64_t>(type);
    return i >= 0 && i < static_cast<int64_t>(m_items.size()) ? &m_items[static_cast<size_t>(i)] : nullptr;
}

const FoodItemData& FoodCatalogue::Get(FoodItemType type) const {
    if (const FoodItemData* d = Find(type)) return *d;
    throw std::out_of_range(std::string("no food data for \"") + ToString(type) + "\"");
}

bool ReadFoodCatalogue(const json& doc, const std::string& file, FoodCatalogue& out, AssetErrors& errors) {
    const size_t before = errors.list().size();
    if (!doc.is_object()) {
        errors.Add(file, "", "must be an object with a \"foods\" array");
        return false;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "foods") errors.Add(file, "/" + Token(key), "unknown key of the food catalogue");
    const auto foods = doc.find("foods");
    if (foods == doc.end() || !foods->is_array()) {
        errors.Add(file, "/foods", "missing or not an array of foods");
        return false;
    }

    std::vector<std::optional<FoodItemData>> byType(kFoodItemTypeCount);
    std::array<int64_t, kFoodItemTypeCount> firstAt;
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
                errors.Add(file, ptr + "/Type", std::string("kind \"") + ToString(*type) + "\" is listed twice (first at /foods/" +
                                                    std::to_string(first) + ")");
                continue;
            }
            first = static_cast<int64_t>(i);
        }
        if (auto d = ReadFood(entry, ptr, file, errors)) byType[static_cast<size_t>(d->Type)] = std::move(*d);
    }
    for (int t = 0; t < kFoodItemTypeCount; ++t)
        if (firstAt[static_cast<size_t>(t)] < 0)
            errors.Add(file, "/foods", std::string("missing kind \"") + ToString(static_cast<FoodItemType>(t)) + "\"");

    if (errors.list().size() != before) return false;
    FoodCatalogue loaded;
    loaded.m_items.reserve(kFoodItemTypeCount);
    for (auto& d : byType) loaded.m_items.push_back(std::move(*d));
    out = std::move(loaded);
    return true;
}

bool LoadFoodCatalogue(const std::filesystem::path& assetsDir, FoodCatalogue& out, AssetErrors& errors) {
    const auto doc = ReadJsonFile(assetsDir, FoodCatalogue::kFile, errors);
    return doc && ReadFoodCatalogue(*doc, FoodCatalogue::kFile, out, errors);
}

FoodCatalogue LoadFoodCatalogue(const std::filesystem::path& assetsDir) {
    FoodCatalogue catalogue;
    AssetErrors errors;
    if (!LoadFoodCatalogue(assetsDir, catalogue, errors)) throw AssetLoadError(std::move(errors));
    return catalogue;
}

bool ValidateFoodCatalog(const std::filesystem::path& assetsDir, AssetErrors& errors) {
    FoodCatalogue scratch;
    return LoadFoodCatalogue(assetsDir, scratch, errors);
}
