// A box as a player meets it, on the real assets and the real game flow: what the camera shows of
// every box layout on a tall phone, a short phone and the default window, where the markers sit,
// what Reload leaves on screen, and the shelf at both of its ends.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box.h"
#include "box/lunch_box_part.h"
#include "box/over_flow_collider.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "content/showcase_content.h"
#include "placing/food_placer.h"
#include "placing/placement_projections.h"
#include "placing/placement_projections_data.h"
#include "placing/placement_projectors.h"
#include "placing/three_d_scroll_bar.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/virtual_camera.h"
#include "presentation/box_framing.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct ScreenSize {
    const char* name;
    int width, height;
    float dpi;
};
// A tall phone, a short phone, the default window (half the reference phone), and a tablet held
// upright and on its side (each with the tablet's own placing view).
const ScreenSize kScreens[] = {{"tall phone", 1080, 2340, 440.0f},
                               {"short phone", 1080, 1920, 440.0f},
                               {"default window", 540, 1170, 220.0f},
                               {"portrait tablet", 1536, 2048, 264.0f},
                               {"landscape tablet", 2048, 1536, 264.0f}};

std::vector<std::string> BoxLayouts() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(TIFFIN_SOURCE_ASSETS) / "boxes")) names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BoxPlayTest : public GameFixture {
protected:
    ~BoxPlayTest() override {
        Input::Reset();
        Screen::ResetToDefault();
    }
    // Boots the game on a copy of the assets whose first day is `miniLevels`, and waits until the
    // first box waits for its tap.
    void StartDay(const json& miniLevels, const std::function<void(const fs::path&)>& editAssets = {}) {
        const fs::path assets = data.path() / ("assets" + std::to_string(++m_runs));
        fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        if (editAssets) editAssets(assets);
        std::ofstream(assets / "days" / "day_01.json") << json{{"name", "Day01"}, {"coinsReward", 10}, {"miniLevels", miniLevels}}.dump();
        Start(AdsMode::Off, assets.string());
        Input::SetSource(script);
        ASSERT_TRUE(WaitFor([] { return Box() && Box()->State == LunchBoxState::StartClosed; })) << "the first box never came";
    }
    bool WaitFor(const std::function<bool()>& done, double seconds = 10.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    static LunchBox* Box() { return Engine::Get().FindObjectOfType<LunchBox>(); }
    static glm::vec2 ToScreen(glm::vec3 world) {
        const glm::vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    static glm::vec3 ColliderCentre(const GameObject& o) { return o.transform().TransformPoint(o.GetComponent<BoxCollider>()->center); }
    // A press and release at a point of the world, one frame apart.
    void Tap(glm::vec3 world) {
        const int64_t f = engine().frameCount() + 1;
        script->Tap(f, ToScreen(world), 1);
        Frames(3);
    }
    void OpenBox() {
        Tap(ColliderCentre(*Box()->gameObject().Find("Lid/LidBody")));
        ASSERT_TRUE(WaitFor([this] { return Box()->State == LunchBoxState::Opened && !Sets().empty(); })) << "the box did not open";
        // The camera moves to the placing view; the player plays once it is there.
        ASSERT_TRUE(WaitFor([] {
            const CameraBrain* brain = Engine::Get().FindObjectOfType<CameraBrain>();
            return !brain || !brain->IsBlending();
        }));
        Frames(2);
    }
    std::vector<FoodItemSet*> Sets() { return engine().FindObjectsOfType<FoodItemSet>(); }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    int m_runs = 0;
};

// What is drawn at the top of the screen while a box is played, in pixels: the header, the undo
// and reload buttons, and the picture of what to pack.
std::vector<ScreenRect> TopWidgets() {
    std::vector<ScreenRect> rects;
    for (const char* path :
         {"DayUI/Undo", "DayUI/Reload", "PersistantObject/Screens/UICanvas/ActiveScreen/TopBar", "Guidance/Target/Picture1"})
        for (Scene* scene : Engine::Get().scenes().loadedScenes())
            if (GameObject* o = scene->Find(path))
                if (const RectTransform* rect = o->GetComponent<RectTransform>()) rects.push_back(rect->screenRect());
    return rects;
}

// The corners of the top face of a flat piece drawn as a unit mesh under `o`'s transform.
std::array<glm::vec3, 4> TopCorners(const GameObject& o) {
    std::array<glm::vec3, 4> corners;
    for (int c = 0; c < 4; ++c) corners[c] = o.transform().TransformPoint({c & 1 ? 0.5f : -0.5f, 0.5f, c & 2 ? 0.5f : -0.5f});
    return corners;
}

// One food of every footprint the layout's slots have, so that the marker of each is in the day.
json OneOfEveryFootprint(const std::string& layout) {
    // Largest first, so that small food does not take the cells the only large slot needs.
    const std::vector<std::pair<std::string, const char*>> foods = {
        {"two_three", "ChocolateCake"}, {"two_two", "Pizza"}, {"one_two", "Banana"}, {"one_one", "Apple"}};
    std::set<std::string> types;
    std::ifstream in(fs::path(TIFFIN_SOURCE_ASSETS) / "boxes" / (layout + ".json"));
    const json doc = json::parse(in);
    for (const json& slot : doc.at("slots")) types.insert(slot.at("type").get<std::string>());
    json sets = json::array();
    for (const auto& [type, food] : foods)
        if (types.count(type)) sets.push_back({{"food", food}, {"count", 1}});
    return sets;
}

TEST_F(BoxPlayTest, EveryBoxLayoutShowsEverySlotAndMarkerOverItsWallsWithTheLidClearOfTheHeaderAndButtons) {
    for (const std::string& layout : BoxLayouts()) {
        SCOPED_TRACE(layout);
        Stop();
        StartDay(json::array({{{"type", "RegularLevel"}, {"box", layout}, {"sets", OneOfEveryFootprint(layout)}}}));
        OpenBox();
        LunchBox& box = *Box();
        PlacementProjectors& projectors = *engine().FindObjectOfType<PlacementProjectors>();
        // The marker shown over a slot: the projector of the food whose footprint the slot has.
        const auto markerFor = [&](const Placement& slot) -> const GameObject* {
            for (const PlacementProjectionsData& row : projectors.m_PPsData)
                if (const FoodItem* food = row.PP_Gobj ? row.PP_Gobj->GetComponent<FoodItem>() : nullptr;
                    food && food->Data().RequiredPlacementType == slot.Type())
                    if (const MeshRenderer* look = row.PP_Gobj->GetComponentInChildren<MeshRenderer>(true)) return &look->gameObject();
            return nullptr;
        };
        const uint32_t boxLayers = (1u << Layers::NameToLayer("LunchBox")) | (1u << Layers::NameToLayer("LunchBoxDivider"));
        for (const ScreenSize& screen : kScreens) {
            SCOPED_TRACE(screen.name);
            Screen::Set(screen.width, screen.height, screen.dpi);
            Frames(2);
            const Camera& camera = *Camera::main();
            const glm::vec2 size = Screen::size();
            const auto onScreen = [&](glm::vec2 at) { return at.x > 0 && at.y > 0 && at.x < size.x && at.y < size.y; };
            // On screen, and nothing of the box stands between the camera and the point.
            const auto seen = [&](glm::vec3 point, const std::string& what) {
                EXPECT_TRUE(onScreen(ToScreen(point))) << what << " off screen";
                const glm::vec3 from = camera.transform().position();
                RaycastHit hit;
                if (Physics::Raycast(from, glm::normalize(point - from), hit, glm::distance(from, point) - 1e-3f, boxLayers))
                    ADD_FAILURE() << what << " is hidden behind " << hit.gameObject().name;
            };
            for (Placement* slot : box.gameObject().GetComponentsInChildren<Placement>(true)) {
                const std::string name = slot->gameObject().name;
                const glm::vec3 centre = slot->transform().position();
                const glm::vec2 at = ToScreen(centre);
                EXPECT_TRUE(onScreen(at)) << name << " off screen";
                // The first thing a ray from the camera meets on its way to the slot is the floor.
                RaycastHit hit;
                const Ray ray = camera.ScreenPointToRay(at);
                ASSERT_TRUE(Physics::Raycast(ray.origin, ray.direction, hit, 50.0f, boxLayers));
                const LunchBoxPart* part = hit.gameObject().GetComponent<LunchBoxPart>();
                EXPECT_TRUE(part && part->Part() == LunchBoxParts::BoxInsideGround)
                    << name << " is hidden behind " << hit.gameObject().name;
                EXPECT_NEAR(glm::distance(glm::vec2(hit.point.x, hit.point.z), glm::vec2(centre.x, centre.z)), 0.0f, 0.05f);
                // The slot's highlight and the marker over it, corner by corner. The marker's root
                // goes where the placing ray puts it: on the slot's point.
                for (const glm::vec3& corner : TopCorners(*slot->gameObject().Find("Highlight"))) seen(corner, name + " highlight corner");
                const GameObject* marker = markerFor(*slot);
                ASSERT_NE(marker, nullptr) << "no marker for " << name;
                projectors.m_Transformer->transform().SetPosition(
                    slot->gameObject().GetComponentInChildren<PlacementPoint>(true)->transform().position());
                for (const glm::vec3& corner : TopCorners(*marker)) seen(corner, name + " marker corner");
            }
            // The open lid stays clear of the header, the buttons and the picture, and on screen.
            for (const char* part : {"Lid/LidBody", "Lid/LidLock"}) {
                const GameObject& o = *box.gameObject().Find(part);
                ScreenRect drawn{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(-std::numeric_limits<float>::max())};
                for (int c = 0; c < 8; ++c) {
                    const glm::vec3 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
                    const glm::vec2 at = ToScreen(o.transform().TransformPoint(corner));
                    drawn = {glm::min(drawn.min, at), glm::max(drawn.max, at)};
                }
                EXPECT_GT(drawn.min.x, 0.0f) << part;
                EXPECT_LT(drawn.max.x, size.x) << part;
                for (const ScreenRect& widget : TopWidgets())
                    EXPECT_FALSE(drawn.min.x < widget.max.x && widget.min.x < drawn.max.x && drawn.min.y < widget.max.y &&
                                 widget.min.y < drawn.max.y)
                        << part << " reaches under the widget at " << widget.min.x << "," << widget.min.y;
            }
        }
    }
}

// On a phone a box is seen with its layout's lens, or the screen fit's without one; a wider screen
// narrows either.
TEST_F(BoxPlayTest, ABoxIsSeenWithItsLayoutsLensOnEveryScreenAndOneWithoutKeepsTheScreenFits) {
    const auto layoutLens = [](const fs::path& file) {
        std::ifstream in(file);
        return json::parse(in).at("camera").value("fieldOfView", 0.0f);
    };
    const float own = layoutLens(fs::path(TIFFIN_SOURCE_ASSETS) / "boxes" / "bento_4x3.json");
    ASSERT_GT(own, 0.0f);
    // The same box with the lens left out of its camera.
    const auto withoutLens = [&](const fs::path& assets) {
        std::ifstream in(assets / "boxes" / "bento_4x3.json");
        json layout = json::parse(in);
        layout["camera"].erase("fieldOfView");
        std::ofstream(assets / "boxes" / "bento_4x3_fitted.json") << layout.dump();
    };
    for (const ScreenSize& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const float fitted = ScreenFitLens(static_cast<float>(screen.width) / static_cast<float>(screen.height));
        ASSERT_NE(fitted, own) << "the case needs the two lenses to differ";
        for (const char* layout : {"bento_4x3", "bento_4x3_fitted"}) {
            SCOPED_TRACE(layout);
            Stop();
            Screen::Set(screen.width, screen.height, screen.dpi);  // seen by the screen fit at start
            StartDay(json::array({{{"type", "RegularLevel"}, {"box", layout}, {"sets", json::array({{{"food", "Apple"}, {"count", 1}}})}}}),
                     withoutLens);
            OpenBox();
            const float lens = std::string(layout) == "bento_4x3" ? own : fitted;
            EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, BoxFraming::WideScreenLens(lens));
            if (screen.width * 10 < screen.height * 6) EXPECT_FLOAT_EQ(BoxFraming::WideScreenLens(lens), lens) << "a phone's own";
            else EXPECT_LT(BoxFraming::WideScreenLens(lens), lens - 1.0f) << "a wide screen's longer lens";
        }
    }
}

TEST_F(BoxPlayTest, TheMarkerCoversTheMultiCellSlotItFillsWhicheverCellIsUnderTheFinger) {
    // Bananas take a 1x2 slot, pizza a 2x2 one.
    StartDay(json::array({{{"type", "RegularLevel"},
                           {"box", "bento_4x3"},
                           {"sets", json::array({{{"food", "Banana"}, {"count", 1}}, {{"food", "Pizza"}, {"count", 1}}})}}}));
    OpenBox();
    for (size_t s = 0; s < 2; ++s) {
        FoodItemSet& set = *Sets()[s];
        SCOPED_TRACE(ToString(set.MyFoodItem()->Data().Type));
        Tap(ColliderCentre(set.gameObject()));
        ASSERT_TRUE(set.IsSelected());
        // The first free slot of the food's footprint, and its last cell.
        Placement* slot = nullptr;
        for (Placement* p : Box()->gameObject().GetComponentsInChildren<Placement>())
            if (p->Type() == set.MyFoodItem()->Data().RequiredPlacementType && p->State != PlacementState::Blocked && !slot) slot = p;
        ASSERT_NE(slot, nullptr);
        const std::vector<PlacementPoint*> cells = slot->gameObject().GetComponentsInChildren<PlacementPoint>();
        ASSERT_GT(cells.size(), 1u);
        // A finger on the middle of the slot, where its cells meet, finds the slot too.
        {
            RaycastHit hit;
            const Ray ray = Camera::main()->ScreenPointToRay(ToScreen(slot->transform().position()));
            ASSERT_TRUE(Physics::Raycast(ray.origin, ray.direction, hit, 50.0f, 1u << Layers::NameToLayer("PlacementPoint")));
            EXPECT_EQ(hit.gameObject().GetComponentInParent<Placement>(), slot) << "the middle of the slot falls between its points";
        }
        const int64_t f = engine().frameCount() + 1;
        script->Press(f, ToScreen(ColliderCentre(cells.back()->gameObject())));
        Frames(2);
        const PlacementProjectors& projectors = *engine().FindObjectOfType<PlacementProjectors>();
        // The marker's root: the marker itself hides again once the set's only piece is placed.
        ASSERT_NE(projectors.m_Transformer.Get(), nullptr);
        const glm::vec3 marker = projectors.m_Transformer->transform().position();
        EXPECT_NEAR(marker.x, slot->transform().position().x, 1e-3f);
        EXPECT_NEAR(marker.z, slot->transform().position().z, 1e-3f);
        script->Release(engine().frameCount() + 1);
        Frames(60);
        EXPECT_EQ(slot->State, PlacementState::Used) << "the food went where the marker showed";
    }
}

TEST_F(BoxPlayTest, AfterReloadNoSlotOrMarkerStaysOnScreen) {
    StartDay(json::array({{{"type", "RegularLevel"},
                           {"box", "bento_4x2"},
                           {"sets", json::array({{{"food", "Apple"}, {"count", 2}}, {{"food", "Banana"}, {"count", 2}}})}}}));
    OpenBox();
    Tap(ColliderCentre(Sets()[0]->gameObject()));
    ASSERT_TRUE(Sets()[0]->IsSelected());
    const auto shownSlots = [&] {
        int shown = 0;
        for (Placement* p : Box()->gameObject().GetComponentsInChildren<Placement>(true)) shown += p->gameObject().activeInHierarchy();
        return shown;
    };
    ASSERT_GT(shownSlots(), 0);
    engine().FindObjectOfType<FoodPlacer>()->ReloadButtonclicked();
    Frames(2);
    EXPECT_EQ(shownSlots(), 0);
    for (FoodItemSet* set : Sets()) EXPECT_FALSE(set->IsSelected());
    const PlacementProjectors& projectors = *engine().FindObjectOfType<PlacementProjectors>();
    EXPECT_EQ(projectors.SelectedPP_Gobj(), nullptr);
}

TEST_F(BoxPlayTest, TheJoystickPadShowsOnlyInSpecialLevels) {
    StartDay(json::array({{{"type", "RegularLevel"}, {"box", "bento_3x2"}, {"sets", json::array({{{"food", "Apple"}, {"count", 1}}})}}}));
    OpenBox();
    Joystick& joystick = *engine().FindObjectOfType<Joystick>();
    EXPECT_FALSE(joystick.visible) << "no ring over the shelf while dragging it";
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::Playing, MiniLevelType::SpecialLevel);
    EXPECT_TRUE(joystick.visible);
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::WaitingForInput, MiniLevelType::RegularLevel);
    EXPECT_FALSE(joystick.visible);
}

TEST_F(BoxPlayTest, FreeLaidFoodStaysOffTheSlotCellsSoTheBoxCanStillBeFinished) {
    // The left half of this box is slots, the right half (past the divider) free floor.
    StartDay(json::array({{{"type", "RegularLevel"},
                           {"box", "bento_divided_4x3"},
                           {"sets", json::array({{{"food", "Blackberry"}, {"count", 6}}, {{"food", "Sushi3"}, {"count", 4}}})}}}));
    OpenBox();
    FoodItemSet& berries = *Sets()[0];
    Tap(ColliderCentre(berries.gameObject()));
    ASSERT_TRUE(berries.IsSelected());
    const auto cell = [](float x, float z) { return glm::vec3((x + 0.5f - 2.0f) * 0.4f, 0.0f, (z + 0.5f - 1.5f) * 0.4f); };
    // A drag in small steps from `from` to `to` (cells), then a release.
    const auto drag = [&](glm::vec2 from, glm::vec2 to) {
        const int64_t f = engine().frameCount() + 1;
        script->Press(f, ToScreen(cell(from.x, from.y)));
        for (int i = 1; i <= 30; ++i) {
            const glm::vec2 at = glm::mix(from, to, i / 30.0f);
            script->Move(f + i, ToScreen(cell(at.x, at.y)));
        }
        script->Release(f + 31);
        Frames(40);
    };
    // A tap and a trail over slot cells lay nothing.
    Tap(cell(0, 0));
    drag({0, 0}, {1, 2});
    EXPECT_EQ(berries.ItemIndex(), 0);
    // A trail that starts on free floor and runs into the slots stops where the slots begin.
    drag({3, 2}, {0, 2});
    EXPECT_GT(berries.ItemIndex(), 0);
    Frames(60);
    for (const Ref<FoodItem>& item : Box()->foodItems) EXPECT_GT(item->transform().position().x, -0.02f) << "laid over the slot cells";
    // Every slot is still free for the sushi.
    for (Placement* p : Box()->gameObject().GetComponentsInChildren<Placement>(true)) EXPECT_NE(p->State, PlacementState::Blocked);
}

TEST_F(BoxPlayTest, TheFreeFoodMarkerIsRedOverSlotCellsAndWallsAndGreenOnFreeFloor) {
    // The left half of this box is slots, the right half (past the divider) free floor.
    StartDay(json::array({{{"type", "RegularLevel"},
                           {"box", "bento_divided_4x3"},
                           {"sets", json::array({{{"food", "Blackberry"}, {"count", 6}}, {{"food", "Sushi3"}, {"count", 4}}})}}}));
    OpenBox();
    Tap(ColliderCentre(Sets()[0]->gameObject()));
    ASSERT_TRUE(Sets()[0]->IsSelected());
    const PlacementProjections& projections = *engine().FindObjectOfType<PlacementProjections>();
    const auto cell = [](float x, float z) { return glm::vec3((x + 0.5f - 2.0f) * 0.4f, 0.0f, (z + 0.5f - 1.5f) * 0.4f); };
    // The colour the player sees: the marker's look, which the content puts on a child.
    const auto shown = [&] {
        const GameObject* marker = projections.SelectedPP_Gobj();
        const MeshRenderer* look = marker ? marker->GetComponentInChildren<MeshRenderer>() : nullptr;
        return look ? look->EffectiveColor() : glm::vec4(0.0f);
    };
    struct Case {
        const char* name;
        glm::vec2 at;  // cells
        bool red;
    };
    for (const Case c : {Case{"free floor", {2.5f, 1.0f}, false}, Case{"slot cell", {0.0f, 1.0f}, true},
                         Case{"against the right wall", {3.3f, 1.0f}, true}, Case{"free floor again", {2.5f, 1.5f}, false}}) {
        SCOPED_TRACE(c.name);
        script->Press(engine().frameCount() + 1, ToScreen(cell(c.at.x, c.at.y)));
        Frames(4);
        EXPECT_EQ(shown(), c.red ? projections.RedColor() : projections.GreenColor());
        script->Release(engine().frameCount() + 1);
        Frames(2);
    }
    // Dragged off the slots onto free floor in one hold: green again.
    script->Press(engine().frameCount() + 1, ToScreen(cell(0.0f, 1.0f)));
    Frames(4);
    ASSERT_EQ(shown(), projections.RedColor());
    script->Move(engine().frameCount() + 1, ToScreen(cell(2.5f, 1.0f)));
    Frames(4);
    EXPECT_EQ(shown(), projections.GreenColor());
    script->Release(engine().frameCount() + 1);
    Frames(2);
}

TEST_F(BoxPlayTest, TheShelfBringsItsFirstAndLastSetIntoFullViewAndNeverScrollsThemAllAway) {
    for (int count : {1, 2, 3, 6}) {
        SCOPED_TRACE(testing::Message() << count << " sets");
        Stop();
        json sets = json::array();
        for (const char* food : {"Apple", "Tomato", "Kiwi", "Donut", "Sushi1", "OniGiri1"})
            if (static_cast<int>(sets.size()) < count) sets.push_back({{"food", food}, {"count", 1}});
        StartDay(json::array({{{"type", "RegularLevel"}, {"box", "bento_3x2"}, {"sets", sets}}}));
        OpenBox();
        const ThreeDScrollBar& shelf = *engine().FindObjectOfType<ThreeDScrollBar>();
        const std::vector<FoodItemSet*> all = Sets();
        const auto inFullView = [&](const FoodItemSet& set) {
            const BoxCollider& c = *set.gameObject().GetComponent<BoxCollider>();
            for (float side : {-0.5f, 0.5f}) {
                const glm::vec2 at = ToScreen(set.transform().TransformPoint(c.center + glm::vec3(side * c.size.x, 0.0f, 0.0f)));
                if (at.x < 0.0f || at.x > Screen::size().x || at.y < 0.0f) return false;
            }
            return true;
        };
        const auto wholeSets = [&] { return std::count_if(all.begin(), all.end(), [&](FoodItemSet* s) { return inFullView(*s); }); };
        const auto setsInSight = [&] {
            return std::count_if(all.begin(), all.end(), [&](FoodItemSet* s) {
                const float x = ToScreen(ColliderCentre(s->gameObject())).x;
                return x > 0.0f && x < Screen::size().x;
            });
        };
        for (const ScreenSize& screen : kScreens) {
            SCOPED_TRACE(screen.name);
            Screen::Set(screen.width, screen.height, screen.dpi);
            // Swipe all the way one way, then the other, across the middle of the row, watching
            // every frame.
            const glm::vec2 from{Screen::size().x * 0.5f, ToScreen(ColliderCentre(all.front()->gameObject())).y};
            for (int direction : {+1, -1}) {
                for (int swipe = 0; swipe < 4; ++swipe) {
                    const int64_t f = engine().frameCount() + 1;
                    const glm::vec2 start = from + glm::vec2(direction * 0.4f * Screen::size().x, 0.0f);
                    script->Press(f, start);
                    for (int i = 1; i <= 40; ++i) script->Move(f + i, start + glm::vec2(-direction * 0.02f * i * Screen::size().x, 0.0f));
                    script->Release(f + 41);
                    for (int i = 0; i < 43; ++i) {
                        Frames(1);
                        EXPECT_GE(setsInSight(), 1) << "every set was swiped away at frame " << i;
                    }
                }
                const float x = shelf.transform().position().x;
                if (direction > 0) {
                    EXPECT_NEAR(x, -shelf.negativeXclamp(), 1e-4f);
                    EXPECT_TRUE(inFullView(*all.back())) << "the last set is in full view at the far end";
                } else {
                    EXPECT_NEAR(x, 0.0f, 1e-4f);
                    EXPECT_TRUE(inFullView(*all.front())) << "the first set is in full view at the near end";
                    EXPECT_GE(wholeSets(), std::min(count, 2)) << "as many whole sets as fit";
                }
            }
        }
    }
}

TEST_F(BoxPlayTest, AUsedUpSetLeavesTheShelfAndTheRestGlideTogetherWithoutAGap) {
    StartDay(json::array(
        {{{"type", "RegularLevel"},
          {"box", "bento_4x3"},
          {"sets",
           json::array({{{"food", "Apple"}, {"count", 1}}, {{"food", "Tomato"}, {"count", 1}}, {{"food", "Kiwi"}, {"count", 1}}})}}}));
    OpenBox();
    const std::vector<FoodItemSet*> sets = Sets();
    ASSERT_EQ(sets.size(), 3u);
    const float firstX = ToScreen(ColliderCentre(sets[0]->gameObject())).x;
    const float gap = ToScreen(ColliderCentre(sets[1]->gameObject())).x - firstX;
    Tap(ColliderCentre(sets[0]->gameObject()));
    ASSERT_TRUE(sets[0]->IsSelected());
    Placement* slot = nullptr;
    for (Placement* p : Box()->gameObject().GetComponentsInChildren<Placement>())
        if (p->Type() == PlacementType::one_one && !slot) slot = p;
    ASSERT_NE(slot, nullptr);
    script->Press(engine().frameCount() + 1, ToScreen(slot->gameObject().GetComponentInChildren<PlacementPoint>()->transform().position()));
    ASSERT_TRUE(WaitFor([&] { return sets[0]->IsEmpty(); }, 3.0));
    script->Release(engine().frameCount() + 1);
    // The two sets left move over, a little each frame, and close the gap: they stand together in
    // the middle, as all three did.
    const float before = ToScreen(ColliderCentre(sets[1]->gameObject())).x;
    float last = before;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const float x = ToScreen(ColliderCentre(sets[1]->gameObject())).x;
        EXPECT_LT(std::abs(x - last), 0.35f * std::abs(gap)) << "the set jumped at frame " << i;
        last = x;
    }
    EXPECT_LT(last, before - 0.3f * gap);
    const float third = ToScreen(ColliderCentre(sets[2]->gameObject())).x;
    EXPECT_NEAR((last + third) * 0.5f, (firstX + firstX + 2.0f * gap) * 0.5f, 2.0f) << "the row stays centred";
    // The used-up set takes no tap any more: a tap where it stood picks the set now there.
    Tap(ColliderCentre(sets[1]->gameObject()));
    EXPECT_TRUE(sets[1]->IsSelected());
    EXPECT_FALSE(sets[0]->IsSelected());
}

TEST_F(BoxPlayTest, OnALandscapeTabletALiftOverTheBoxSelectsNoSetAndTheShelfLiesBelowTheBox) {
    Screen::Set(2048, 1536, 264);
    StartDay(json::array({{{"type", "RegularLevel"},
                           {"box", "bento_4x3"},
                           {"sets", json::array({{{"food", "Apple"}, {"count", 2}}, {{"food", "Sushi1"}, {"count", 2}}})}}}));
    OpenBox();
    // Every set stands below the box on screen, clear of its floor and walls.
    float boxBottom = std::numeric_limits<float>::max();
    for (LunchBoxPart* part : Box()->gameObject().GetComponentsInChildren<LunchBoxPart>())
        if (part->Part() != LunchBoxParts::LidBody && part->Part() != LunchBoxParts::LidLock)
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
                boxBottom = std::min(boxBottom, ToScreen(part->transform().TransformPoint(corner)).y);
            }
    for (FoodItemSet* set : Sets()) {
        const BoxCollider& c = *set->gameObject().GetComponent<BoxCollider>();
        EXPECT_LT(ToScreen(set->transform().TransformPoint(c.center + glm::vec3(0.0f, c.size.y * 0.5f, 0.0f))).y, boxBottom)
            << set->gameObject().Path() << " reaches up into the box";
    }
    // A press that starts on the box and lifts anywhere over it picks nothing.
    for (Placement* slot : Box()->gameObject().GetComponentsInChildren<Placement>()) {
        Tap(slot->transform().position());
        for (FoodItemSet* set : Sets()) EXPECT_FALSE(set->IsSelected()) << "a lift over " << slot->gameObject().name;
    }
}

}  // namespace

namespace {

// The warning above the rim, on the shipped box and food: packed as the player packs it, nothing
// sticks out; food piled up (as drops that tumble onto other food leave it) shows it.
TEST_F(BoxPlayTest, FoodPackedInItsSlotsStaysUnderTheRimAndAPileOverItShowsTooFull) {
    StartDay(json::array(
        {{{"type", "RegularLevel"}, {"box", "bento_divided_4x3"}, {"sets", json::array({{{"food", "Sushi3"}, {"count", 4}}})}}}));
    OpenBox();
    FoodItemSet& sushi = *Sets()[0];
    Tap(ColliderCentre(sushi.gameObject()));
    ASSERT_TRUE(sushi.IsSelected());
    OverFlowCollider* overflow = Box()->gameObject().GetComponentInChildren<OverFlowCollider>(true);
    ASSERT_NE(overflow, nullptr);
    for (Placement* p : Box()->gameObject().GetComponentsInChildren<Placement>(true)) {
        if (Box()->foodItems.size() >= 3) break;
        if (p->State == PlacementState::Blocked) continue;
        const int64_t f = engine().frameCount() + 1;
        script->Press(f, ToScreen(p->transform().position()));
        script->Release(f + 10);
        Frames(15);
    }
    ASSERT_TRUE(WaitFor([this] { return Box()->foodItems.size() == 3; }, 3.0)) << "three sushi did not go in";
    Seconds(1.5);
    EXPECT_FALSE(overflow->FoodOverflow) << "packed food rests under the rim";

    // A tower of three: the top one stands over the rim.
    for (size_t i = 1; i < 3; ++i) {
        FoodItem& below = *Box()->foodItems[i - 1];
        FoodItem& above = *Box()->foodItems[i];
        above.transform().SetPosition(below.transform().position() + glm::vec3(0.0f, 0.25f, 0.0f));
        above.gameObject().GetComponent<Rigidbody>()->SetVelocity({0.0f, -0.01f, 0.0f});  // a moved body wakes
        Seconds(0.5);
    }
    ASSERT_TRUE(WaitFor([&] { return overflow->FoodOverflow; }, 3.0)) << "a piece resting on another never showed the warning";
    ASSERT_NE(overflow->overflowText_Gobj, nullptr);
    EXPECT_TRUE(overflow->overflowText_Gobj->activeInHierarchy());
    EXPECT_GE(FindLine("event", "OverFlowCollider.s_Overflowing_event"), 0);
}

}  // namespace
