/*
 * Defines the look and layer code of each special item kind, and turns a special level's data into
 * scene nodes. ReadSpecialLevel parses items and layers, CheckSpecialLevel tests the outline
 * positions once the box size is known, and BuildSpecialLevel makes the outlines, an empty holder
 * and the rows of loose items. MakeSpecialBox then moves the outlines and the holder into the box,
 * while the setting with the loose items stays in the parts for the caller.
 * SpecialItemPlacerObject builds the hand separately. Components refer to nodes by path strings,
 * so node names and nesting must stay in step with those paths.
 */
#include "content/special_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "content/day_builder.h"
#include "content/scene_doc.h"

using scene_doc::Node;
using scene_doc::Value;
using namespace scene_doc;

namespace {

// --- the kinds -------------------------------------------------------------------------------------

glm::vec4 Hex(const char* rgb) {
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(rgb, "#%02x%02x%02x", &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Shorthand for the table below. Positions and scales are in the item's own units, which the
// node's scale later turns into world size; rotations are in degrees.
FoodPrimitive P(MeshKind kind, glm::vec3 pos, glm::vec3 scale, const char* colour, glm::vec3 rot = glm::vec3(0.0f)) {
    FoodPrimitive p;
    p.shape.kind = kind;
    p.position = pos;
    p.rotation = rot;
    p.scale = scale;
    p.colour = Hex(colour);
    // The one shape here that needs a corner radius; AddLook writes the field for this kind alone.
    if (kind == MeshKind::RoundedBox) p.shape.cornerRadius = 0.3f;
    return p;
}

// Layer codes: 1 the base, 2 fruit, 3 small fruit and vegetables, 4 the top.
std::array<SpecialItemKind, kSpecialItemTypeCount> MakeKinds() {
    using K = MeshKind;
    std::array<SpecialItemKind, kSpecialItemTypeCount> k;
    // Each slot gets its type from its index before any look is set, so a type that has no `set`
    // call below still reports the right type, with the default code and look.
    for (int i = 0; i < kSpecialItemTypeCount; ++i) k[i].type = static_cast<SpecialItemType>(i);
    // The layer code set here decides which layer of a level may hold an outline of the kind;
    // ReadSpecialLevel compares the two. `none` has code 0, below the 1 to 99 a level may use, so
    // it matches no layer.
    const auto set = [&](SpecialItemType t, int code, std::vector<FoodPrimitive> look) {
        k[static_cast<int>(t)].layerCode = code;
        k[static_cast<int>(t)].look = std::move(look);
    };
    set(SpecialItemType::none, 0, {P(K::RoundedBox, {0, 0.2f, 0}, {0.4f, 0.4f, 0.4f}, "#C8C2E0")});
    // A sandwich half: two slices of bread with ham, lettuce and cheese between.
    set(SpecialItemType::Sandwich, 1,
        {P(K::RoundedBox, {0, 0.07f, 0}, {1.7f, 0.14f, 1.1f}, "#F3D9A4"), P(K::RoundedBox, {0, 0.17f, 0}, {1.66f, 0.07f, 1.06f}, "#F49CA8"),
         P(K::RoundedBox, {0, 0.23f, 0}, {1.76f, 0.05f, 1.16f}, "#7BD35A"), P(K::RoundedBox, {0, 0.27f, 0}, {1.6f, 0.04f, 1.0f}, "#FFD447"),
         P(K::RoundedBox, {0, 0.36f, 0}, {1.7f, 0.14f, 1.1f}, "#F3D9A4")});
    // A sheet of seaweed with its ribs.
    set(SpecialItemType::SeaWeed, 1,
        {P(K::RoundedBox, {0, 0.05f, 0}, {1.6f, 0.1f, 1.1f}, "#24452C"), P(K::Cube, {-0.45f, 0.1f, 0}, {0.05f, 0.02f, 1.0f}, "#3F7A4C"),
         P(K::Cube, {0, 0.1f, 0}, {0.05f, 0.02f, 1.0f}, "#3F7A4C"), P(K::Cube, {0.45f, 0.1f, 0}, {0.05f, 0.02f, 1.0f}, "#3F7A4C")});
    // A croissant: golden lobes along a crescent.
    set(SpecialItemType::Croissant, 1,
        {P(K::Sphere, {0, 0.22f, 0.12f}, {0.62f, 0.44f, 0.6f}, "#E8A94B"),
         P(K::Sphere, {-0.4f, 0.2f, 0.04f}, {0.5f, 0.38f, 0.5f}, "#DE9A3C"),
         P(K::Sphere, {0.4f, 0.2f, 0.04f}, {0.5f, 0.38f, 0.5f}, "#DE9A3C"),
         P(K::Sphere, {-0.72f, 0.15f, -0.16f}, {0.34f, 0.28f, 0.34f}, "#E8A94B"),
         P(K::Sphere, {0.72f, 0.15f, -0.16f}, {0.34f, 0.28f, 0.34f}, "#E8A94B"),
         P(K::Sphere, {-0.9f, 0.11f, -0.34f}, {0.2f, 0.18f, 0.2f}, "#C9822E"),
         P(K::Sphere, {0.9f, 0.11f, -0.34f}, {0.2f, 0.18f, 0.2f}, "#C9822E")});
    // A strawberry, point down, with its green crown and seeds.
    set(SpecialItemType::Strawberry, 2,
        {P(K::Cone, {0, 0.3f, 0}, {0.56f, 0.6f, 0.56f}, "#E8402F", {180, 0, 0}),
         P(K::Cylinder, {0, 0.61f, 0}, {0.5f, 0.05f, 0.5f}, "#4DAA3A"), P(K::Cylinder, {0, 0.68f, 0}, {0.06f, 0.12f, 0.06f}, "#4DAA3A"),
         P(K::Sphere, {0.12f, 0.42f, -0.17f}, {0.05f, 0.05f, 0.05f}, "#FFE15A"),
         P(K::Sphere, {-0.14f, 0.38f, -0.14f}, {0.05f, 0.05f, 0.05f}, "#FFE15A"),
         P(K::Sphere, {0.0f, 0.26f, -0.14f}, {0.05f, 0.05f, 0.05f}, "#FFE15A")});
    // Both apples share one shape and differ only in the skin colour, so a change here alters the
    // two together.
    const auto apple = [&](const char* skin) {
        return std::vector<FoodPrimitive>{P(K::Sphere, {0, 0.3f, 0}, {0.64f, 0.58f, 0.64f}, skin),
                                          P(K::Cylinder, {0, 0.64f, 0}, {0.05f, 0.16f, 0.05f}, "#7A4328"),
                                          P(K::Sphere, {0.1f, 0.67f, 0}, {0.18f, 0.04f, 0.09f}, "#5DBB46", {0, 0, 20})};
    };
    set(SpecialItemType::Apple, 2, apple("#E8402F"));
    set(SpecialItemType::GreenApple, 2, apple("#9BD548"));
    // Two cherries on stems that meet.
    set(SpecialItemType::Cherry, 2,
        {P(K::Sphere, {-0.17f, 0.15f, 0}, {0.3f, 0.3f, 0.3f}, "#C8102E"), P(K::Sphere, {0.17f, 0.15f, 0}, {0.3f, 0.3f, 0.3f}, "#B00D28"),
         P(K::Cylinder, {-0.09f, 0.45f, 0}, {0.035f, 0.42f, 0.035f}, "#5DBB46", {0, 0, -18}),
         P(K::Cylinder, {0.09f, 0.45f, 0}, {0.035f, 0.42f, 0.035f}, "#5DBB46", {0, 0, 18})});
    // Half a boiled egg, cut face up.
    set(SpecialItemType::EggHalf, 3,
        {P(K::Hemisphere, {0, 0.25f, 0}, {0.7f, 0.5f, 0.9f}, "#FFFFFF", {180, 0, 0}),
         P(K::Cylinder, {0, 0.255f, 0}, {0.38f, 0.02f, 0.44f}, "#FFC933")});
    // A carrot lying on its side, leaves at the thick end.
    set(SpecialItemType::Carrot, 3,
        {P(K::Cone, {-0.05f, 0.15f, 0}, {0.3f, 1.1f, 0.3f}, "#FF8C1A", {0, 0, 90}),
         P(K::Cylinder, {0.6f, 0.2f, 0.05f}, {0.06f, 0.3f, 0.06f}, "#4DAA3A", {0, 0, -70}),
         P(K::Cylinder, {0.6f, 0.2f, -0.05f}, {0.06f, 0.3f, 0.06f}, "#5DBB46", {0, 20, -55})});
    // A blackberry: a knot of dark drupelets.
    {
        std::vector<FoodPrimitive> berry;
        // Five drupelets form the bottom, two sit above them and one on top. At 0.17 across and
        // about 0.13 apart they overlap into one knot.
        const std::array<glm::vec3, 8> at = {glm::vec3{0, 0.14f, 0},      {0.13f, 0.13f, 0},     {-0.13f, 0.13f, 0},      {0, 0.13f, 0.13f},
                                             glm::vec3{0, 0.13f, -0.13f}, {0.07f, 0.26f, 0.05f}, {-0.07f, 0.26f, -0.05f}, {0, 0.33f, 0}};
        // Alternating two dark shades by index keeps neighbouring drupelets distinguishable.
        for (size_t i = 0; i < at.size(); ++i) berry.push_back(P(K::Sphere, at[i], {0.17f, 0.17f, 0.17f}, i % 2 ? "#3B1F3F" : "#4E2A55"));
        set(SpecialItemType::Blackberry, 3, berry);
    }
    // Three blueberries with their little crowns.
    set(SpecialItemType::Blueberry, 3,
        {P(K::Sphere, {-0.17f, 0.15f, 0.05f}, {0.3f, 0.28f, 0.3f}, "#3F5FD1"),
         P(K::Sphere, {0.17f, 0.15f, 0.05f}, {0.3f, 0.28f, 0.3f}, "#3552B8"),
         P(K::Sphere, {0, 0.15f, -0.17f}, {0.3f, 0.28f, 0.3f}, "#4A6BE0"),
         P(K::Cylinder, {-0.17f, 0.29f, 0.05f}, {0.08f, 0.02f, 0.08f}, "#1E2A5E"),
         P(K::Cylinder, {0.17f, 0.29f, 0.05f}, {0.08f, 0.02f, 0.08f}, "#1E2A5E"),
         P(K::Cylinder, {0, 0.29f, -0.17f}, {0.08f, 0.02f, 0.08f}, "#1E2A5E")});
    // A wrapped sweet: a ball between two twists of paper.
    set(SpecialItemType::Candy, 4,
        {P(K::Sphere, {0, 0.2f, 0}, {0.42f, 0.38f, 0.42f}, "#FF5FA2"),
         P(K::Cone, {-0.34f, 0.2f, 0}, {0.3f, 0.28f, 0.3f}, "#FFD1E6", {0, 0, -90}),
         P(K::Cone, {0.34f, 0.2f, 0}, {0.3f, 0.28f, 0.3f}, "#FFD1E6", {0, 0, 90}),
         P(K::Torus, {0, 0.2f, 0}, {0.32f, 0.32f, 0.32f}, "#FFFFFF", {0, 0, 90})});
    // A food pick: a white stick with a yellow star ball and a red flag.
    set(SpecialItemType::FoodPick, 4,
        {P(K::Cylinder, {0, 0.35f, 0}, {0.05f, 0.7f, 0.05f}, "#F5F5F5"), P(K::Sphere, {0, 0.74f, 0}, {0.26f, 0.26f, 0.26f}, "#FFB400"),
         P(K::Cube, {0.12f, 0.56f, 0}, {0.22f, 0.12f, 0.02f}, "#E8402F")});
    return k;
}

// --- small builders ------------------------------------------------------------------------------------

std::string Colour(glm::vec4 c) {
    char out[16];
    std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                  static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255)));
    return out;
}

// The look as child objects; an outline draws it translucent and a shade lighter, as a target.
void AddLook(Node& root, const SpecialItemKind& kind, bool outline) {
    int i = 0;
    for (const FoodPrimitive& p : kind.look) {
        Node part = Obj("Look" + std::to_string(i++), p.position);
        // The rotation is set only when there is one, so unrotated parts leave that field of the
        // node unset.
        if (p.rotation != glm::vec3(0.0f)) part.rotation = glm::vec3(p.rotation);
        part.scale = glm::vec3(p.scale);
        glm::vec4 colour = p.colour;
        // Each channel moves 35% of the way to white, so 0.2 becomes 0.2 * 0.65 + 0.35 = 0.48. The
        // table's alpha is replaced by 0.45.
        if (outline) colour = glm::vec4(glm::mix(glm::vec3(colour), glm::vec3(1.0f), 0.35f), 0.45f);
        Value mesh = {{"mesh", ToString(p.shape.kind)}, {"color", Colour(colour)}};
        if (p.shape.kind == MeshKind::RoundedBox) mesh["cornerRadius"] = p.shape.cornerRadius;
        if (outline) mesh["castShadows"] = false;
        AddComponent(part, "MeshRenderer", mesh);
        AddChild(root, std::move(part));
    }
}

// The collision volume of a kind, around its look, in cells.
Value VolumeFields(const SpecialItemKind& kind, bool trigger) {
    // Taken from the same primitives AddLook draws, so changing a look in the table changes its
    // volume too.
    const Bounds b = LookBounds(kind.look);
    // Thin things (a food pick) still need a volume a finger can find.
    const glm::vec3 size = glm::max(b.max - b.min, glm::vec3(0.5f, 0.2f, 0.5f));
    // The centre stays that of the look, so added size spreads evenly: a look 0.3 wide gets 0.5,
    // which is 0.1 more on each side.
    Value f = {{"size", V3(size)}, {"center", V3((b.max + b.min) * 0.5f)}};
    // Outlines pass true and become triggers; loose items pass false and leave the field out.
    if (trigger) f["isTrigger"] = true;
    return f;
}

// The upper limit for a level's "items" list, enforced by ReadSpecialLevel. BuildSpecialLevel adds
// rows as needed and has no limit of its own.
constexpr size_t kMaxItems = 18;
// Beside the box, toward the player: rows of items the camera shows whole.
constexpr float kRowWidth = 2.4f;
// Distance in z from one row of loose items to the next.
constexpr float kRowSpacing = 0.5f;
constexpr float kTableTop = -0.13f;
// Used twice with opposite signs: the hand stands this high, and its Aim child hangs this far
// below it less 0.02. The ring thus starts at a height of 0.02, and changing this value moves
// both.
constexpr float kHandHeight = 0.9f;

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference or a pointer to it, as BuildSpecialLevel does for its rows. A value outside the table
// gets entry 0 instead of an out-of-range read.
const SpecialItemKind& SpecialKind(SpecialItemType type) {
    static const std::array<SpecialItemKind, kSpecialItemTypeCount> kinds = MakeKinds();
    const int i = static_cast<int>(type);
    return kinds[i >= 0 && i < kSpecialItemTypeCount ? i : 0];
}

namespace {

// Starts at 1 because ReadSpecialLevel uses 0 to mean that a layer's code could not be read.
constexpr Range kLayerCode{1, 99};
constexpr Range kHeight{0, 3};
constexpr Range kRotation{-360, 360};

// `none` is a valid enum name but no item a level may contain, so it is turned into the same
// nullopt as an unknown name and is reported the same way.
std::optional<SpecialItemType> KindFromString(std::string_view name) {
    const std::optional<SpecialItemType> t = FromString<SpecialItemType>(name);
    return t && *t != SpecialItemType::none ? t : std::nullopt;
}

}  // namespace

// Returns a level only if nothing was reported while reading it. Otherwise it goes on past most
// mistakes, so that one run lists as many as possible, and returns nullopt at the end.
std::optional<SpecialLevelSpec> ReadSpecialLevel(ObjectReader& r) {
    JsonReader& in = r.in();
    // Marks the errors already present, so that earlier problems elsewhere in the file do not make
    // this level fail.
    const size_t before = in.Mark();
    SpecialLevelSpec level;
    // Counts the items by layer code, not by kind: two apples and a cherry make itemsLeft[2] equal
    // to 3. Items must therefore be read before the layers, which use these counts up.
    std::map<int, int> itemsLeft;
    r.Each("items", true, {1, kMaxItems}, "special items", [&](const nlohmann::json& j, const std::string& ptr) {
        if (const auto t = in.Name<SpecialItemType>(j, ptr, KindFromString, "special item kind")) {
            level.items.push_back(*t);
            ++itemsLeft[SpecialKind(*t).layerCode];
        }
    });
    // If an item was refused the counts are too low, and outlines would be blamed for items that
    // were merely misspelt. The check on what is left is then skipped.
    const bool itemsRead = !in.FailedSince(before);
    // Has comes first so that Optional is not dereferenced for a missing key. A value that is no
    // array passes this test and is left to Each below.
    if (!r.Has("layers") || (r.Optional("layers")->is_array() && r.Optional("layers")->empty())) {
        r.Bad("layers", "a special box needs at least one layer: with none it could never finish");
        return std::nullopt;
    }
    r.Each("layers", true, {1, 8}, "layers", [&](const nlohmann::json& j, const std::string& ptr) {
        ObjectReader layer(in, j, ptr);
        if (!j.is_object()) {
            in.Error(ptr, "must be { \"code\": 1 to 99, \"outlines\": [ ... ] }");
            return;
        }
        layer.ReportUnknownKeys({"code", "outlines"}, "unknown key of a layer");
        SpecialLayerSpec layerPlan;
        // 0 stands for an unusable code; the outlines of such a layer are still parsed for their
        // own mistakes but not compared with it.
        layerPlan.code = layer.Integer("code", kLayerCode).value_or(0);
        layer.Each("outlines", true, {0, 16}, "outlines", [&](const nlohmann::json& o, const std::string& op) {
            if (!o.is_object()) {
                in.Error(op, "must be { \"item\": kind, \"at\": [x, z] } with an optional \"height\" and \"rotation\"");
                return;
            }
            ObjectReader outline(in, o, op);
            outline.ReportUnknownKeys({"item", "at", "height", "rotation"}, "unknown key of an outline");
            SpecialOutlineSpec s;
            // Kept because CheckSpecialLevel runs after parsing and needs the place in the file
            // for its errors.
            s.ptr = op;
            const auto type = outline.Name<SpecialItemType>("item", KindFromString, "special item kind");
            const auto at = outline.Vec2("at");
            const auto height = outline.Number("height", kHeight, 0.0);
            const auto rotation = outline.Number("rotation", kRotation, 0.0);
            // All four fields are read before this test, so that several mistakes in one outline
            // are reported together.
            if (!type || !at || !height || !rotation || !layerPlan.code) return;
            // The kind fixes its layer, so an apple, with code 2, is refused in a layer with code
            // 1.
            const int kindCode = SpecialKind(*type).layerCode;
            if (kindCode != layerPlan.code) {
                outline.Bad("item", std::string(ToString(*type)) + " belongs to layer " + std::to_string(kindCode) + ", not " +
                                        std::to_string(layerPlan.code));
                return;
            }
            // Each outline uses up one item of its layer's code. With one item left, the first
            // outline sees 1 and leaves 0, and the second sees 0 and is reported. A code with no
            // items starts at 0. Items left over raise no error.
            if (itemsRead && itemsLeft[layerPlan.code]-- <= 0)
                in.Error(op, "no special item of layer " + std::to_string(layerPlan.code) + " is left in /items to fill this outline");
            s.type = *type;
            s.at = *at;
            s.height = static_cast<float>(*height);
            s.rotation = static_cast<float>(*rotation);
            layerPlan.outlines.push_back(s);
        });
        level.layers.push_back(std::move(layerPlan));
    });
    // Covers items, layers and outlines alike, so a returned level has no partly read entries.
    if (in.FailedSince(before)) return std::nullopt;
    return level;
}

// Separate from reading because it needs the box size. Both edges are allowed: in a box of 4 by 3
// cells [4, 3] passes and [4.1, 3] is reported. `at.y` holds the z coordinate. The item's position
// is tested, not the extent of its look.
void CheckSpecialLevel(const SpecialLevelSpec& level, glm::ivec2 boxCells, const std::string& file, AssetErrors& errors) {
    for (const SpecialLayerSpec& layer : level.layers)
        for (const SpecialOutlineSpec& o : layer.outlines)
            if (o.at.x < 0 || o.at.y < 0 || o.at.x > boxCells.x || o.at.y > boxCells.y)
                errors.Add(
                    file, o.ptr + "/at",
                    "must be [x, z] in cells inside the box (" + std::to_string(boxCells.x) + " by " + std::to_string(boxCells.y) + ")");
}

// The box must be named `boxName` and receive `layers` and `holder` as direct children, as
// MakeSpecialBox does, because the paths written here start from that name.
SpecialLevelParts BuildSpecialLevel(const SpecialLevelSpec& level, glm::ivec2 boxCells, const std::string& boxName,
                                    const std::string& settingName, float firstRowZ, float halfWidth) {
    SpecialLevelParts parts;
    const float c = kCellSize;
    Node driverObj = Obj("Layers");
    Value layers = Value::Array();
    for (size_t l = 0; l < level.layers.size(); ++l) {
        const SpecialLayerSpec& layer = level.layers[l];
        // Layers count from 1 in their names and outlines from 0, which gives paths such as
        // Layers/Layer1/Apple0.
        const std::string layerName = "Layer" + std::to_string(l + 1);
        Node layerObj = Obj(layerName);
        Value outlinePaths = Value::Array();
        for (size_t o = 0; o < layer.outlines.size(); ++o) {
            const SpecialOutlineSpec& outline = layer.outlines[o];
            const SpecialItemKind& kind = SpecialKind(outline.type);
            // Level positions count cells from the box's corner, while nodes are placed from its
            // centre. In a box of 4 by 3 cells, [1, 1.5] becomes x = (1 - 2) * c and z = 0. The
            // extra 0.005 raises the outline slightly above its given height.
            const glm::vec3 position{(outline.at.x - boxCells.x * 0.5f) * c, outline.height * c + 0.005f,
                                     (outline.at.y - boxCells.y * 0.5f) * c};
            // The index keeps two outlines of the same kind apart within a layer; with equal names
            // their paths would be the same.
            const std::string name = std::string(ToString(kind.type)) + std::to_string(o);
            Node obj = Obj(name, position);
            // This must match the "placementCollider_layer" that SpecialItemPlacerObject gives to
            // the raycast.
            obj.layer = "PlacementCollider";
            if (outline.rotation != 0.0f) obj.rotation = glm::vec3({0, outline.rotation, 0});
            // Looks and volumes are measured in cells, so scaling the root by the cell size brings
            // both to world size at once.
            obj.scale = glm::vec3(glm::vec3(c));
            AddComponent(obj, "BoxCollider", VolumeFields(kind, true));
            AddComponent(obj, "PlacementCollider");
            AddComponent(obj, "PlacementLayerCode", {{"layerCode", layer.code}});
            AddComponent(obj, "SpecialItemMarker", {{"type", ToString(kind.type)}});
            AddLook(obj, kind, true);
            AddChild(layerObj, std::move(obj));
            // Must repeat the names of the nodes made above exactly, and in the same order as the
            // outlines.
            outlinePaths.push_back(boxName + "/Layers/" + layerName + "/" + name);
        }
        AddChild(driverObj, std::move(layerObj));
        layers.push_back({{"LayerCode", layer.code}, {"State", "LayerNotCompleted"}, {"PlacementColliders", outlinePaths}});
    }
    {
        Node fb = Obj("Completed");
        AddComponent(fb, "FeedbackPlayer",
                     {{"sounds", Value::Array({{{"clip", "layer_done"}, {"volume", 1.0}, {"minPitch", 1.0}, {"maxPitch", 1.0}}})},
                      {"particles", Value::Array({{{"count", 30}, {"color", "#FF8FA3"}, {"speed", 2.2}}})}});
        AddChild(driverObj, std::move(fb));
    }
    // Added once all layers are gathered. The order of `layers` is the order in the level's data.
    AddComponent(driverObj, "InsideBoxPlacementColliders",
                 {{"itemLayers", layers},
                  {"specialItemsHolder", boxName + "/SpecialItems"},
                  {"placementsCompleted_FB", boxName + "/Layers/Completed"}});
    parts.layers = std::move(driverObj);
    // Left empty here; the driver above finds it through the path in "specialItemsHolder".
    parts.holder = Obj("SpecialItems");

    // The items beside the box, in rows toward it; the rows fit the narrowest screen.
    Node setting = Obj(settingName, {0, kTableTop, 0});
    setting.active = false;
    AddComponent(setting, "SpecialItemsSetting");
    // Leaves 0.3 of the screen's width free, within 1.2 and kRowWidth: a halfWidth of 1.0 gives
    // 1.7, one of 1.5 gives 2.7, cut to 2.4, and one of 0.6 gives 0.9, raised to 1.2.
    const float rowWidth = std::clamp(2.0f * halfWidth - 0.3f, 1.2f, kRowWidth);
    float x = 0.0f, z = firstRowZ;
    // Starts with one empty row, so that rows.back() is valid for the first item.
    std::vector<std::vector<std::pair<const SpecialItemKind*, float>>> rows(1);
    for (SpecialItemType type : level.items) {
        const SpecialItemKind* kind = &SpecialKind(type);
        const Bounds b = LookBounds(kind->look);
        // The width the item takes in the row at its unpicked size, with a gap of 0.1 included.
        const float width = (b.max.x - b.min.x) * c * kUnpickedScale + 0.1f;
        // With a row width of 1.7 and items of 0.6, two fit and the third, reaching 1.8, opens a
        // new row. The check for an empty row lets an item wider than the whole row stand alone
        // without leaving a blank row before it.
        if (x + width > rowWidth && !rows.back().empty()) {
            rows.emplace_back();
            x = 0.0f;
        }
        rows.back().push_back({kind, width});
        x += width;
    }
    // Runs on across the rows, so that each item's name is unique in the setting.
    int n = 0;
    // A second pass is needed because a row can be centred only when its full width is known.
    for (const auto& row : rows) {
        float used = 0.0f;
        for (const auto& [kind, width] : row) used += width;
        float left = -used * 0.5f;
        for (const auto& [kind, width] : row) {
            const Bounds b = LookBounds(kind->look);
            // Takes the middle of the item's slot and subtracts how far its look lies off its own
            // origin, so that the visible shape is centred, not the origin. Two centred items of
            // 0.6 start from -0.6 and stand at -0.3 and 0.3.
            const float centre = left + width * 0.5f - (b.max.x + b.min.x) * 0.5f * c * kUnpickedScale;
            left += width;
            Node item = Obj(std::string(ToString(kind->type)) + std::to_string(n++), {centre, 0, z});
            // Must match the "specialItem_Layer" of the hand's raycast.
            item.layer = "SpecialItem";
            item.scale = glm::vec3(glm::vec3(c * kUnpickedScale));
            AddComponent(item, "Yoffset");
            AddComponent(item, "SpecialItem", {{"type", ToString(kind->type)}});
            AddComponent(item, "BoxCollider", VolumeFields(*kind, false));
            // The same code the outlines carry, so items and outlines can be matched by layer.
            AddComponent(item, "PlacementLayerCode", {{"layerCode", kind->layerCode}});
            AddComponent(item, "SpecialItemTransforms",
                         {{"unpickedScale", V3(glm::vec3(c * kUnpickedScale))}, {"pickedScale", V3(glm::vec3(c * kPickedScale))}});
            AddLook(item, *kind, false);
            AddChild(setting, std::move(item));
        }
        z += kRowSpacing;
    }
    parts.setting = std::move(setting);
    return parts;
}

// Moves the layers and the holder out of `parts`, so it can be used once per built level;
// parts.setting is untouched.
void MakeSpecialBox(Node& box, SpecialLevelParts& parts) {
    std::erase_if(box.children, [](const Node& child) {
        // The rfind call is a prefix test, so any child whose name begins with "Perfection" goes
        // as well.
        return child.name == "Placements" || child.name == "Overflow" || child.name.rfind("Perfection", 0) == 0;
    });
    box.children.push_back(std::move(parts.layers));
    box.children.push_back(std::move(parts.holder));
}

// The paths below begin at "SpecialHand", so this node's name and the names of Aim, Dot, Effects
// and its four children have to change together with them.
Node SpecialItemPlacerObject() {
    Node hand = Obj("SpecialHand", {0, kHandHeight, -1.0f});
    AddComponent(hand, "SpecialItemPlacer",
                 {{"greenColor", "#56D364FF"},
                  {"redColor", "#FF5A5AFF"},
                  {"whiteColor", "#FFFFFFFF"},
                  {"ThreeDDottedAim_MR", "SpecialHand/Aim"},
                  {"sprite_RR", "SpecialHand/Aim/Dot"},
                  {"siPicked_FB", "SpecialHand/Effects/Picked"},
                  {"siPlaced_FB", "SpecialHand/Effects/Placed"},
                  {"siReturned_FB", "SpecialHand/Effects/Returned"},
                  {"siRefused_FB", "SpecialHand/Effects/Refused"}});
    // Rays reach as far as a wide screen's longer lens stands the camera from the table.
    AddComponent(hand, "SpecialItemPlacerRaycast",
                 {{"specialItem_Layer", {"SpecialItem"}}, {"placementCollider_layer", {"PlacementCollider"}}, {"m_RayDistance", 60.0}});
    AddComponent(hand, "SpecialItemMover",
                 {{"xClamp_Positive", 1.6}, {"xClamp_Negative", 1.6}, {"ZClamp_Positive", 1.0}, {"zClamp_Negative", 2.6}});
    // The aim: a ring on the table right under the hand, with a dot in its middle.
    Node aim = Obj("Aim", {0, -kHandHeight + 0.02f, 0});
    // Starts hidden; the placer is given its path in "ThreeDDottedAim_MR".
    aim.active = false;
    // Shrinks the ring and the dot alike: the major radius of 0.42 becomes 0.21, and the dot's
    // scale of 0.25 becomes 0.125.
    aim.scale = glm::vec3({0.5f, 0.5f, 0.5f});
    AddComponent(aim, "MeshRenderer",
                 {{"mesh", "Torus"}, {"color", "#FFFFFFFF"}, {"majorRadius", 0.42}, {"minorRadius", 0.04}, {"castShadows", false}});
    Node dot = Obj("Dot");
    // Tips the sprite by a quarter turn about x, so that it lies flat inside the ring and does not
    // stand upright.
    dot.rotation = glm::vec3({90, 0, 0});
    dot.scale = glm::vec3({0.25f, 0.25f, 0.25f});
    AddComponent(dot, "SpriteRenderer", {{"color", "#FFFFFFFF"}});
    AddChild(aim, std::move(dot));
    AddChild(hand, std::move(aim));
    // Groups the four feedback players; each child's name is the last part of one of the "_FB"
    // paths above.
    Node effects = Obj("Effects");
    Node picked = Obj("Picked");
    AddComponent(picked, "FeedbackPlayer",
                 {{"sounds", Value::Array({{{"clip", "special_pick"}, {"volume", 0.8}, {"minPitch", 1.0}, {"maxPitch", 1.0}}})}});
    Node placed = Obj("Placed");
    AddComponent(placed, "FeedbackPlayer",
                 {{"sounds", Value::Array({{{"clip", "special_place"}, {"volume", 1.0}, {"minPitch", 1.0}, {"maxPitch", 1.0}}})},
                  {"haptics", Value::Array({{{"strength", 0.3}}})}});
    AddChild(effects, std::move(picked));
    AddChild(effects, std::move(placed));
    Node returned = Obj("Returned");
    AddComponent(returned, "FeedbackPlayer", {{"sounds", Value::Array({{{"clip", "special_return"}, {"volume", 0.8}}})}});
    AddChild(effects, std::move(returned));
    Node refused = Obj("Refused");
    // A drop the outline will not take is felt too, where the device can buzz.
    AddComponent(refused, "FeedbackPlayer",
                 {{"sounds", Value::Array({{{"clip", "refused"}, {"volume", 0.8}}})},
                  {"haptics", Value::Array({{{"strength", 0.5}, {"duration", 0.06}}})}});
    AddChild(effects, std::move(refused));
    AddChild(hand, std::move(effects));
    return hand;
}
