#include "content/day_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "box/box_filling.h"
#include "content/day_reader.h"
#include "content/day_rewards.h"
#include "content/json_file.h"
#include "content/json_reader.h"
#include "content/scene_doc.h"
#include "content/scene_reader.h"
#include "content/showcase_content.h"
#include "content/special_layout.h"
#include "placing/three_d_scroll_bar.h"
#include "presentation/box_framing.h"

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;
namespace fs = std::filesystem;

namespace {

using namespace scene_doc;

// Bounds of a look in its own units (cells).
Bounds BoundsOf(const FoodItemData& data) {
    if (data.look.empty()) return {glm::vec3(-0.4f, 0.0f, -0.4f), glm::vec3(0.4f, 0.5f, 0.4f)};
    return LookBounds(data.look);
}

// The look of a food as child objects, drawn in cells under a scaled root.
void AddLook(Node& root, const FoodItemData& data) {
    int i = 0;
    for (const FoodPrimitive& p : data.look) {
        Node part = Obj("Look" + std::to_string(i++), p.position);
        if (p.rotation != glm::vec3(0.0f)) part.rotation = glm::vec3(p.rotation);
        part.scale = glm::vec3(p.scale);
        Value mesh = {{"mesh", ToString(p.shape.kind)}, {"color", Colour(p.colour)}};
        if (p.shape.kind == MeshKind::Capsule) mesh["length"] = p.shape.length;
        if (p.shape.kind == MeshKind::RoundedBox) mesh["cornerRadius"] = p.shape.cornerRadius;
        if (p.shape.kind == MeshKind::Torus) {
            mesh["majorRadius"] = p.shape.majorRadius;
            mesh["minorRadius"] = p.shape.minorRadius;
        }
        AddComponent(part, "MeshRenderer", mesh);
        AddChild(root, std::move(part));
    }
}

const FoodItemData* FindFood(const FoodCatalogue& catalogue, const std::string& name) {
    const std::optional<FoodItemType> type = FromString<FoodItemType>(name);
    return type ? catalogue.Find(*type) : nullptr;
}

std::string FoodName(FoodItemType t) { return ToString(t); }

// --- box layouts ---------------------------------------------------------------------------------

constexpr float kNarrowestAspect = 1080.0f / 2340.0f;  // the narrowest screen the game is laid out for
// The lens the layout of a box is seen with on the narrowest screen: its own, or the screen fit's.
float LensOn(const Framing& f) { return f.fieldOfView > 0.0f ? f.fieldOfView : ScreenFitLens(kNarrowestAspect); }
constexpr float kLidOpenDegrees = 110.0f;  // how far the lid's controller opens it

// World position of a point given in cells from the box's min corner, on the floor (y = 0).
glm::vec3 CellToWorld(const BoxLayout& b, glm::vec2 cells, float y = 0.0f) {
    return {(cells.x - b.size.x * 0.5f) * kCellSize, y, (cells.y - b.size.y * 0.5f) * kCellSize};
}

// The lunch box of one mini-level as an object tree (inactive: the day flow shows it).
// A regular box (`wearsClaimed`) may wear the colours of a claimed box.
Node BuildBox(const BoxLayout& b, const std::string& name, bool wearsClaimed) {
    const float c = kCellSize;
    const float w = b.size.x * c, d = b.size.y * c, h = b.wallHeight * c;
    const float t = 0.07f;  // wall thickness
    Node box = Obj(name);
    box.active = false;
    AddComponent(box, "LunchBox",
                 {{"foodItems_Holder", name + "/FoodItems"},
                  {"tapToOpen_Gobj", name + "/TapHint"},
                  {"boxOpened_FB", name + "/Effects/Opened"},
                  {"boxClosed_FB", name + "/Effects/Closed"},
                  {"boxFinished_FB", name + "/Effects/Finished"},
                  {"boxShowcased_FB", name + "/Effects/Showcased"}});
    AddComponent(box, "LunchBoxNutrition");
    AddComponent(box, "Animator", {{"controller", "lunch_box_lid"}});
    {
        // What the camera must show: the box with its lid standing open (it turns about the back
        // edge past upright, see the lid's controller), or shut with the tap hint above it.
        const float lid = d + 2 * t + 0.1f;  // the lid and the lock on its front edge
        const float open = glm::radians(kLidOpenDegrees);
        const float side = w * 0.5f + t + 0.02f, front = -(d * 0.5f + t) - 0.1f;
        const glm::vec3 openMax{side, h + lid * std::sin(open) + 0.1f, (d + 2 * t) * 0.5f - lid * std::cos(open) + 0.1f};
        AddComponent(box, "BoxFraming",
                     {{"position", V3(b.camera.position)},
                      {"rotation", V3(b.camera.rotation)},
                      {"fieldOfView", b.camera.fieldOfView},
                      {"openMin", V3({-side, -0.12f, front})},
                      {"openMax", V3(openMax)},
                      {"closedMin", V3({-side, -0.12f, front})},
                      {"closedMax", V3({side, h + 0.8f, d * 0.5f + t + 0.02f})}});
    }
    AddComponent(box, "LunchBoxPlaceOffset", {{"offset", V3({0, kBoxRestHeight, 0})}});

    auto part = [&](Node o, const char* partName, const char* layer) {
        o.layer = layer;
        AddComponent(o, "LunchBoxPart", {{"m_Part", partName}});
        return o;
    };
    // Floor and walls: Body1 the side walls, Body2 the front and back.
    {
        Node floor = Block("InsideGround", {0, -0.04f, 0}, {w + 2 * t, 0.08f, d + 2 * t}, b.insideColour, "Cube");
        AddComponent(floor, "BoxCollider");
        AddChild(box, part(std::move(floor), "BoxInsideGround", "LunchBox"));
        for (int side : {-1, 1}) {
            Node wall = Block(side < 0 ? "WallLeft" : "WallRight", {side * (w + t) * 0.5f, h * 0.5f, 0}, {t, h, d + 2 * t}, b.colour);
            AddComponent(wall, "BoxCollider");
            AddChild(box, part(std::move(wall), "Body1", "LunchBox"));
            Node end = Block(side < 0 ? "WallFront" : "WallBack", {0, h * 0.5f, side * (d + t) * 0.5f}, {w + 2 * t, h, t}, b.colour);
            AddComponent(end, "BoxCollider");
            AddChild(box, part(std::move(end), "Body2", "LunchBox"));
        }
        Node base = Block("Base", {0, -0.09f, 0}, {w + 2 * t + 0.04f, 0.06f, d + 2 * t + 0.04f}, b.colour);
        AddChild(box, std::move(base));
    }
    int di = 0;
    for (const auto& [axis, at] : b.dividers) {
        const glm::vec3 pos =
            axis == 'x' ? CellToWorld(b, {at, b.size.y * 0.5f}, h * 0.4f) : CellToWorld(b, {b.size.x * 0.5f, at}, h * 0.4f);
        const glm::vec3 size = axis == 'x' ? glm::vec3(0.04f, h * 0.8f, d) : glm::vec3(w, h * 0.8f, 0.04f);
        Node div = Block("Divider" + std::to_string(di++), pos, size, b.colour);
        div.layer = "LunchBoxDivider";
        AddComponent(div, "BoxCollider");
        AddChild(box, std::move(div));
    }
    // The lid hinges on the back edge and covers the box when shut.
    {
        Node lid = Obj("Lid", {0, h, (d + 2 * t) * 0.5f});
        Node body = Block("LidBody", {0, 0.04f, -(d + 2 * t) * 0.5f}, {w + 2 * t + 0.02f, 0.08f, d + 2 * t + 0.02f}, b.lidColour);
        AddComponent(body, "BoxCollider");
        AddChild(lid, part(std::move(body), "LidBody", "LunchBox"));
        Node lock = Block("LidLock", {0, 0.0f, -(d + 2 * t) - 0.03f}, {0.3f, 0.14f, 0.08f}, "#FFFFFF");
        AddComponent(lock, "BoxCollider");
        AddChild(lid, part(std::move(lock), "LidLock", "LunchBox"));
        AddChild(box, std::move(lid));
    }
    AddChild(box, Obj("FoodItems"));
    {
        Node hint = Obj("TapHint", {0, h + 0.55f, -d * 0.2f});
        hint.active = false;
        Node arrow = Block("Arrow", {0, 0, 0}, {0.22f, 0.22f, 0.22f}, "#FFFFFF", "Sphere");
        AddChild(hint, std::move(arrow));
        Node cone = Block("Point", {0, -0.2f, 0}, {0.18f, 0.2f, 0.18f}, "#FFFFFF", "Cone");
        cone.rotation = glm::vec3({180, 0, 0});
        AddChild(hint, std::move(cone));
        AddChild(box, std::move(hint));
    }
    {
        Node effects = Obj("Effects");
        AddChild(effects, Feedback("Opened", {{"sounds", Value::Array({Sound("lid_open", 0.8f)})}}));
        AddChild(effects, Feedback("Closed", {{"sounds", Value::Array({Sound("lid_close", 0.8f)})}}));
        AddChild(effects, Feedback("Finished", {{"sounds", Value::Array({Sound("box_done")})},
                                                {"scalePunches", Value::Array({{{"target", name}, {"amount", 0.08}, {"duration", 0.35}}})},
                                                {"particles", Value::Array({{{"count", 24}, {"color", "#FFD447"}, {"speed", 2.0}}})}}));
        AddChild(effects, Feedback("Showcased", {{"sounds", Value::Array({Sound("box_land", 0.8f)})}}));
        AddChild(box, std::move(effects));
    }
    if (wearsClaimed) {
        Value body = Value::Array({name + "/WallLeft", name + "/WallRight", name + "/WallFront", name + "/WallBack", name + "/Base"});
        for (int i = 0; i < di; ++i) body.push_back(name + "/Divider" + std::to_string(i));
        AddComponent(box, "BoxWornColours",
                     {{"body", body}, {"lid", Value::Array({name + "/Lid/LidBody"})}, {"inside", Value::Array({name + "/InsideGround"})}});
    }
    // Slots with their points (one trigger per floor cell) and highlights.
    {
        Node placements = Obj("Placements");
        AddComponent(placements, "PlacementsHandler");
        int si = 0;
        for (const LayoutSlot& s : b.slots) {
            const glm::vec2 cells = FootprintSize(s.type);
            Node slot = Obj("Slot" + std::to_string(si++), CellToWorld(b, glm::vec2(s.at) + cells * 0.5f));
            const std::string slotPath = name + "/Placements/" + slot.name;
            AddComponent(slot, "Placement", {{"type", ToString(s.type)}, {"placementHighlight", slotPath + "/Highlight"}});
            Node hl = Block("Highlight", {0, 0.006f, 0}, {cells.x * c * 0.86f, 0.012f, cells.y * c * 0.86f}, "#9BE7A0", "RoundedBox");
            AddChild(slot, std::move(hl));
            int pi = 0;
            for (int x = 0; x < cells.x; ++x)
                for (int z = 0; z < cells.y; ++z) {
                    // The point's object sits on the slot's centre and only its volume on its
                    // cell: the marker snaps to the object, so it covers the whole slot whichever
                    // cell the pointer is over. The volumes keep a margin at the slot's edges
                    // (apart from the next slot's) and none between the slot's own cells, so a
                    // finger on the middle of a long slot finds it.
                    const float gap = c * 0.1f;
                    const glm::vec2 low{x == 0 ? gap : 0.0f, z == 0 ? gap : 0.0f};
                    const glm::vec2 high{x == cells.x - 1 ? gap : 0.0f, z == cells.y - 1 ? gap : 0.0f};
                    const glm::vec3 cell{(x + 0.5f - cells.x * 0.5f) * c + (low.x - high.x) * 0.5f, 0.0f,
                                         (z + 0.5f - cells.y * 0.5f) * c + (low.y - high.y) * 0.5f};
                    Node point = Obj("Point" + std::to_string(pi++), {0.0f, 0.06f, 0.0f});
                    point.layer = "PlacementPoint";
                    AddComponent(point, "PlacementPoint");
                    AddComponent(point, "BoxCollider", BoxColliderFields({c - low.x - high.x, 0.12f, c - low.y - high.y}, cell, true));
                    AddChild(slot, std::move(point));
                }
            AddChild(placements, std::move(slot));
        }
        AddChild(box, std::move(placements));
    }
    // Every floor cell under a slot, marked for the free-food marker: free food stays off them.
    {
        Node areas = Obj("SlotAreas");
        std::set<std::pair<int, int>> cells;
        for (const LayoutSlot& s : b.slots) {
            const glm::ivec2 size(FootprintSize(s.type));
            for (int x = 0; x < size.x; ++x)
                for (int z = 0; z < size.y; ++z) cells.insert({s.at.x + x, s.at.y + z});
        }
        int ci = 0;
        for (const auto& [x, z] : cells) {
            Node cell = Obj("Cell" + std::to_string(ci++), CellToWorld(b, {x + 0.5f, z + 0.5f}, 0.05f));
            cell.layer = "SlotArea";
            AddComponent(cell, "BoxCollider", BoxColliderFields({c, 0.1f, c}, glm::vec3(0.0f), true));
            AddChild(areas, std::move(cell));
        }
        AddChild(box, std::move(areas));
    }
    int ri = 0;
    for (const Region& r : b.perfection) {
        Node region = Obj("Perfection" + std::to_string(ri++), CellToWorld(b, r.at + r.size * 0.5f, 0.1f));
        region.layer = "PerfectionChecker";
        AddComponent(region, "PerfectionChecker");
        AddComponent(region, "BoxCollider", BoxColliderFields({r.size.x * c, 0.2f, r.size.y * c}, glm::vec3(0.0f), true));
        AddChild(box, std::move(region));
    }
    {
        Node overflow = Obj("Overflow", {0, h + 0.1f, 0});
        overflow.tag = "OverflowCollider";
        overflow.scale = glm::vec3({w, 0.14f, d});
        AddComponent(overflow, "BoxCollider", BoxColliderFields({1, 1, 1}, glm::vec3(0.0f), true));
        AddComponent(overflow, "MeshRenderer", Mesh("Cube", "#FF3B3B80", {{"castShadows", false}}), false);
        AddComponent(overflow, "OverFlowCollider", {{"overflowText_Gobj", "DayUI/OverflowText"}, {"overflow_FB", name + "/Overflow/Warn"}});
        AddChild(overflow,
                 Feedback("Warn", {{"sounds", Value::Array({Sound("too_full", 0.7f)})}, {"haptics", Value::Array({{{"strength", 0.5}}})}}));
        AddChild(box, std::move(overflow));
    }
    return box;
}

// --- the food offer of one mini-level ------------------------------------------------------------

// The box as the shared rule packs it: each item's template and resting pose in the food holder
// (the floor is at 0), for a resumed day's earlier boxes.
void AddTidyPacking(Node& box, const BoxLayout& b, const std::vector<SetSpec>& sets) {
    std::vector<FillSet> fill;
    for (const SetSpec& set : sets) fill.push_back({set.food->RequiredPlacementType, set.food->CanStack, set.count});
    Value items = Value::Array();
    for (const PackedItem& p : PackTidily(b.size, b.slots, fill)) {
        const FoodItemData& food = *sets[p.set].food;
        const Bounds lb = BoundsOf(food);
        float y = -lb.min.y * kCellSize;
        if (p.onTop) y += (lb.max.y - lb.min.y) * kCellSize;
        const glm::vec3 at = p.slot >= 0 ? CellToWorld(b, glm::vec2(b.slots[p.slot].at) + FootprintSize(b.slots[p.slot].type) * 0.5f, y)
                                         : CellToWorld(b, glm::vec2(p.cell) + glm::vec2(0.5f), y);
        items.push_back({{"FoodItem_Prefab", "food/" + FoodName(food.Type)}, {"position", V3(at)}});
    }
    AddComponent(box, "TidyPacking", {{"items", items}});
}

constexpr float kShelfY = 0.25f;
// The shelf row stands 522 reference pixels above the bottom edge of the reference phone (2340
// high); each box's framing gives the depth at which that row meets the shelf's plane.
constexpr float kShelfAnchorY = 522.0f;
constexpr float kReferenceHeight = 2340.0f;
// Half the width a set needs on the shelf: its collider (0.85 wide) and a margin.
constexpr float kSetHalfWidth = 0.47f;
constexpr float kSetMiddleHeight = 0.25f;  // half the lowest set's collider

// Where the shelf row of a box lies: its depth in front of the box's camera, its world z and half
// the width the camera sees there on the narrowest screen.
struct ShelfRow {
    float depth, z, halfWidth;
};
ShelfRow ShelfRowFor(const Framing& f) {
    const glm::quat rotation(glm::radians(f.rotation));
    const float screenHeight = kShelfAnchorY / kReferenceHeight;
    const float lens = LensOn(f);
    const float depth = BoxFraming::DepthToPlane(f.position, rotation, lens, screenHeight, kShelfY);
    const float offset = (2.0f * screenHeight - 1.0f) * std::tan(glm::radians(lens) * 0.5f);
    const glm::vec3 step = rotation * glm::vec3(0.0f, 0.0f, 1.0f) + rotation * glm::vec3(0.0f, 1.0f, 0.0f) * offset;
    // The width is taken where the middle of the lowest set stands, above the row's plane and so
    // nearer a camera that looks down: that is where a set is widest on screen.
    const float middleDepth = depth + kSetMiddleHeight * (rotation * glm::vec3(0.0f, 0.0f, 1.0f)).y;
    const float halfWidth = middleDepth * std::tan(glm::radians(lens) * 0.5f) * kNarrowestAspect;
    return {depth, f.position.z + depth * step.z, halfWidth};
}

// The row's first x and spacing. The shelf moves left by up to 0.75 n - 0.125 from where it
// starts; the row starts with the first set in full view at the left edge and spreads so that,
// moved all the way, the last set is in full view at that same place: both ends can be brought
// into view and no swipe sends every set away. Sets stand at least a set's width apart.
struct ShelfSpread {
    float firstX, spacing;
};
ShelfSpread ShelfSpreadFor(const ShelfRow& row, int sets) {
    const float reach = ThreeDScrollBar::ClampFor(sets);
    const float edge = std::max(row.halfWidth - kSetHalfWidth, 0.0f);  // the centre of a set in full view lies within ±edge
    if (sets <= 1) return {std::min(-edge + reach, edge), 1.0f};
    const float spacing = std::max(2.0f * kSetHalfWidth + 0.1f, reach / static_cast<float>(sets - 1));
    return {-edge, spacing};
}

Node ShelfModel(const FoodItemData& food, int index, float modelScale, float height) {
    Node m = Obj("Model" + std::to_string(index), {0, index * height * modelScale * 0.85f, 0});
    m.scale = glm::vec3(glm::vec3(modelScale));
    AddComponent(m, "FoodItem", {{"m_FoodItemData", FoodName(food.Type)}});
    AddLook(m, food);
    return m;
}

Node BuildShelf(const std::vector<SetSpec>& sets, const std::string& name, const std::string& anchor, const ShelfRow& row) {
    const ShelfSpread spread = ShelfSpreadFor(row, static_cast<int>(sets.size()));
    Node shelf = Obj(name);
    shelf.active = false;
    AddComponent(shelf, "LevelFoodSetting",
                 {{"tutorial_SelectGobj", "DayUI/Safe/SelectHint"}, {"tutorial_ScrollGobj", "DayUI/Safe/ScrollHint"}});
    // The row's depth comes from the shelf anchor on screen (see DayUI); the root stays at z = 0 so
    // that the depth the layout computes is the row's world z.
    Node bar = Obj("ScrollBar", {0, kShelfY, 0});
    bar.layer = "3DScrollBar";
    bar.tag = "3DScrollBar";
    Value elements = Value::Array();
    for (size_t i = 0; i < sets.size(); ++i) elements.push_back(name + "/ScrollBar/Element" + std::to_string(i));
    AddComponent(bar, "ThreeDScrollBar",
                 {{"threeDScrollElements", elements},
                  {"fixedPos", V3({spread.firstX, 0.0f, 0.0f})},
                  {"spacing", spread.spacing},
                  {"rectSnap_Image", "DayUI/Safe/" + anchor},
                  {"threeDScrollCamera", "Main Camera"},
                  {"rail", name + "/ScrollBar/Rail"}});
    {
        Node rail = Block("Rail", {2.5f, -0.06f, row.z}, {14.0f, 0.06f, 0.9f}, "#D9B38C", "RoundedBox");
        rail.layer = "3DScrollBar";
        AddComponent(rail, "BoxCollider", BoxColliderFields({1, 3.0f, 1}));
        AddChild(bar, std::move(rail));
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        const FoodItemData& food = *sets[i].food;
        Node element = Obj("Element" + std::to_string(i), {spread.firstX + static_cast<float>(i) * spread.spacing, 0, row.z});
        AddComponent(element, "ThreeDScrollElement");
        Node set = Obj("Set");
        set.layer = "FoodItemSet";
        set.tag = "FoodItemSet";
        AddComponent(set, "FoodItemSet");
        AddComponent(set, "Animator", {{"controller", "food_item_set"}});
        const Bounds lb = BoundsOf(food);
        const glm::vec3 extent = lb.max - lb.min;
        const float modelScale = std::min(kCellSize, 0.72f / std::max({extent.x, extent.z, 0.5f}));
        const float height = std::max(extent.y, 0.2f);
        const float stackHeight = sets[i].count * height * modelScale * 0.85f + 0.1f;
        AddComponent(set, "BoxCollider",
                     BoxColliderFields({0.85f, std::max(stackHeight, 0.5f), 0.85f}, {0, std::max(stackHeight, 0.5f) * 0.5f, 0}));
        Node models = Obj("Models");
        for (int m = 0; m < sets[i].count; ++m) AddChild(models, ShelfModel(food, m, modelScale, height));
        AddChild(set, std::move(models));
        AddChild(element, std::move(set));
        AddChild(bar, std::move(element));
    }
    AddChild(shelf, std::move(bar));
    return shelf;
}

// --- markers: projectors for slot food, projections for free food -------------------------------

Node Marker(const FoodItemData& food, const std::string& type, bool free) {
    Node m = Obj(FoodName(food.Type));
    m.active = false;
    m.layer = "Picked";
    const glm::vec2 cells = free ? glm::vec2(0.8f) : FootprintSize(food.RequiredPlacementType);
    // A slot's marker is as large as the slot's highlight: dividers stand on the cell lines, and a
    // marker reaching under one would be partly hidden by it.
    const float inset = free ? 0.92f : 0.86f;
    Node look = Obj("Marker", {0, 0.02f, 0});
    look.scale = glm::vec3({cells.x * kCellSize * inset, 0.03f, cells.y * kCellSize * inset});
    AddComponent(look, "MeshRenderer", Mesh("RoundedBox", "#56D364AA", {{"castShadows", false}, {"cornerRadius", 0.3}}));
    AddChild(m, std::move(look));
    AddComponent(m, "FoodItem", {{"m_FoodItemData", FoodName(food.Type)}});
    AddComponent(m, "BoxCollider", BoxColliderFields({cells.x * kCellSize * 0.9f, 0.25f, cells.y * kCellSize * 0.9f}, {0, 0.12f, 0}, true));
    AddComponent(m, "Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
    if (free) AddComponent(m, type);
    else AddComponent(m, type, {{"meshRenderers", Value::Array({"Projectors/Root/" + FoodName(food.Type) + "/Marker"})}});
    return m;
}

// --- the day ------------------------------------------------------------------------------------

// Starts where the first box frames it; each box moves it when it comes into play.
Node MainCamera(const Framing& first) {
    Node cam = Obj("Main Camera", first.position);
    cam.tag = "MainCamera";
    cam.rotation = glm::vec3(first.rotation);
    AddComponent(cam, "Camera",
                 {{"fieldOfView", LensOn(first)}, {"nearClipPlane", 0.1}, {"farClipPlane", 60.0}, {"backgroundColor", "#BFE6FF"}});
    return cam;
}

Node Environment() {
    Node env = Obj("Environment");
    Node sun = Obj("Sun");
    sun.rotation = glm::vec3({55, -30, 0});
    AddComponent(sun, "Light", {{"type", "Directional"}, {"color", "#FFF4E0"}, {"intensity", 1.0}, {"shadows", true}});
    AddChild(env, std::move(sun));
    Node spot = Obj("Spot", {0, 4.5f, -0.5f});
    spot.rotation = glm::vec3({90, 0, 0});
    AddComponent(spot, "Light", {{"type", "Spot"}, {"color", "#FFFFFF"}, {"intensity", 0.6}, {"spotAngle", 50.0}, {"range", 10.0}});
    AddChild(env, std::move(spot));
    Node table = Block("Table", {0, -0.35f, -2.0f}, {12.0f, 0.4f, 12.0f}, "#F2D7B6", "RoundedBox");
    AddChild(env, std::move(table));
    Node mat = Block("Placemat", {0, -0.14f, 0}, {2.6f, 0.02f, 2.4f}, "#A8E6CF", "RoundedBox");
    AddChild(env, std::move(mat));
    return env;
}

Node DayUI(const std::vector<float>& shelfDepths) {
    Node ui = Obj("DayUI");
    AddComponent(ui, "Canvas", {{"sortOrder", 1}});
    auto button = [&](const std::string& name, glm::vec2 pos, const std::string& text, const std::string& op, const std::string& colour) {
        Node b = Obj(name);
        b.active = false;
        AddComponent(b, "RectTransform", Rect({1, 1}, pos, {190, 150}));
        AddComponent(b, "Image", {{"color", colour}});
        AddComponent(b, "Button", {{"onClick", Value::Array({{{"target", "Placer"}, {"operation", op}}})}});
        AddChild(b, Label("Label", {0.5, 0.5}, {0, 0}, {190, 150}, text, 40, "#FFFFFF"));
        return b;
    };
    // Top right, below the day bar and clear of the box, so that packing never presses them.
    AddChild(ui, button("Undo", {-330, -330}, "Undo", "UndoButtonClicked", "#7C83FD"));
    AddChild(ui, button("Reload", {-120, -330}, "Reload", "ReloadButtonclicked", "#FF8FA3"));
    {
        Node hand = Obj("HandImage");
        AddComponent(hand, "RectTransform", Rect({0, 0}, {0, 0}, {90, 90}));
        AddComponent(hand, "Image", {{"color", "#FFFFFF60"}, {"raycastTarget", false}});
        AddComponent(hand, "PointerImage");
        AddChild(ui, std::move(hand));
    }
    {
        // Over the scene, in the band between the buttons and the open lid, with a dark outline
        // that keeps it readable over the lid and its handle. Held a fixed way below the buttons,
        // which hang from the top: on a short phone a place above the centre would reach them.
        Node praise = Label("PerfectionText", {0.5, 1}, {0, -530}, {1000, 170}, "", 110, "#FFC21A");
        praise.components.back().fields["outlineColor"] = "#7A3B00";
        praise.components.back().fields["outlineWidth"] = 6;
        AddChild(ui, std::move(praise));
    }
    AddChild(ui, Label("OverflowText", {0.5, 0.5}, {0, 420}, {900, 120}, "Too full!", 72, "#FF3B3B", false));
    // What lies near the bottom edge stays above the banner: the hints under the shelf, and the
    // shelf's row, which stands at a share of what the banner leaves of the screen (its depth is
    // where the camera's ray through it meets the shelf).
    Node safe = Obj("Safe");
    AddComponent(safe, "RectTransform", Rect({0, 0}, {0, 0}, {0, 0}));
    safe.components.back().fields["anchorMax"] = {1, 1};
    AddComponent(safe, "SafeArea");
    {
        // It speaks of the shelf's food, and must not hide the box's slots either.
        Node select = Label("SelectHint", {0.5, 0}, {0, 135}, {1000, 90}, "Tap a food to pick it", 48, "#5A4A42", false);
        AddComponent(select, "KeepClear", HintRoom({"SlotArea", "FoodItemSet"}));
        AddChild(safe, std::move(select));
    }
    AddChild(safe, Label("ScrollHint", {0.5, 0}, {0, 48}, {1000, 80}, "Swipe the shelf for more", 40, "#5A4A42", false));
    for (size_t i = 0; i < shelfDepths.size(); ++i) {
        Node anchor = Obj("ShelfAnchor" + std::to_string(i + 1), {0, 0, shelfDepths[i]});
        AddComponent(anchor, "RectTransform", Rect({0.5, PlayArea::Phone().shelfRow}, {0, 0}, {10, 10}));
        AddComponent(anchor, "Image", {{"color", "#00000000"}, {"raycastTarget", false}});
        AddChild(safe, std::move(anchor));
    }
    AddChild(ui, std::move(safe));
    return ui;
}

Node Placer(const std::set<FoodItemType>& foods) {
    Node placer = Obj("Placer");
    Value rows = Value::Array();
    for (FoodItemType t : foods) rows.push_back({{"FoodItemType", FoodName(t)}, {"FoodItem_Prefab", "food/" + FoodName(t)}});
    AddComponent(placer, "FoodPlacerRaycast",
                 {{"m_LunchBox_layer", {"LunchBox"}},
                  {"m_ThreeDScrollBar_layer", {"3DScrollBar"}},
                  {"m_PlacementPoint_layer", {"PlacementPoint"}},
                  {"m_PerfectionChecker_layer", {"PerfectionChecker"}},
                  {"m_FoodItem_layer", {"FoodItem"}},
                  {"m_FoodItemSet_layer", {"FoodItemSet"}},
                  // The shelf follows the finger at about the shelf's own scale on screen.
                  {"handImage", "DayUI/HandImage"},
                  {"m_ScroolSpeed", 4.0},
                  // As far as a wide screen's longer lens stands the camera from the table.
                  {"m_RayDistance", 60.0}});
    AddComponent(placer, "FoodPlacer",
                 {{"foodPlacerData", rows},
                  {"undoUIGobj", "DayUI/Undo"},
                  {"reloadUIGobj", "DayUI/Reload"},
                  {"foodItemSpawned_FB", "Placer/Effects/Spawn"},
                  {"foodItemLaid_FB", "Placer/Effects/Lay"},
                  {"perfection_FB", "Placer/Effects/Perfection"},
                  {"perfection_text", "DayUI/PerfectionText"}});
    Node effects = Obj("Effects");
    // Each drop into a slot is felt as well as heard, where the device can buzz.
    AddChild(effects, Feedback("Spawn", {{"sounds", Value::Array({Sound("drop", 0.9f, 0.5f, 0.5f)})},
                                         {"haptics", Value::Array({{{"strength", 0.3}, {"duration", 0.03}}})}}));
    AddChild(effects, Feedback("Lay", {{"sounds", Value::Array({Sound("trail", 0.8f)})}}));
    // The praise word pops, stays a moment and fades away; each word's own sound is a cue of the
    // sounds file.
    AddChild(
        effects,
        Feedback("Perfection",
                 {{"scalePunches", Value::Array({{{"target", "DayUI/PerfectionText"}, {"amount", 0.3}, {"duration", 0.4}}})},
                  {"fades",
                   Value::Array(
                       {{{"target", "DayUI/PerfectionText"}, {"fromAlpha", 1.0}, {"toAlpha", 0.0}, {"duration", 0.5}, {"delay", 1.6}}})}}));
    AddChild(placer, std::move(effects));
    return placer;
}

}  // namespace

bool IsDayFile(const std::string& path) { return path.rfind("days/", 0) == 0; }

int DayBoxCount(const fs::path& assetsDir, const std::string& file) {
    AssetErrors ignored;
    const auto doc = IsDayFile(file) ? ReadJsonFile(assetsDir, file, ignored) : std::nullopt;
    if (!doc || !doc->is_object() || !doc->contains("miniLevels") || !(*doc)["miniLevels"].is_array()) return 0;
    return static_cast<int>((*doc)["miniLevels"].size());
}

namespace {

// --- a day, built --------------------------------------------------------------------------------------

Node InputObject() {
    Node input = Obj("Input");
    AddComponent(input, "PlayerInput", {{"m_Joystick", "Input/Joystick"}});
    Node joystick = Obj("Joystick");
    // Drawn only in special levels, where the player steers with it; in regular levels it only
    // carries the shelf's drag.
    AddComponent(joystick, "Joystick", {{"visible", false}});
    AddComponent(joystick, "JoystickShower");
    AddChild(input, std::move(joystick));
    return input;
}

// The markers that show where the held food would go: projectors over slots, projections on the floor.
void AddMarkers(std::vector<Node>& objects, const std::set<FoodItemType>& foods, const FoodCatalogue& catalogue) {
    Node projectors = Obj("Projectors");
    Node projections = Obj("Projections");
    Value rowsSlot = Value::Array(), rowsFree = Value::Array();
    Node rootSlot = Obj("Root"), rootFree = Obj("Root");
    for (FoodItemType t : foods) {
        const FoodItemData& food = catalogue.Get(t);
        const bool free = food.RequiredPlacementType == PlacementType::none;
        (free ? rowsFree : rowsSlot)
            .push_back(
                {{"FoodItemType", FoodName(t)}, {"PP_Gobj", std::string(free ? "Projections" : "Projectors") + "/Root/" + FoodName(t)}});
        AddChild(free ? rootFree : rootSlot, Marker(food, free ? "PlacementProjection" : "PlacementProjector", free));
    }
    AddComponent(
        projectors, "PlacementProjectors",
        {{"m_GreenColor", "#56D364AA"}, {"m_RedColor", "#FF5A5AAA"}, {"m_PPsData", rowsSlot}, {"m_Transformer", "Projectors/Root"}});
    AddComponent(
        projections, "PlacementProjections",
        {{"m_GreenColor", "#56D364AA"}, {"m_RedColor", "#FF5A5AAA"}, {"m_PPsData", rowsFree}, {"m_Transformer", "Projections/Root"}});
    AddChild(projectors, std::move(rootSlot));
    AddChild(projections, std::move(rootFree));
    objects.push_back(std::move(projectors));
    objects.push_back(std::move(projections));
}

SceneNodes BuildDayScene(const DaySpec& day, const FoodCatalogue& catalogue) {
    SceneNodes scene;
    scene.name = day.name;
    std::vector<Node>& objects = scene.objects;
    objects.push_back(DayMainCamera(MainCamera(day.miniLevels.empty() ? Framing{} : day.LayoutOf(day.miniLevels.front()).camera)));
    objects.push_back(DayBackground());
    objects.push_back(CameraRig());
    {
        Node environment = Environment();
        AddSceneries(environment);
        objects.push_back(std::move(environment));
    }
    objects.push_back(InputObject());

    std::set<FoodItemType> foods;
    Value levels = Value::Array({Value::Object()});  // entry 0 is never played
    std::vector<Node> boxes, shelves;
    std::vector<float> shelfDepths;
    bool hasSpecial = false;
    for (size_t i = 0; i < day.miniLevels.size(); ++i) {
        const MiniLevelSpec& level = day.miniLevels[i];
        for (const SetSpec& set : level.sets) foods.insert(set.food->Type);
        const std::string boxObj = "Box" + std::to_string(i + 1), shelfObj = "Shelf" + std::to_string(i + 1);
        const BoxLayout& layout = day.LayoutOf(level);
        const ShelfRow row = ShelfRowFor(layout.camera);
        boxes.push_back(BuildBox(layout, boxObj, !level.special));
        if (level.special) {
            // The items lie where a shelf would stand, in rows toward the box.
            const std::string settingObj = "SpecialItems" + std::to_string(i + 1);
            SpecialLevelParts parts = BuildSpecialLevel(*level.special, layout.size, boxObj, settingObj, row.z, row.halfWidth);
            MakeSpecialBox(boxes.back(), parts);
            shelves.push_back(std::move(parts.setting));
            levels.push_back({{"levelType", "SpecialLevel"}, {"LunchBox", boxObj}, {"ItemSetting", settingObj}});
            hasSpecial = true;
            continue;
        }
        AddTidyPacking(boxes.back(), layout, level.sets);
        shelfDepths.push_back(row.depth);
        shelves.push_back(BuildShelf(level.sets, shelfObj, "ShelfAnchor" + std::to_string(shelfDepths.size()), row));
        levels.push_back({{"levelType", "RegularLevel"}, {"LunchBox", boxObj}, {"ItemSetting", shelfObj}});
    }

    objects.push_back(Placer(foods));
    if (hasSpecial) objects.push_back(SpecialItemPlacerObject());
    AddMarkers(objects, foods, catalogue);
    Node lm = Obj("LevelManager");
    AddComponent(lm, "LevelManager", {{"miniLevels", levels}, {"coinsRewardAmount", day.coinsReward}});
    objects.push_back(std::move(lm));
    for (Node& b : boxes) objects.push_back(std::move(b));
    for (Node& s : shelves) objects.push_back(std::move(s));
    objects.push_back(ShowcaseSet(static_cast<int>(day.miniLevels.size())));
    objects.push_back(VideoMoments());
    objects.push_back(DayUI(shelfDepths));
    return scene;
}

}  // namespace

DayLayout::DayLayout(fs::path assetsDir, std::string file, const FoodCatalogue& catalogue)
        : m_assetsDir(std::move(assetsDir)), m_file(std::move(file)), m_catalogue(catalogue) {}

bool DayLayout::Step() {
    switch (m_step) {
        case 0: {
            // The day read whole: nothing is made when the day has a problem.
            std::optional<DaySpec> day = ReadDayFile(m_assetsDir, m_file, m_catalogue, m_errors);
            if (!day) {
                m_step = 3;
                return true;
            }
            m_day = std::make_shared<const DaySpec>(std::move(*day));
            break;
        }
        case 1: m_scene = BuildDayScene(*m_day, m_catalogue); break;
        case 2: AddDayRewardsAndGuidance(m_scene.objects, *m_day); break;  // the popups, the day's bar and the hints
        default: return true;
    }
    return ++m_step >= 3;
}

std::optional<SceneNodes> DayLayout::Take(AssetErrors& errors) {
    while (!Step()) {}
    if (!m_errors.empty() || !m_day) {
        for (const AssetError& e : m_errors.list()) errors.Add(e.file, e.pointer, e.message);
        return std::nullopt;
    }
    return std::move(m_scene);
}

std::optional<SceneNodes> ExpandDay(const fs::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                    AssetErrors& errors) {
    return DayLayout(assetsDir, file, catalogue).Take(errors);
}

std::optional<SceneNodes> LoadSceneNodes(const fs::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                         const BuildContext* fields, AssetErrors& errors) {
    if (IsDayFile(file)) return ExpandDay(assetsDir, file, catalogue, errors);
    const std::optional<nlohmann::json> doc = ReadJsonFile(assetsDir, file, errors);
    if (!doc) return std::nullopt;
    std::optional<SceneNodes> scene = ReadSceneNodes(*doc, file, fields, errors);
    // The scene with the overlay screens gets the collection of every day's rewards.
    if (scene) AddCollectionScreen(*scene, assetsDir, catalogue);
    return scene;
}

std::optional<nlohmann::json> LoadSceneDocument(const fs::path& assetsDir, const std::string& file, const FoodCatalogue& catalogue,
                                                AssetErrors& errors) {
    const std::optional<SceneNodes> scene = LoadSceneNodes(assetsDir, file, catalogue, nullptr, errors);
    return scene ? std::optional<nlohmann::json>(ToJson(*scene)) : std::nullopt;
}

std::optional<Node> FoodPrefab(const std::string& prefabName, const FoodCatalogue& catalogue) {
    if (prefabName.rfind("food/", 0) != 0) return std::nullopt;
    const FoodItemData* food = FindFood(catalogue, prefabName.substr(5));
    if (!food) return std::nullopt;
    const Bounds lb = BoundsOf(*food);
    Node root = Obj(FoodName(food->Type));
    root.layer = "FoodItem";
    root.scale = glm::vec3(kCellSize);
    AddComponent(root, "FoodItem", {{"m_FoodItemData", FoodName(food->Type)}});
    AddComponent(root, "Rigidbody", {{"isKinematic", true}, {"mass", 0.2}});
    const glm::vec3 size = glm::max(lb.max - lb.min, glm::vec3(0.15f)) * glm::vec3(0.92f, 1.0f, 0.92f);
    AddComponent(root, "BoxCollider", BoxColliderFields(size, (lb.max + lb.min) * 0.5f));
    AddLook(root, *food);
    return root;
}

bool FoodPrefabExists(const std::string& prefabName, const FoodCatalogue& catalogue) {
    return prefabName.rfind("food/", 0) == 0 && FindFood(catalogue, prefabName.substr(5)) != nullptr;
}

namespace {
struct Catalogues {
    std::mutex mutex;
    std::map<std::string, FoodCatalogue> byDir;
};
Catalogues& ContentCatalogues() {
    static Catalogues catalogues;
    return catalogues;
}
}  // namespace

const FoodCatalogue& ContentCatalogue(const fs::path& assetsDir) {
    Catalogues& c = ContentCatalogues();
    std::lock_guard lock(c.mutex);
    const std::string key = fs::weakly_canonical(assetsDir).string();
    auto it = c.byDir.find(key);
    if (it == c.byDir.end()) it = c.byDir.emplace(key, LoadFoodCatalogue(assetsDir)).first;
    return it->second;
}

bool KeepContentCatalogue(const fs::path& assetsDir, FoodCatalogue kept) {
    Catalogues& c = ContentCatalogues();
    std::lock_guard lock(c.mutex);
    return c.byDir.emplace(fs::weakly_canonical(assetsDir).string(), std::move(kept)).second;
}
