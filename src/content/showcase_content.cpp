#include "content/showcase_content.h"

#include "content/limits.h"

#include <algorithm>
#include <array>
#include <map>

#include "content/scene_doc.h"

using scene_doc::Node;
using scene_doc::Value;
using namespace scene_doc;

namespace {

// --- the camera's views -------------------------------------------------------------------------

struct View {
    // Becomes the object's name under "CameraRig"; CameraRig also spells three of these names out
    // in the switcher's paths, so a rename has to be made in both places.
    const char* name;
    glm::vec3 position;
    // The turn about x, written as the view's rotation {pitch, 0, 0}; a larger value looks down
    // more steeply.
    float pitch;
};
// Where the views start; the box-bound three take each box's framing when it comes into play (the
// closed box is seen a little closer). The showcase looks over the teacher's desk at the class.
constexpr std::array<View, 4> kViews{{{"VCam_WinBoxClose", {0.0f, 4.1f, -3.6f}, 50.0f},
                                      {"VCam_PlaceFood", {0.0f, 4.6f, -4.1f}, 52.0f},
                                      {"VCam_PlaceFoodIpad", {0.0f, 4.35f, -3.85f}, 52.0f},
                                      {"VCam_ShowCase", {0.0f, 8.2f, -7.6f}, 34.0f}}};

// --- the class: rows of desks, each with its place point and its pupil -------------------------

struct Place {
    glm::vec3 top;  // the desk top's centre, where the box stands
    float floor;  // what the desk and the pupil stand on
    float pupilX;  // the pupil stands in the aisle, beside the desk
};
// A desk top is 2.3 wide, so at 1.8 its inner edge is at 0.65. That leaves an aisle from -0.65 to
// 0.65, and the pupils' centres at -0.37 and 0.37 fall inside it.
constexpr float kDeskX = 1.8f;
// Rows far enough apart and high enough that the open lid of the biggest box in front leaves the
// back part of the desk behind it in view.
constexpr std::array<Place, 6> kPlaces{{{{-kDeskX, -0.2f, 2.0f}, -1.1f, -0.37f},
                                        {{kDeskX, -0.2f, 2.0f}, -1.1f, 0.37f},
                                        {{-kDeskX, 0.9f, 4.6f}, 0.0f, -0.37f},
                                        {{kDeskX, 0.9f, 4.6f}, 0.0f, 0.37f},
                                        {{-kDeskX, 2.0f, 7.2f}, 1.1f, -0.37f},
                                        {{kDeskX, 2.0f, 7.2f}, 1.1f, 0.37f}}};

// The colours that tell one pupil from another. kPupils is read with the index of the place, and
// the box count is limited by kPlaces alone, so a new place needs a new entry here as well.
struct Look {
    const char* shirt;
    const char* hair;
    const char* skin;
};
constexpr std::array<Look, 6> kPupils{{{"#FF8FA3", "#5A3825", "#FFD9B8"},
                                       {"#7C83FD", "#2B2B2B", "#E8B48F"},
                                       {"#56C596", "#C9762E", "#FFE0C4"},
                                       {"#FFB347", "#3B2418", "#C68B5E"},
                                       {"#6EC6FF", "#F2C94C", "#FFD9B8"},
                                       {"#C084FC", "#2B2B2B", "#8D5B3E"}}};

Node Part(const std::string& name, const char* mesh, glm::vec3 at, glm::vec3 scale, const std::string& colour,
          glm::vec3 rotation = glm::vec3(0.0f)) {
    Node o = Obj(name, at);
    o.scale = glm::vec3(scale);
    if (rotation != glm::vec3(0.0f)) o.rotation = glm::vec3(rotation);
    Value m = Mesh(mesh, colour);
    if (std::string(mesh) == "RoundedBox") m["cornerRadius"] = 0.2;
    AddComponent(o, "MeshRenderer", m);
    return o;
}

// A pupil from a few round shapes, standing at its feet and facing the camera (-z). The animator
// (one of two reactions by "REACTIONINDEX") moves "Figure".
Node Pupil(const std::string& name, const std::string& path, glm::vec3 feet, const Look& look) {
    Node kid = Obj(name, feet);
    kid.scale = glm::vec3(glm::vec3(1.3f));
    AddComponent(kid, "ShowCaseCharacter", {{"happyReaction_FB", path + "/Happy"}});
    Node body = Obj("Body");
    AddComponent(body, "Animator", {{"controller", "show_character"}});
    Node fig = Obj("Figure");
    AddChild(fig, Part("Legs", "Capsule", {0, 0.28f, 0}, {0.3f, 0.28f, 0.26f}, "#4A5568"));
    Node torso = Part("Torso", "Capsule", {0, 0.62f, 0}, {0.46f, 0.5f, 0.38f}, look.shirt);
    AddChild(fig, std::move(torso));
    for (int side : {-1, 1}) {
        AddChild(fig, Part(side < 0 ? "ArmLeft" : "ArmRight", "Capsule", {side * 0.27f, 0.64f, 0}, {0.13f, 0.34f, 0.13f}, look.shirt,
                           {0, 0, side * 18.0f}));
        AddChild(fig, Part(side < 0 ? "HandLeft" : "HandRight", "Sphere", {side * 0.33f, 0.47f, -0.02f}, glm::vec3(0.12f), look.skin));
        AddChild(fig, Part(side < 0 ? "EyeLeft" : "EyeRight", "Sphere", {side * 0.095f, 1.1f, -0.22f}, {0.075f, 0.09f, 0.05f}, "#2B2B2B"));
        AddChild(fig,
                 Part(side < 0 ? "CheekLeft" : "CheekRight", "Sphere", {side * 0.16f, 1.02f, -0.2f}, {0.08f, 0.05f, 0.04f}, "#FF9AA2"));
    }
    AddChild(fig, Part("Head", "Sphere", {0, 1.08f, 0}, glm::vec3(0.5f), look.skin));
    AddChild(fig, Part("Hair", "Hemisphere", {0, 1.1f, 0.04f}, {0.56f, 0.5f, 0.56f}, look.hair));
    AddChild(fig, Part("Smile", "Torus", {0, 0.98f, -0.235f}, {0.07f, 0.05f, 0.07f}, "#B5434B", {90, 0, 0}));
    AddChild(body, std::move(fig));
    AddChild(kid, std::move(body));
    AddChild(kid, Feedback("Happy",
                           {{"sounds", Value::Array({Sound("cheer", 0.7f, 0.95f, 1.1f)})},
                            {"particles",
                             Value::Array({{{"at", path + "/Body/Figure/Head"}, {"count", 18}, {"color", look.shirt}, {"speed", 2.2}}})}}));
    return kid;
}

Node Desk(const std::string& name, const Place& p) {
    Node desk = Obj(name, {p.top.x, p.floor, p.top.z});
    const float h = p.top.y - p.floor;
    AddChild(desk, Part("Top", "RoundedBox", {0, h - 0.05f, 0}, {2.3f, 0.1f, 1.95f}, "#F2C48D"));
    for (int side : {-1, 1})
        AddChild(desk, Part(side < 0 ? "SideLeft" : "SideRight", "Cube", {side * 1.0f, (h - 0.1f) * 0.5f, 0.1f}, {0.08f, h - 0.1f, 1.6f},
                            "#C98B5B"));
    AddChild(desk, Part("Front", "Cube", {0, h * 0.55f, -0.75f}, {1.9f, h * 0.5f, 0.05f}, "#D9A877"));
    return desk;
}

// The first free place is where the player's eye goes: a hint to tap it.
Node TapHere() {
    Node hint = Obj("TapHere");
    hint.active = false;
    AddComponent(hint, "Canvas", {{"sortOrder", 2}});
    Node card = Obj("Card");
    AddComponent(card, "RectTransform", Rect({0.5f, 0.0f}, {0, 330}, {760, 230}));
    AddComponent(card, "Image", {{"sprite", "card"}, {"color", "#FFFFFFE0"}, {"raycastTarget", false}});
    AddChild(card, Label("Text", {0.5f, 0.5f}, {0, 28}, {740, 120}, "Tap here", 88, "#FF6B81"));
    AddChild(card, Label("Sub", {0.5f, 0.5f}, {0, -58}, {740, 70}, "on a desk to show your lunch box", 40, "#5A4A42"));
    AddChild(hint, std::move(card));
    return hint;
}

// --- the school: the room the showcase takes place in ----------------------------------------

Node School() {
    Node school = Obj("School");
    school.active = false;
    AddChild(school, Part("Floor", "RoundedBox", {0, -1.16f, 4.0f}, {16, 0.12f, 19}, "#E8C39E"));
    AddChild(school, Part("BackWall", "Cube", {0, 4.0f, 9.6f}, {16, 10.4f, 0.3f}, "#FFF1D6"));
    AddChild(school, Part("Panel", "Cube", {0, -0.3f, 9.42f}, {16, 1.6f, 0.08f}, "#A8D8EA"));
    AddChild(school, Part("BoardFrame", "RoundedBox", {0, 3.9f, 9.4f}, {5.6f, 2.8f, 0.12f}, "#B07A4F"));
    AddChild(school, Part("Blackboard", "Cube", {0, 3.9f, 9.32f}, {5.2f, 2.4f, 0.06f}, "#2F5D50"));
    AddChild(school, Part("ChalkTray", "RoundedBox", {0, 2.55f, 9.25f}, {5.2f, 0.08f, 0.25f}, "#B07A4F"));
    // Chalk on the board: a sun, and a few strokes of writing.
    AddChild(school, Part("ChalkSun", "Torus", {-1.5f, 4.25f, 9.27f}, {0.32f, 0.3f, 0.32f}, "#F4F1E8", {90, 0, 0}));
    for (int i = 0; i < 3; ++i)
        AddChild(school, Part("ChalkLine" + std::to_string(i), "RoundedBox", {0.9f, 4.5f - 0.45f * i, 9.27f},
                              {1.9f - 0.35f * i, 0.07f, 0.02f}, "#F4F1E8"));
    // The clock above the board: its hands go round.
    {
        Node clock = Obj("Clock", {0, 5.75f, 9.4f});
        AddChild(clock, Part("Face", "Cylinder", {0, 0, 0}, {1.0f, 0.08f, 1.0f}, "#FFFFFF", {90, 0, 0}));
        AddChild(clock, Part("Rim", "Torus", {0, 0, -0.02f}, {0.46f, 0.5f, 0.46f}, "#FF8FA3", {90, 0, 0}));
        Node minute = Obj("MinuteHand", {0, 0, -0.07f});
        AddComponent(minute, "RotateAnim", {{"zRot", true}, {"rotationSpeed", -36.0}});
        AddChild(minute, Part("Hand", "RoundedBox", {0, 0.18f, 0}, {0.05f, 0.38f, 0.02f}, "#2B2B2B"));
        AddChild(clock, std::move(minute));
        Node hour = Obj("HourHand", {0, 0, -0.08f});
        hour.rotation = glm::vec3({0, 0, -120});
        AddComponent(hour, "RotateAnim", {{"zRot", true}, {"rotationSpeed", -3.0}});
        AddChild(hour, Part("Hand", "RoundedBox", {0, 0.12f, 0}, {0.07f, 0.26f, 0.02f}, "#2B2B2B"));
        AddChild(clock, std::move(hour));
        AddChild(school, std::move(clock));
    }
    // Bunting either side of the clock: one white flag look, tinted flag by flag.
    {
        static const char* colours[] = {"#FF6B81", "#FFD447", "#56C596", "#6EC6FF", "#C084FC"};
        Node bunting = Obj("Bunting");
        int n = 0;
        for (int side : {-1, 1})
            for (int i = 0; i < 5; ++i) {
                const float x = side * (1.0f + 0.5f * i);
                Node flag =
                    Part("Flag" + std::to_string(n), "Cone", {x, 5.35f - 0.04f * i, 9.3f}, {0.34f, 0.42f, 0.06f}, "#FFFFFF", {180, 0, 0});
                AddComponent(flag, "ColorSetter", {{"color", colours[n % 5]}});
                AddChild(bunting, std::move(flag));
                ++n;
            }
        AddChild(school, std::move(bunting));
    }
    // The teacher's desk, where the finished boxes wait their turn.
    AddChild(school, Part("TeacherDesk", "RoundedBox", {0, -0.185f, 0.0f}, {3.0f, 0.12f, 2.2f}, "#C98B5B"));
    AddChild(school, Part("TeacherDeskFront", "Cube", {0, -0.65f, -1.05f}, {3.0f, 0.9f, 0.08f}, "#B47449"));
    {
        Node apple = Obj("Apple", {1.25f, 0.0f, -0.75f});
        AddChild(apple, Part("Fruit", "Sphere", {0, 0, 0}, {0.26f, 0.24f, 0.26f}, "#E63946"));
        AddChild(apple, Part("Stem", "Cylinder", {0, 0.14f, 0}, {0.03f, 0.08f, 0.03f}, "#6B4226"));
        Node leaf = Part("Leaf", "Sphere", {0.06f, 0.16f, 0}, {0.1f, 0.03f, 0.06f}, "#56C596");
        AddChild(apple, std::move(leaf));
        AddComponent(apple, "Autorotate", {{"rotationSpeed", V3({0, 25, 0})}, {"localSpace", true}});
        AddChild(school, std::move(apple));
    }
    // The class sits on steps, so that every row can be seen over the one in front.
    AddChild(school, Part("StepOne", "Cube", {0, -0.55f, 6.3f}, {8.4f, 1.1f, 6.4f}, "#D9A877"));
    AddChild(school, Part("StepTwo", "Cube", {0, 0.55f, 8.3f}, {8.4f, 1.1f, 2.4f}, "#CFA06E"));
    {
        Node plant = Obj("Plant", {-3.6f, -1.1f, 2.8f});
        AddChild(plant, Part("Pot", "Cylinder", {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f}, "#E07A5F"));
        for (int i = 0; i < 3; ++i)
            AddChild(plant, Part("Leaves" + std::to_string(i), "Sphere", {-0.15f + 0.15f * i, 0.85f + 0.15f * (i % 2), 0.05f * i},
                                 glm::vec3(0.5f), "#56C596"));
        AddChild(school, std::move(plant));
    }
    return school;
}

// The aspect table: the field of view and the spot's height that fit the box, the shelf and the
// buttons on tall phones, short phones, tablets and wider screens.
struct AspectRow {
    float from, to, fov, spot;
};
// The rows join without gaps from 0.30 to 4.00 and share their edges. ScreenFitLens takes the
// first match, so exactly 0.44 gives 60, while a 1080 by 2400 screen (0.45) gives 55.
constexpr AspectRow kAspectRows[] = {{0.30f, 0.44f, 60.0f, 4.8f},  // very tall phones (21:9)
                                     {0.44f, 0.50f, 55.0f, 4.5f},  // tall phones (19.5:9)
                                     {0.50f, 0.60f, 50.0f, 4.3f},  // short phones (16:9)
                                     {0.60f, 0.80f, 46.0f, 4.1f},  // tablets (16:10, 4:3)
                                     {0.80f, 4.00f, 42.0f, 4.0f}};  // square and landscape windows

Value AspectRows() {
    Value out = Value::Array();
    for (const AspectRow& r : kAspectRows) out.push_back({{"aspectRange", {r.from, r.to}}, {"FOV", r.fov}, {"SpotLightPos", r.spot}});
    return out;
}

}  // namespace

float ScreenFitLens(float aspect) {
    for (const AspectRow& r : kAspectRows)
        if (r.from <= aspect && aspect <= r.to) return r.fov;
    // Reached below 0.30, above 4.00 and for a NaN, which fails both comparisons. The row is
    // picked by its index, so a row inserted before it would change this fallback.
    return kAspectRows[1].fov;  // the camera keeps the lens it was built with: the tall phone's
}

Node DayMainCamera(Node cam) {
    for (scene_doc::ComponentNode& c : cam.components)
        if (c.type == "Camera") c.fields["clearFlags"] = "Depth";  // the background shows through
    AddComponent(cam, "CameraBrain", {{"defaultBlend", 0.8}});
    return cam;
}

Node DayBackground() {
    Node root = Obj("Background", {0, 0, -50});
    Node cam = Obj("Background Camera");
    AddComponent(cam, "Camera",
                 {{"orthographic", true},
                  {"orthographicSize", 5.0},
                  {"depth", -1.0},
                  {"nearClipPlane", 0.1},
                  {"farClipPlane", 20.0},
                  {"backgroundColor", "#BFE6FF"},
                  {"cullingLayers", {"Background"}}});
    AddChild(root, std::move(cam));
    // A warm wall with a soft sun; kept well behind every view of the main camera.
    Node wall = Obj("Wall", {0, 0, 5});
    wall.layer = "Background";
    AddComponent(wall, "SpriteRenderer", {{"color", "#FFE8D1"}, {"size", {1.0, 1.0}}});
    AddComponent(wall, "ScaleToFitScreen", {{"cam", "Background/Background Camera"}});
    AddChild(root, std::move(wall));
    Node sun = Obj("Sun", {1.6f, 3.4f, 4.9f});
    sun.layer = "Background";
    AddComponent(sun, "SpriteRenderer", {{"sprite", "circle"}, {"color", "#FFF3B0"}, {"size", {2.4, 2.4}}, {"sortingOrder", 1}});
    AddChild(root, std::move(sun));
    return root;
}

Node CameraRig() {
    Node rig = Obj("CameraRig");
    AddComponent(rig, "Animator", {{"controller", "camera_views"}});
    AddComponent(rig, "CameraSwitcher",
                 {{"placefood_Vcam", "CameraRig/VCam_PlaceFood"},
                  {"placefoodIpad_Vcam", "CameraRig/VCam_PlaceFoodIpad"},
                  {"winBoxClose_Vcam", "CameraRig/VCam_WinBoxClose"}});
    for (const View& v : kViews) {
        Node o = Obj(v.name, v.position);
        o.rotation = glm::vec3({v.pitch, 0, 0});
        if (std::string(v.name) != "VCam_WinBoxClose") o.active = false;
        // No lens of its own until a box frames it: the aspect table sets the camera's.
        AddComponent(o, "VirtualCamera", {{"fieldOfView", 0.0}});
        AddChild(rig, std::move(o));
    }
    return rig;
}

void AddSceneries(Node& environment) {
    Node kitchen = Obj("Kitchen");
    std::vector<Node> kept;
    for (Node& child : environment.children) {
        const bool light = !child.components.empty() && child.components[0].type == "Light";
        if (light) kept.push_back(std::move(child));
        else AddChild(kitchen, std::move(child));
    }
    environment.children = std::move(kept);
    AddChild(environment, std::move(kitchen));
    AddChild(environment, School());
    AddComponent(environment, "EnvironmentManager",
                 {{"environment1", "Environment/Kitchen"}, {"schoolenvironment1", "Environment/School"}});
    AddComponent(environment, "ResolutionHandler", {{"cam", "Main Camera"}, {"SpotLight", "Environment/Spot"}, {"resData", AspectRows()}});
}

// A day may have as many boxes as the showcase has desks, and no more.
static_assert(kPlaces.size() == static_cast<size_t>(limits::kMaxBoxesPerDay));

void CheckShowcaseRoom(int boxes, const std::string& file, AssetErrors& errors) {
    // With seven boxes this adds one error and ShowcaseSet still builds six places. The cast keeps
    // the comparison signed.
    if (boxes > static_cast<int>(kPlaces.size()))
        errors.Add(file, "/miniLevels",
                   "the showcase has room for " + std::to_string(kPlaces.size()) + " boxes; the day has " + std::to_string(boxes));
}

Node ShowcaseSet(int boxes) {
    Node root = Obj("ShowCase");
    AddComponent(root, "ShowCaseSet", {{"transformGobj", "ShowCase/Set"}, {"tapHereGobj", "ShowCase/TapHere"}});
    AddComponent(root, "LunchBoxPlacer");
    AddComponent(root, "LunchBoxPlacerRaycast");
    boxes = std::min(boxes, static_cast<int>(kPlaces.size()));
    Node set = Obj("Set");
    set.active = false;
    for (int i = 0; i < boxes; ++i) {
        const Place& p = kPlaces[i];
        const std::string n = std::to_string(i);
        AddChild(set, Desk("Desk" + n, p));
        // The point: where the box stands, and the volume a tap on the desk hits. Its mesh shows
        // where it is while the scene is made and is switched off in play.
        Node point = Obj("Place" + n, p.top);
        point.tag = "LunchBoxPlacePoint";
        point.layer = "LunchBoxPlacePoint";
        AddComponent(point, "BoxCollider", {{"size", {2.3, 0.5, 1.95}}, {"center", {0.0, 0.25, 0.0}}, {"isTrigger", true}});
        AddComponent(point, "MeshRenderer", Mesh("Cube", "#56D36440", {{"castShadows", false}}));
        AddComponent(point, "TurnOffMeshRenderer");
        AddComponent(point, "LunchBoxPlacePoint", {{"showCaseCharacter", "ShowCase/Set/Pupil" + n}});
        AddChild(set, std::move(point));
        AddChild(set, Pupil("Pupil" + n, "ShowCase/Set/Pupil" + n, {p.pupilX, p.floor, p.top.z + 0.25f}, kPupils[i]));
    }
    AddChild(root, std::move(set));
    AddChild(root, TapHere());
    return root;
}

Node VideoMoments() {
    Node o = Obj("VideoMoments");
    AddComponent(o, "VideoMomentsControl",
                 {{"Perfect_FB", "VideoMoments/Perfect"},
                  {"X_FB", "VideoMoments/X"},
                  {"Fail_FB", "VideoMoments/Fail"},
                  {"FailText_FB", "VideoMoments/FailText"}});
    AddChild(o, Feedback("Perfect", {{"sounds", Value::Array({Sound("moment_perfect")})},
                                     {"particles", Value::Array({{{"count", 40}, {"color", "#FFD447"}, {"speed", 3.0}}})}}));
    AddChild(o, Feedback("X", {{"sounds", Value::Array({Sound("miss", 0.8f)})},
                               {"shakes", Value::Array({{{"amplitude", 0.12}, {"duration", 0.25}}})}}));
    AddChild(o, Feedback("Fail", {{"sounds", Value::Array({Sound("fail", 0.8f)})}, {"haptics", Value::Array({{{"strength", 0.8}}})}}));
    AddChild(
        o,
        Feedback("FailText",
                 {{"fades", Value::Array({{{"target", "DayUI/OverflowText"}, {"fromAlpha", 1.0}, {"toAlpha", 0.0}, {"duration", 1.2}}})}}));
    return o;
}

namespace {

bool HasComponent(const nlohmann::json& o, const char* type) {
    if (!o.contains("components") || !o["components"].is_array()) return false;
    for (const nlohmann::json& c : o["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
}

void Walk(const nlohmann::json& o, const std::string& pointer, int& points, int& boxes, std::vector<std::string>& bare) {
    if (!o.is_object()) return;
    if (HasComponent(o, "LunchBoxPlacePoint")) ++points;
    if (HasComponent(o, "LunchBox")) {
        ++boxes;
        if (!HasComponent(o, "LunchBoxPlaceOffset")) bare.push_back(pointer);
    }
    if (o.contains("children") && o["children"].is_array())
        for (size_t i = 0; i < o["children"].size(); ++i)
            Walk(o["children"][i], pointer + "/children/" + std::to_string(i), points, boxes, bare);
}

}  // namespace

void ValidateShowcase(const nlohmann::json& doc, const std::string& file, AssetErrors& errors) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return;
    int points = 0, boxes = 0;
    std::vector<std::string> bare;
    const nlohmann::json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) Walk(objects[i], "/objects/" + std::to_string(i), points, boxes, bare);
    for (const std::string& p : bare) errors.Add(file, p, "a lunch box without a LunchBoxPlaceOffset cannot be put on show");
    if (boxes > 0 && points < boxes)
        errors.Add(file, "", "the showcase has " + std::to_string(points) + " place points for " + std::to_string(boxes) + " boxes");
}
