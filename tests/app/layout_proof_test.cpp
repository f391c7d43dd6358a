// Every screen's widgets on every shape of screen the game is played on, from a 9:21 phone to a
// 4:3 landscape tablet: each lies on the screen, clear of the banner along the bottom and of the
// header along the top, and its text reads at 12 points at least. Played for real up to the first
// box, then each screen and popup shown in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "box/food_item_set.h"
#include "box/lunch_box.h"
#include "content/flow_checks.h"
#include "platform/camera.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/text_label.h"
#include "platform/ui/widget_list.h"
#include "support/game_fixture.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
    float dpi;
};
const Shape kShapes[] = {{"9:21 phone", 1080, 2520, 420}, {"16:9 phone", 720, 1280, 320},    {"3:4 tablet", 1536, 2048, 264},
                         {"4:3 tablet", 2048, 1536, 264}, {"16:10 tablet", 2560, 1600, 320}, {"1:1 foldable", 1768, 1768, 420},
                         {"tall phone", 1080, 2340, 440}, {"compact phone", 720, 1280, 342}};

constexpr float kBannerPoints = 50.0f;  // what the offline kit's banner takes
constexpr float kSmallestTextPoints = 12.0f;
const std::string kUi = "PersistantObject/Screens/UICanvas/";

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    constexpr float e = 0.5f;
    return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e && b.min.y < a.max.y - e;
}

bool Under(const GameObject& o, const GameObject* root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == root) return true;
    return false;
}

class LayoutProofTest : public GameFixture {
protected:
    ~LayoutProofTest() override {
        Screen::ResetToDefault();
        ScreenInsets::Reset();
    }
    GameObject* Find(const std::string& path) {
        for (Scene* scene : engine().scenes().loadedScenes())
            if (GameObject* o = scene->Find(path)) return o;
        return nullptr;
    }
    void Show(const std::string& path, bool shown = true) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->SetActive(shown);
    }
    // Where the active colliders of `layer` stand on the screen.
    static std::vector<ScreenRect> OnScreen(const char* layer) {
        std::vector<ScreenRect> out;
        const Camera& camera = *Camera::main();
        for (const BoxCollider* c : Engine::Get().FindObjectsOfType<BoxCollider>()) {
            if (c->gameObject().layer() != Layers::NameToLayer(layer)) continue;
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 corner = c->center + c->size * (glm::vec3(k & 1, (k >> 1) & 1, (k >> 2) & 1) - 0.5f);
                const glm::vec3 p = camera.WorldToScreenPoint(c->transform().TransformPoint(corner));
                lo = glm::min(lo, glm::vec2(p));
                hi = glm::max(hi, glm::vec2(p));
            }
            if (hi.x > 0.0f && lo.x < Screen::size().x) out.push_back({lo, hi});
        }
        return out;
    }
    bool WaitFor(const std::function<bool()>& done, double seconds = 15.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // What shows now, checked against the screen, the banner and the header.
    void Check(const std::string& what) {
        SCOPED_TRACE(what);
        Frames(2);
        const glm::vec2 size = Screen::size();
        const ScreenRect banner{glm::vec2(0.0f), {size.x, kBannerPoints * Screen::density()}};
        // The header: the top bar while a day is played, the coin counter at the day's end.
        std::vector<std::pair<const GameObject*, ScreenRect>> header;
        for (const char* path : {"ActiveScreen/TopBar", "CoinScreen"})
            if (GameObject* o = Find(kUi + path); o && o->activeInHierarchy())
                header.push_back({o, o->GetComponent<RectTransform>()->screenRect()});
        int checked = 0;
        for (const ShownWidget& w : ShownWidgets()) {
            const GameObject& o = *w.object;
            if (o.GetComponentInParent<PointerImage>()) continue;  // under the finger, wherever it is
            const ScreenRect& r = w.rect;
            // Backdrops and dimmers cover the whole screen on purpose.
            if (r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= size.x - 0.5f && r.max.y >= size.y - 0.5f) continue;
            const bool seen = w.button || (w.text && !w.text->text().empty()) || (w.image && w.image->color.a > 0.0f);
            if (!seen) continue;
            ++checked;
            const std::string name = o.Path();
            EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= size.x + 0.5f && r.max.y <= size.y + 0.5f)
                << name << " reaches off the screen: " << r.min.x << "," << r.min.y << " to " << r.max.x << "," << r.max.y;
            EXPECT_FALSE(Overlap(r, banner)) << name << " lies under the banner (bottom at " << r.min.y << ")";
            for (const auto& [top, rect] : header)
                if (!Under(o, top)) { EXPECT_FALSE(Overlap(r, rect)) << name << " lies under the header " << top->name; }
            if (w.text && !w.text->text().empty()) {
                // At the size it is drawn at, which the screen's density may have raised: readable,
                // and no more lines than its widget holds (as the validator estimates them).
                const UiFrame frame = ui_layout::FrameOf(o);
                const float pixels = w.text->PixelSize(frame.unit.y, frame.rest);
                EXPECT_GE(pixels, kSmallestTextPoints * Screen::density() - 0.5f) << name << " \"" << w.text->text() << "\" is too small";
                const TextExtent extent = EstimateText(w.text->text(), pixels, r.size().x);
                EXPECT_LE(extent.height, r.size().y + 0.5f * pixels * 1.17f)
                    << name << " \"" << w.text->text() << "\" takes " << extent.lines << " lines at " << pixels << " px";
            }
        }
        EXPECT_GT(checked, 0) << "nothing shown";
    }
};

TEST_F(LayoutProofTest, EveryScreensWidgetsLieOnScreenClearOfTheBannerAndTheHeaderWithReadableText) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Stop();
        Screen::Set(shape.width, shape.height, shape.dpi);
        Start(AdsMode::Instant);
        ASSERT_TRUE(WaitFor([] {
            const LunchBox* box = Engine::Get().FindObjectOfType<LunchBox>();
            return box && box->State == LunchBoxState::StartClosed;
        }));
        ASSERT_GT(ScreenInsets::bottomPoints(), 0.0f) << "the banner shows and the interface knows it";
        Check("a box waiting for its tap");

        LunchBox& box = *engine().FindObjectOfType<LunchBox>();
        box.ChangeState(LunchBoxState::Open, 0.0f);
        ASSERT_TRUE(WaitFor([&] { return box.State == LunchBoxState::Opened && !engine().FindObjectsOfType<FoodItemSet>().empty(); }));
        Seconds(1.5);  // the camera comes to the placing view
        Check("a box being packed");
        // The shelf's sets in sight stand above the banner.
        for (FoodItemSet* set : engine().FindObjectsOfType<FoodItemSet>()) {
            const BoxCollider& c = *set->gameObject().GetComponent<BoxCollider>();
            const glm::vec3 p = Camera::main()->WorldToScreenPoint(set->transform().TransformPoint(c.center - c.size * 0.5f));
            if (p.x < 0.0f || p.x > Screen::size().x) continue;
            EXPECT_GT(p.y, kBannerPoints * Screen::density()) << set->gameObject().Path() << " stands under the banner";
        }
        // The hints of a box being packed leave the box's slots and the shelf's food in sight.
        const std::vector<ScreenRect> slots = OnScreen("SlotArea"), shelf = OnScreen("FoodItemSet");
        ASSERT_FALSE(slots.empty());
        ASSERT_FALSE(shelf.empty());
        for (const char* hint : {"Guidance/FoodHints/TacoHint", "Guidance/FoodHints/JuiceHint", "Guidance/FoodHints/YoghurtHint",
                                 "Guidance/FoodHints/BlackberryHint", "DayUI/Safe/SelectHint"}) {
            Show(hint);
            Check(hint);
            const ScreenRect card = Find(hint)->GetComponent<RectTransform>()->screenRect();
            for (const std::vector<ScreenRect>* things : {&slots, &shelf})
                for (const ScreenRect& r : *things)
                    EXPECT_FALSE(Overlap(card, r))
                        << hint << " covers " << (things == &slots ? "a slot" : "the shelf's food") << " at " << r.min.x << "," << r.min.y;
            Show(hint, false);
        }
        // The settings, opened from the top bar's gear while the box is packed.
        Show(kUi + "Settings");
        Check("the settings over a box being packed");
        Show(kUi + "Settings", false);

        // The reward popups, as the day flow shows them after a box (under the header): locked
        // with its bar, and won.
        for (const char* frame : {"LockedFrame", "UnlockedFrame"}) {
            Show("RewardPopups/Background");
            Show(std::string("RewardPopups/") + frame);
            Show("RewardPopups/Rewards/Reward0");
            Show(std::string("RewardPopups/") + (frame == std::string("LockedFrame") ? "ContinueButton" : "ClaimButton"));
            Check(std::string("the reward popup, ") + frame);
            for (const char* o : {"Background", "LockedFrame", "UnlockedFrame", "Rewards/Reward0", "ContinueButton", "ClaimButton"})
                Show(std::string("RewardPopups/") + o, false);
        }
        // The screens of the bootstrap scene, one at a time (the win screen with its coin counter).
        Show(kUi + "ActiveScreen", false);
        for (const char* screen : {"WinScreen", "FailScreen", "StartScreen", "Collection", "Settings", "LoadingScreen"}) {
            Show(kUi + "LoadingScreen", false);
            Show(kUi + screen);
            if (screen == std::string("WinScreen")) Show(kUi + "CoinScreen");
            Check(screen);
            Show(kUi + screen, false);
            Show(kUi + "CoinScreen", false);
        }
    }
}

// A special box, the fourth of day 2: its hint leaves the items to pick and their outlines in sight.
TEST_F(LayoutProofTest, TheSpecialBoxsHintLeavesItsItemsAndOutlinesInSight) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Stop();
        {
            SqliteStore store(data.path());
            for (const auto& [key, value] :
                 {std::pair{"GlobalLevelNumber", 8}, {"DayNumber", 2}, {"SceneIndex", 2}, {"Coins", 20}, {"MiniLevelNumber", 4}})
                store.SetInt(key, value);
            store.Flush();
        }
        Screen::Set(shape.width, shape.height, shape.dpi);
        Start(AdsMode::Instant);
        ASSERT_TRUE(WaitFor([] {
            const LunchBox* box = Engine::Get().FindObjectOfType<LunchBox>();
            return box && box->State == LunchBoxState::StartClosed;
        }));
        LunchBox& box = *engine().FindObjectOfType<LunchBox>();
        box.ChangeState(LunchBoxState::Open, 0.0f);
        ASSERT_TRUE(WaitFor([&] { return box.State == LunchBoxState::Opened; }));
        Seconds(1.5);  // the camera comes to the placing view
        const std::vector<ScreenRect> items = OnScreen("SpecialItem"), outlines = OnScreen("PlacementCollider");
        ASSERT_FALSE(items.empty());
        ASSERT_FALSE(outlines.empty());
        const char* hint = "Guidance/SpecialHint/PickHint";
        Show(hint);
        Check(hint);
        const ScreenRect card = Find(hint)->GetComponent<RectTransform>()->screenRect();
        for (const std::vector<ScreenRect>* things : {&items, &outlines})
            for (const ScreenRect& r : *things)
                EXPECT_FALSE(Overlap(card, r)) << "the hint covers " << (things == &items ? "an item" : "an outline") << " at " << r.min.x
                                               << "," << r.min.y;
    }
}

}  // namespace
