// What the pointer hits: sets selected by a tap (not by a scroll), the shelf dragged within its
// range, the lid that opens a closed box, and what lies under a held finger.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box.h"
#include "box/lunch_box_part.h"
#include "box/perfection_checker.h"
#include "box/placement_point.h"
#include "content/project_settings.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/events/tags_and_layers.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "placing/food_placer_raycast.h"
#include "placing/player_input.h"
#include "placing/three_d_scroll_bar.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "publisher/pelra_manager.h"
#include "support/headless_world.h"

namespace {

// Shared by all worlds in these tests. Food items hold a pointer to it, so it lives at namespace
// scope and outlasts them.
const FoodItemData kBanana{.Type = FoodItemType::Banana};

// Heard from the ray caster and the checkers.
struct Heard {
    // Lists keep the objects in the order heard, so a test can check both how often an event came
    // and for which object.
    std::vector<FoodItemSet*> selected, unselected;
    int scrollStarted = 0;
    std::vector<glm::vec3> floor, pointPositions;
    std::vector<PlacementPoint*> points;
    std::vector<PerfectionChecker*> checkers;
    int foodHits = 0;

    void Selected(FoodItemSet* s) { selected.push_back(s); }
    void UnSelected(FoodItemSet* s) { unselected.push_back(s); }
    void Scroll() { ++scrollStarted; }
    void Floor(glm::vec3 p) { floor.push_back(p); }
    void PointPos(glm::vec3 p) { pointPositions.push_back(p); }
    void Point(PlacementPoint* p) { points.push_back(p); }
    void Checker(PerfectionChecker* c) { checkers.push_back(c); }
    // Counts the hits and drops the item, because the number of hits depends on the physics steps
    // and there is a single food in the scene.
    void Food(FoodItem*) { ++foodHits; }

    // The events are static, so they outlive this object. The subscriptions kept in the member
    // below end with it, and no later world calls into a dead listener.
    Heard() {
        listening.push_back(FoodPlacerRaycast::s_OnFoodItemSet_Selected_event.Listen<&Heard::Selected>(this));
        listening.push_back(FoodPlacerRaycast::s_OnFoodItemSet_UnSelected_event.Listen<&Heard::UnSelected>(this));
        listening.push_back(FoodPlacerRaycast::s_ScrollStarted_event.Listen<&Heard::Scroll>(this));
        listening.push_back(FoodPlacerRaycast::s_OnLunchBoxInsideGround_Hit_event.Listen<&Heard::Floor>(this));
        listening.push_back(FoodPlacerRaycast::s_OnPlacementPoint_Pos_event.Listen<&Heard::PointPos>(this));
        listening.push_back(FoodPlacerRaycast::s_OnPlacementPoint_hit_event.Listen<&Heard::Point>(this));
        listening.push_back(PerfectionChecker::s_PerfectionChecker_event.Listen<&Heard::Checker>(this));
        listening.push_back(FoodPlacerRaycast::s_FoodItem_Hit_event.Listen<&Heard::Food>(this));
    }
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

// A portrait screen looked at by a camera 10 units in front of the snap plane z = 0, the managers
// the casts ask, the player's input (joystick over the lower half of the screen) and the ray caster.
class RayWorld : public HeadlessWorld {
public:
    // Builds the scene that all cases share. Shelf and box are left to MakeShelf() and MakeBox(),
    // which a test calls before its first frames, so that each test holds just the colliders it is
    // about.
    RayWorld() {
        Screen::ResetToDefault();
        Input::Reset();
        Input::SetSource(script);
        OpenSave();
        GameObject& managers = engine.CreateObject("Managers");
        managers.AddComponent<GameManager>();
        ads = &managers.AddComponent<AdPlaySequenceSystem>();
        managers.AddComponent<SimpleSaveSystem>();
        managers.AddComponent<PelraManager>();
        // Ads are observed through the log: from a line starting with the prefix, the word up to
        // the next space is kept, so "location=openBox" followed by more text yields "openBox". If
        // no space follows, find() returns npos and substr() cuts the oversized count down to the
        // rest of the line.
        Log::AddListener(this, [this](const std::string& message, const std::string&, LogType) {
            const std::string prefix = "PelraInterstitials.Show location=";
            if (message.rfind(prefix, 0) == 0)
                adLocations.push_back(message.substr(prefix.size(), message.find(' ', prefix.size()) - prefix.size()));
        });

        GameObject& view = engine.CreateObject("MainCamera");
        view.tag = "MainCamera";
        // With the snap plane at z = 0, this puts the plane at a depth of 10, the same number the
        // held-finger test passes to ScreenToWorldPoint().
        view.transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
        camera = &view.AddComponent<Camera>();

        GameObject& player = engine.CreateObject("Player");
        input = &player.AddComponent<PlayerInput>();
        input->m_Joystick = &player.AddComponent<Joystick>();

        GameObject& placer = engine.CreateObject("FoodPlacer");
        ray = &placer.AddComponent<FoodPlacerRaycast>();
        ray->m_LunchBox_layer = {TagsAndLayers::LunchBox_layer};
        ray->m_ThreeDScrollBar_layer = {TagsAndLayers::ThreeDScrollBar_layer};
        // The same layer as the shelf itself. A cast for sets can therefore hit the shelf's
        // backing too, and one for the shelf can hit a set, so the layer alone does not tell the
        // two apart.
        ray->m_FoodItemSet_layer = {TagsAndLayers::ThreeDScrollBar_layer};
        ray->m_PlacementPoint_layer = {TagsAndLayers::PlacementPoint_layer};
        ray->m_PerfectionChecker_layer = {TagsAndLayers::PerfectionChecker_layer};
        ray->m_FoodItem_layer = {TagsAndLayers::FoodItem_layer};
    }
    // The log listener captures this world and the input source is global; both have to be undone,
    // since a test may create one world after another.
    ~RayWorld() {
        Log::RemoveListener(this);
        Input::Reset();
    }

    static int Layer(const std::string& name) { return Layers::NameToLayer(name); }

    // Adds a box collider as a child and returns the child, so the caller can go on attaching
    // components. By default the collider is solid; points and perfection regions pass trigger =
    // true.
    GameObject& Solid(GameObject& parent, const std::string& name, glm::vec3 local, glm::vec3 size, const std::string& layer,
                      bool trigger = false) {
        GameObject& o = parent.CreateChild(name);
        o.transform().SetLocalPosition(local);
        o.SetLayer(Layer(layer));
        BoxCollider& c = o.AddComponent<BoxCollider>();
        c.size = size;
        c.RefreshShape();
        c.SetTrigger(trigger);
        return o;
    }

    // A shelf low on the screen: a wide backing and three one-banana sets in front of it, all on
    // the shelf layer, as the scenes lay them out.
    void MakeShelf() {
        GameObject& root = engine.CreateObject("Shelf");
        root.transform().SetLocalPosition({0.0f, -4.0f, 0.0f});
        root.SetLayer(Layer(TagsAndLayers::ThreeDScrollBar_layer));
        BoxCollider& backing = root.AddComponent<BoxCollider>();
        // The backing's front face is at z = -0.25, while the sets reach from -2.17 to -1.37. Seen
        // from the camera the sets come first, and the backing catches the finger between and
        // beside them.
        backing.size = {20.0f, 3.0f, 0.5f};
        backing.RefreshShape();
        shelf = &root.AddComponent<ThreeDScrollBar>();
        GameObject& shelfView = engine.CreateObject("ShelfCamera");
        shelfView.transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
        // A camera of its own at the same place as the main one. Positions on screen agree between
        // the two, while the range test can still tell which one the ray caster uses.
        shelf->threeDScrollCamera = &shelfView.AddComponent<Camera>();
        for (int i = 0; i < 3; ++i) {
            // The sets stand 1 apart and are 0.8 wide, which leaves a gap of 0.2, so a press in
            // the middle of one does not touch its neighbours.
            GameObject& set = Solid(root, "Set" + std::to_string(i), {static_cast<float>(i), -0.135f, -1.77f}, glm::vec3(0.8f),
                                    TagsAndLayers::ThreeDScrollBar_layer);
            // The element goes to the scroll bar and the set to the list the tests use; both sit
            // on the same object, so sets[1] is also the second element of the shelf.
            set.CreateChild("Banana").AddComponent<FoodItem>().SetData(&kBanana);
            shelf->threeDScrollElements.emplace_back(&set.AddComponent<ThreeDScrollElement>());
            sets.push_back(&set.AddComponent<FoodItemSet>());
        }
    }

    // A closed box high on the screen; its parts side by side.
    void MakeBox() {
        GameObject& root = engine.CreateObject("Box");
        root.transform().SetLocalPosition({0.0f, 3.0f, 1.0f});
        box = &root.AddComponent<LunchBox>();
        boxRoot = &root;
        const struct {
            const char* name;
            LunchBoxParts part;
            // Local positions. The parts are unit cubes whose centres are 1.5 apart, so there is
            // half a unit of space between neighbours and a tap on one centre hits that part
            // alone.
            glm::vec3 at;
        } parts[] = {{"Wall", LunchBoxParts::Body1, {-1.5f, 0.0f, 0.0f}},
                     {"Floor", LunchBoxParts::BoxInsideGround, {0.0f, 0.0f, 0.0f}},
                     {"Lid", LunchBoxParts::LidBody, {1.5f, 0.0f, 0.0f}},
                     {"Lock", LunchBoxParts::LidLock, {1.5f, -1.5f, 0.0f}}};
        for (const auto& p : parts)
            Solid(root, p.name, p.at, glm::vec3(1.0f), TagsAndLayers::LunchBox_layer).AddComponent<LunchBoxPart>().m_Part = p.part;
    }

    // Projects the object's origin through the main camera and drops the depth, so scripted
    // presses can be aimed at world objects whatever the screen size is.
    glm::vec2 PixelOf(const GameObject& o) const {
        const glm::vec3 s = camera->WorldToScreenPoint(o.transform().position());
        return {s.x, s.y};
    }
    // Needs MakeBox() to have run and a name from its table, since the result of Find() is
    // dereferenced without a check.
    GameObject& Part(const std::string& name) const { return *boxRoot->Find(name); }

    // The number of the frame that the coming Frames() call runs first. Scripted actions are given
    // absolute frame numbers, so they are counted from here.
    int64_t next() const { return engine.frameCount() + 1; }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    AdPlaySequenceSystem* ads = nullptr;
    Camera* camera = nullptr;
    PlayerInput* input = nullptr;
    FoodPlacerRaycast* ray = nullptr;
    ThreeDScrollBar* shelf = nullptr;
    std::vector<FoodItemSet*> sets;
    LunchBox* box = nullptr;
    GameObject* boxRoot = nullptr;
    std::vector<std::string> adLocations;
    Heard heard;
};

// The scroll case ends where it began, on the middle set, so a release over a set is not enough to
// select it: the movement in between has to be taken into account. The wobble also comes back to
// its start but strays just 8 pixels and still counts as a tap.
TEST(FoodPlacerRaycastTest, ATapSelectsAScrollDoesNot) {
    struct Case {
        const char* name;
        bool startSelected;
        std::vector<glm::vec2> path;  // pixels from the middle set: press at the first, move through the rest
        bool offShelf;  // the whole press happens high above the shelf
        bool selectedAfter;
        int scrollStarts;
    };
    const Case cases[] = {
        {"a tap selects", false, {{0, 0}}, false, true, 0},
        {"a tap on the selected set unselects it", true, {{0, 0}}, false, false, 0},
        {"a wobble is still a tap", false, {{0, 0}, {8, 0}, {0, 0}}, false, true, 0},
        {"a drag over the shelf is a scroll", false, {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}, {0, 0}}, false, false, 2},
        {"a release over empty space changes nothing", true, {{0, 0}, {300, 0}}, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that selection, shelf position and the heard events all
        // start fresh.
        RayWorld w;
        w.MakeShelf();
        w.Frames(1);
        FoodItemSet& middle = *w.sets[1];
        // Selected through the set itself instead of a tap. This raises no selection event of the
        // ray caster, which is why the lists expected below stay empty when the press changes
        // nothing.
        if (c.startSelected) middle.SelectFoodItemSet();
        const glm::vec2 origin = w.PixelOf(middle.gameObject()) + (c.offShelf ? glm::vec2(0, 1500) : glm::vec2(0));

        // One action per frame: the press, then the moves, then the release in the frame after the
        // last move. A path of one point thus gives a press in frame f and a release in f + 1.
        int64_t f = w.next();
        w.script->Press(f, origin + c.path[0]);
        for (size_t i = 1; i < c.path.size(); ++i) w.script->Move(++f, origin + c.path[i]);
        w.script->Release(++f);
        // The actions take path.size() + 1 frames; the two left over let the release be handled
        // before the state is read.
        w.Frames(static_cast<int>(c.path.size()) + 3);

        EXPECT_EQ(middle.IsSelected(), c.selectedAfter);
        EXPECT_EQ(w.heard.scrollStarted, c.scrollStarts);
        // An event is expected just when the state differs from the start, and then once and for
        // the middle set.
        const bool changed = c.selectedAfter != c.startSelected;
        EXPECT_EQ(w.heard.selected, changed && c.selectedAfter ? std::vector<FoodItemSet*>{&middle} : std::vector<FoodItemSet*>{});
        EXPECT_EQ(w.heard.unselected, changed && !c.selectedAfter ? std::vector<FoodItemSet*>{&middle} : std::vector<FoodItemSet*>{});
        EXPECT_FALSE(w.sets[0]->IsSelected());
    }
}

TEST(FoodPlacerRaycastTest, TheShelfStaysWithinItsRange) {
    RayWorld w;
    w.MakeShelf();
    w.Frames(1);
    Transform& root = w.shelf->transform();
    // The root may move between -limit and 0 along x. It starts at 0, the right end, so the drag
    // to the left has to come first.
    const float limit = w.shelf->negativeXclamp();
    ASSERT_FLOAT_EQ(limit, 2.125f);
    const glm::vec2 start = w.PixelOf(w.sets[1]->gameObject());

    // Hold the joystick far to the left, then far to the right, for a couple of seconds each.
    const int64_t f = w.next();
    w.script->Press(f, start);
    // The press is on the middle set, low on the screen, where it also drives the joystick. The
    // finger then moves away in two steps and stays there, so the shelf keeps being pushed while
    // the script is idle.
    w.script->Move(f + 1, start + glm::vec2(-50, 0));
    w.script->Move(f + 2, start + glm::vec2(-200, 0));
    // Each starts at the end its drag should move away from. Taking the extreme after every frame
    // catches an overshoot that a later frame would put right, which the check of the final
    // position alone would miss.
    float lowest = 0.0f, highest = -limit;
    for (int i = 0; i < 150; ++i) {
        w.Frames(1);
        lowest = std::min(lowest, root.position().x);
    }
    EXPECT_FLOAT_EQ(root.position().x, -limit);
    EXPECT_EQ(w.ray->ScrollBarCamera.Get(), w.shelf->ThreeDScrollCamera()) << "the shelf's own camera after the first hit";

    // The finger has not been lifted since the press. This move turns the same hold to the other
    // side, and the shelf has to come back from -limit to 0.
    w.script->Move(w.next(), start + glm::vec2(250, 0));
    for (int i = 0; i < 150; ++i) {
        w.Frames(1);
        highest = std::max(highest, root.position().x);
    }
    EXPECT_FLOAT_EQ(root.position().x, 0.0f);
    EXPECT_GE(lowest, -limit);
    EXPECT_LE(highest, 0.0f);
    // The drag must change x and nothing else: height and depth keep the values from MakeShelf().
    EXPECT_FLOAT_EQ(root.position().y, -4.0f);
    EXPECT_FLOAT_EQ(root.position().z, 0.0f);
}

// Each case taps one part and looks at the box twice, in the frame after the tap and half a second
// later. The pair tells an immediate opening (true, true) from one that waits for the interstitial
// (false, true) and from none at all (false, false).
TEST(FoodPlacerRaycastTest, TappingTheLidOpensAClosedBox) {
    struct Case {
        const char* name;
        bool showAds;
        int level;
        const char* part;
        int taps;
        bool openRightAway;  // open in the frame after the tap
        bool openLater;  // open half a second later
        std::vector<std::string> ads;
    };
    const Case cases[] = {
        {"ads off", false, 3, "Lid", 1, true, true, {}},
        {"first mini-level", true, 1, "Lock", 1, true, true, {}},
        {"later mini-levels: behind an interstitial", true, 2, "Lid", 1, false, true, {"openBox"}},
        {"a double tap asks for one interstitial", true, 4, "Lock", 2, false, true, {"openBox"}},
        {"the wall does not open it", false, 1, "Wall", 1, false, false, {}},
        {"the floor does not open it", true, 1, "Floor", 1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayWorld w;
        w.ads->ShowAds = c.showAds;
        // The ad switch and the level are written before the box is made and before the first
        // frame runs, so whatever reads them in that frame or on the tap finds the values of the
        // case.
        w.engine.store().SetInt(SimpleSaveSystem::s_GlobalLvlNumber_Key, c.level);
        w.MakeBox();
        w.Frames(2);
        ASSERT_EQ(w.box->State, LunchBoxState::StartClosed);

        const glm::vec2 at = w.PixelOf(w.Part(c.part));
        // Taps lie three frames apart, so with two taps the second falls in the fourth frame from
        // now.
        for (int i = 0; i < c.taps; ++i) w.script->Tap(w.next() + int64_t{3} * i, at);
        // Runs up to and including the frame of the last tap: 1 frame for one tap, 1 + 3 = 4 for
        // two.
        w.Frames(1 + 3 * (c.taps - 1));
        // Checked before the next frame runs, and for single taps, as the second tap comes three
        // frames after the interstitial was asked for.
        if (c.showAds && c.level > 1 && c.taps == 1) {
            EXPECT_NE(GameManager::Instance()->InterAdState, InterAdState::none) << "the interstitial is under way";
        }
        w.Frames(1);
        EXPECT_EQ(w.box->State == LunchBoxState::Open, c.openRightAway);
        // Long enough for the interstitial to end and the box to open behind it. For the wall and
        // the floor it shows that no delayed opening follows.
        w.Seconds(0.5);
        EXPECT_EQ(w.box->State == LunchBoxState::Open, c.openLater);
        EXPECT_EQ(w.adLocations, c.ads);
    }
}

TEST(FoodPlacerRaycastTest, AHeldFingerReportsWhatLiesUnderIt) {
    RayWorld w;
    w.MakeBox();
    // On the line of sight to the floor's middle: food in front, a placement point and a perfection
    // region between it and the floor.
    GameObject& floor = w.Part("Floor");
    const glm::vec3 eye = w.camera->transform().position();
    const glm::vec3 target = floor.transform().position();
    // Finds the point at depth z on the line from the camera to the floor's middle. For the food
    // at z = -1.5 the fraction is (-1.5 + 10) / (1 + 10), about 0.77, which gives a height of
    // about 2.32 instead of 3. Objects stacked straight along z would drift apart on the screen
    // because of the perspective.
    const auto onSight = [&](float z) { return eye + (target - eye) * ((z - eye.z) / (target.z - eye.z)); };
    // Creates the object under the floor and then sets its world position, since onSight() works
    // in world coordinates.
    const auto put = [&](const char* name, float z, const std::string& layer, bool trigger) -> GameObject& {
        GameObject& o = w.Solid(floor, name, {}, glm::vec3(0.6f), layer, trigger);
        o.transform().SetPosition(onSight(z));
        return o;
    };
    // Solid and nearest to the camera, yet the floor, the point and the region behind it are still
    // expected in all held frames: the casts go by layer, so food does not cover what lies behind
    // it.
    GameObject& food = put("Food", -1.5f, TagsAndLayers::FoodItem_layer, false);
    food.AddComponent<FoodItem>().SetData(&kBanana);
    GameObject& pointObject = put("Point", -0.5f, TagsAndLayers::PlacementPoint_layer, true);
    PlacementPoint& point = pointObject.AddComponent<PlacementPoint>();
    GameObject& region = put("Region", 0.2f, TagsAndLayers::PerfectionChecker_layer, true);
    PerfectionChecker& checker = region.AddComponent<PerfectionChecker>();
    w.Frames(2);

    // A little off the middle, so the position reported for the floor can be told from the floor's
    // own centre.
    const glm::vec2 at = w.PixelOf(floor) + glm::vec2(12, 9);
    const int64_t f = w.next();
    w.script->Press(f, at);
    // Held in the frames f, f + 1 and f + 2; the release in f + 3 no longer counts as holding.
    // That gives the three reports expected below.
    w.script->Release(f + 3);
    w.Frames(6);

    // Three frames of holding; the floor reports the snap position on the plane z = 0, not the hit.
    ASSERT_EQ(w.heard.floor.size(), 3u);
    // The depth of 10 is the camera's distance to the plane z = 0. The floor's front face is at z
    // = 0.5, so a reported hit position would fail the check of z.
    const glm::vec3 expected = w.camera->ScreenToWorldPoint({at.x, at.y, 10.0f});
    EXPECT_NEAR(w.heard.floor[0].x, expected.x, 1e-4);
    EXPECT_NEAR(w.heard.floor[0].y, expected.y, 1e-4);
    EXPECT_NEAR(w.heard.floor[0].z, 0.0f, 1e-4);
    ASSERT_EQ(w.heard.points.size(), 3u);
    EXPECT_EQ(w.heard.points[0], &point);
    // The point reports its own position and not the finger's, which is what lets a projector snap
    // to it.
    EXPECT_EQ(w.heard.pointPositions[0], pointObject.transform().position());
    ASSERT_EQ(w.heard.checkers.size(), 3u);
    EXPECT_EQ(w.heard.checkers[0], &checker);
    // Besides raising the event, the ray caster keeps a reference to the region it hit.
    EXPECT_EQ(w.ray->perfectionChecker_ref.Get(), &checker);
    EXPECT_GE(w.heard.foodHits, 2) << "once per physics step of the hold";
    // Physics steps and frames need not fall together, so three held frames can contain two or
    // three steps; a fixed number would tie the test to their timing.
    EXPECT_LE(w.heard.foodHits, 3);

    // Over the wall: the box is hit, but not its floor.
    w.heard.floor.clear();
    w.script->Tap(w.next(), w.PixelOf(w.Part("Wall")), 3);
    w.Frames(5);
    // The wall is on the same layer as the floor, so the cast does hit something here. It is the
    // part of the box that decides whether a floor position is reported.
    EXPECT_TRUE(w.heard.floor.empty());
}

}  // namespace
