// The food shelf: sets that give out and take back their models, selection, and the row layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "flow/events/box_events.h"
#include "placing/three_d_scroll_bar.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/virtual_camera.h"

namespace {

// Writes every set event it hears, with the set's selection at that moment where there is one.
struct SetEvents {
    std::vector<std::string> heard;
    void Selected() { heard.push_back("selected"); }
    void UnSelected() { heard.push_back("unselected"); }
    void Empty() { heard.push_back("empty"); }
    void NumOfFoodsEmpty(FoodItemSet* set) { heard.push_back("empty " + set->gameObject().name); }
    // The listeners are bound to this object's address, so it must stay where it was built for as
    // long as it listens.
    SetEvents() {
        listening.push_back(FoodItemSet::s_FoodItemSet_Selected_event.Listen<&SetEvents::Selected>(this));
        listening.push_back(FoodItemSet::s_FoodItemSet_UnSelected_event.Listen<&SetEvents::UnSelected>(this));
        listening.push_back(FoodItemSet::s_FoodItemSet_Empty_event.Listen<&SetEvents::Empty>(this));
        listening.push_back(FoodItemSet::s_FoodItemSet_NumOfFoods_Empty_event.Listen<&SetEvents::NumOfFoodsEmpty>(this));
    }
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

std::shared_ptr<const AnimatorController> SelectionController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "food_set";
    c->parameters = {{"Selected", ParameterType::Bool}};
    return c;
}

class FoodItemSetTest : public ::testing::Test {
protected:
    // A set object with an animator and `models` food models, each drawn by a child renderer.
    FoodItemSet& MakeSet(const std::string& name, const FoodItemData& data, int models) {
        // The FoodItemSet goes on last, when its animator and models already stand under the
        // object for it to find.
        GameObject& go = engine.CreateObject(name);
        go.AddComponent<Animator>().SetController(controller);
        for (int i = 0; i < models; ++i) {
            GameObject& model = go.CreateChild(name + "_" + std::to_string(i));
            model.AddComponent<FoodItem>().SetData(&data);
            model.CreateChild("Look").AddComponent<MeshRenderer>();
        }
        return go.AddComponent<FoodItemSet>();
    }
    // A food item as the box hands it to undo.
    FoodItem* Removed(const FoodItemData& data) {
        // A loose object that belongs to no set, so a set can match it only by the type in its
        // data.
        FoodItem& item = engine.CreateObject("Removed").AddComponent<FoodItem>();
        item.SetData(&data);
        return &item;
    }
    // One flag per model, in the order of Items(). With three models, {false, false, true} means
    // that the first two are given out and the third still stands there.
    static std::vector<bool> Shown(const FoodItemSet& set) {
        std::vector<bool> out;
        for (const Ref<FoodItem>& m : set.Items()) out.push_back(m->gameObject().activeSelf());
        return out;
    }
    static bool ShowsSelected(const FoodItemSet& set) { return set.gameObject().GetComponent<Animator>()->GetBool("Selected"); }
    void Frame() { engine.Frame(1.0 / 60.0); }

    Engine engine;
    std::shared_ptr<const AnimatorController> controller = SelectionController();
    FoodItemData banana{.Type = FoodItemType::Banana};
    FoodItemData apple{.Type = FoodItemType::Apple};
    // Declared last and therefore destroyed first: the subscriptions end before the engine takes
    // the sets down, so no late event is written into a dead recorder.
    SetEvents events;
};

TEST_F(FoodItemSetTest, CollectsItsActiveModelsInOrderWithoutShadows) {
    FoodItemSet& set = MakeSet("Bananas", banana, 3);
    // A fourth food item under the same set, inactive before the first frame. It must not be
    // counted, so 3 models remain.
    GameObject& spare = set.gameObject().CreateChild("Spare");
    spare.AddComponent<FoodItem>().SetData(&apple);
    spare.SetActive(false);
    Frame();

    ASSERT_EQ(set.NumberOfFoodItems(), 3);
    EXPECT_EQ(set.numOfElements, 3);
    EXPECT_EQ(set.MyFoodItem(), set.Items()[0].Get());
    EXPECT_EQ(set.MyFoodItem()->gameObject().name, "Bananas_0");
    for (const Ref<FoodItem>& m : set.Items()) EXPECT_FALSE(m->gameObject().GetComponentInChildren<MeshRenderer>()->castShadows);
}

TEST_F(FoodItemSetTest, SelectingUnselectsEveryActiveSetBeforeShowingItself) {
    FoodItemSet& a = MakeSet("A", banana, 1);
    FoodItemSet& b = MakeSet("B", apple, 1);
    FoodItemSet& hidden = MakeSet("Hidden", apple, 1);
    hidden.gameObject().SetActive(false);
    Frame();

    a.SelectFoodItemSet();
    // "selected" is raised first, then a and b answer with one "unselected" each, while the hidden
    // set stays silent. The set being selected is thus unselected too and has to mark itself
    // selected after that round, or IsSelected() would end up false.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"selected", "unselected", "unselected"}));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(ShowsSelected(a));

    events.heard.clear();
    a.SelectFoodItemSet();
    EXPECT_TRUE(events.heard.empty()) << "selecting the selected set raises nothing";

    b.SelectFoodItemSet();
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(ShowsSelected(a));
    EXPECT_TRUE(b.IsSelected());
    EXPECT_TRUE(ShowsSelected(b));

    events.heard.clear();
    b.UnSelectFoodItemSet();
    b.UnSelectFoodItemSet();
    EXPECT_EQ(events.heard, (std::vector<std::string>{"unselected", "unselected"})) << "announced even when not selected";
    EXPECT_FALSE(b.IsSelected());
}

TEST_F(FoodItemSetTest, ModelsAreGivenOutTakenBackAndReset) {
    FoodItemSet& bananas = MakeSet("Bananas", banana, 3);
    FoodItemSet& moreBananas = MakeSet("MoreBananas", banana, 2);
    FoodItemSet& apples = MakeSet("Apples", apple, 2);
    Frame();
    bananas.SelectFoodItemSet();
    events.heard.clear();

    // Models go from the front: each call hides the next one and moves ItemIndex() up by one. Two
    // calls on three models leave one, so no empty event may come yet.
    bananas.FakeRemoveFoodItem();
    bananas.FakeRemoveFoodItem();
    EXPECT_TRUE(events.heard.empty());
    EXPECT_EQ(Shown(bananas), (std::vector<bool>{false, false, true}));
    bananas.FakeRemoveFoodItem();
    // The third call takes the last model. Both empty events come at that moment, the plain one
    // first.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"empty", "empty Bananas"}));
    EXPECT_TRUE(bananas.IsEmpty());
    EXPECT_EQ(bananas.ItemIndex(), 3);
    EXPECT_EQ(Shown(bananas), (std::vector<bool>{false, false, false}));
    moreBananas.FakeRemoveFoodItem();

    // Undo of another food type leaves the bananas alone; a set with nothing taken shows nothing.
    LunchBoxEvents::s_FoodItemRemoved_event.Raise(Removed(apple));
    EXPECT_EQ(bananas.ItemIndex(), 3);
    EXPECT_TRUE(bananas.IsEmpty());
    // With nothing taken the index has to stay at 0; a step down to -1 would no longer name a
    // model.
    EXPECT_EQ(apples.ItemIndex(), 0);
    EXPECT_FALSE(apples.IsEmpty());
    EXPECT_EQ(Shown(apples), (std::vector<bool>{true, true}));

    // Matched by type only: every banana set gives one back.
    LunchBoxEvents::s_FoodItemRemoved_event.Raise(Removed(banana));
    // The index steps back from 3 to 2 and the model it then names, the third, appears again: the
    // last one given out is the first to return. In the other set the index goes from 1 to 0.
    EXPECT_EQ(bananas.ItemIndex(), 2);
    EXPECT_FALSE(bananas.IsEmpty());
    EXPECT_EQ(Shown(bananas), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(moreBananas.ItemIndex(), 0);
    EXPECT_EQ(Shown(moreBananas), (std::vector<bool>{true, true}));

    events.heard.clear();
    FoodPlacerEvents::s_ReloadButtonClicked_event.Raise();
    EXPECT_EQ(events.heard, (std::vector<std::string>{"unselected", "unselected", "unselected"}));
    // bananas still has two models out at this point and the other sets none, so this checks both
    // a real refill and a reset that has nothing to restore.
    for (FoodItemSet* set : {&bananas, &moreBananas, &apples}) {
        SCOPED_TRACE(set->gameObject().name);
        EXPECT_EQ(set->ItemIndex(), 0);
        EXPECT_FALSE(set->IsEmpty());
        EXPECT_FALSE(set->IsSelected());
        EXPECT_FALSE(ShowsSelected(*set));
        for (bool shown : Shown(*set)) EXPECT_TRUE(shown);
    }
}

class ThreeDScrollBarTest : public ::testing::Test {
protected:
    // The y and z given here are not those of the layout, so a row that was never laid out is
    // noticed. Call it once per test: a second call would start again at Element0, and Element()
    // looks elements up by name.
    ThreeDScrollBar& MakeShelf(const std::vector<float>& xs) {
        for (size_t i = 0; i < xs.size(); ++i) {
            GameObject& e = root.CreateChild("Element" + std::to_string(i));
            e.transform().SetLocalPosition({xs[i], 0.5f, 0.25f});
            bar.threeDScrollElements.emplace_back(&e.AddComponent<ThreeDScrollElement>());
        }
        return bar;
    }
    GameObject& Element(int i) { return *root.Find("Element" + std::to_string(i)); }
    void Frame() { engine.Frame(1.0 / 60.0); }

    Engine engine;
    // root is made from engine and bar from root in the member initialisers, so these three must
    // stay in this order.
    GameObject& root = engine.CreateObject("Shelf");
    ThreeDScrollBar& bar = root.AddComponent<ThreeDScrollBar>();
};

TEST_F(ThreeDScrollBarTest, TheDragRangeGrowsWithTheRow) {
    // One element allows 0.625 and each further one adds 0.75: for three that is 0.625 + 2 * 0.75
    // = 2.125.
    const float expected[] = {0.625f, 1.375f, 2.125f, 2.875f, 3.625f, 4.375f};
    for (int n = 1; n <= 6; ++n) EXPECT_FLOAT_EQ(ThreeDScrollBar::ClampFor(n), expected[n - 1]) << n;

    MakeShelf({0.0f});
    {
        glm::vec3 p = root.transform().localPosition();
        p.x = -0.5f;
        root.transform().SetLocalPosition(p);
    }
    // Both flags start as true so that the frame has to clear them: a single element leaves
    // nothing to scroll to, even with the shelf at x = -0.5.
    bar.ScrollRight = bar.ScrollLeft = true;
    Frame();
    EXPECT_FLOAT_EQ(bar.negativeXclamp(), 0.625f);
    EXPECT_FALSE(bar.ScrollRight);
    EXPECT_FALSE(bar.ScrollLeft);
}

TEST_F(ThreeDScrollBarTest, WithoutACameraTheRowStartsAtFixedPosOneSpacingApartAndDropsInactiveElements) {
    MakeShelf({0.0f, 3.0f, 7.0f});
    Frame();
    EXPECT_FLOAT_EQ(bar.negativeXclamp(), 2.125f);
    // Authored at x = 0, 3 and 7, the elements stand exactly at 0, 1 and 2 after a single frame:
    // the first layout places them at once, while later changes glide.
    EXPECT_EQ(Element(0).transform().localPosition(), glm::vec3(0.0f, -0.135f, -1.77f)) << "no snap image: the authored depth";
    EXPECT_EQ(Element(1).transform().localPosition(), glm::vec3(1.0f, -0.135f, -1.77f));
    EXPECT_EQ(Element(2).transform().localPosition(), glm::vec3(2.0f, -0.135f, -1.77f));
    EXPECT_FALSE(bar.ScrollRight);
    EXPECT_TRUE(bar.ScrollLeft);

    {
        glm::vec3 p = root.transform().localPosition();
        // Within the allowed 2.125, and it carries the elements from 0, 1 and 2 to -2, -1 and 0.
        p.x = -2.0f;
        root.transform().SetLocalPosition(p);
    }
    Frame();
    EXPECT_TRUE(bar.ScrollRight);
    EXPECT_FALSE(bar.ScrollLeft) << "the last element at x = 0 is not right of fixedPos.x";

    // An element that goes inactive leaves the row for good; the next ones take its place.
    Element(0).SetActive(false);
    Frame();
    // Active again only after the frame that dropped it, which shows that the bar does not collect
    // its elements anew. Two are left, so the range shrinks to 0.625 + 0.75 = 1.375.
    Element(0).SetActive(true);
    for (int i = 0; i < 90; ++i) Frame();  // the rest glide into place
    ASSERT_EQ(bar.threeDScrollElements.size(), 2u);
    EXPECT_FLOAT_EQ(bar.negativeXclamp(), 1.375f);
    EXPECT_NEAR(Element(1).transform().localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Element(2).transform().localPosition().x, 1.0f, 1e-5f);
}

TEST_F(ThreeDScrollBarTest, TheRowStandsAtTheDepthOfTheSnapImage) {
    GameObject& camera = engine.CreateObject("ShelfCamera");
    camera.transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
    bar.threeDScrollCamera = &camera.AddComponent<Camera>();
    GameObject& snap = engine.CreateObject("Snap");
    snap.AddComponent<RectTransform>();
    {
        glm::vec3 p = snap.transform().localPosition();
        p.z = 4.0f;  // depth in front of the shelf camera
        snap.transform().SetLocalPosition(p);
    }
    bar.rectSnap_Image = &snap.AddComponent<Image>();
    MakeShelf({0.0f});
    Frame();
    // The depth of 4 counts from the camera at z = -10, so the row stands at -10 + 4 = -6.
    EXPECT_NEAR(Element(0).transform().localPosition().z, -6.0f, 1e-4);
}

// A camera that moves from one view to another changes how large the sets may be; they keep their
// size while it blends (their colliders are not reshaped every frame) and then glide to the new one.
TEST_F(ThreeDScrollBarTest, SetsTakeTheirNewSizeOnceTheCameraBlendIsOverGliding) {
    GameObject& camera = engine.CreateObject("ShelfCamera");
    bar.threeDScrollCamera = &camera.AddComponent<Camera>();
    CameraBrain& brain = camera.AddComponent<CameraBrain>();
    brain.defaultBlend = 1.0f;
    // Looking down on the row from near and from further off: the further view shows more of it.
    const auto view = [&](const char* name, float distance) -> GameObject& {
        GameObject& v = engine.CreateObject(name);
        v.transform().SetLocalPosition({0.0f, distance, -distance});
        v.transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
        v.AddComponent<VirtualCamera>();
        return v;
    };
    GameObject& nearView = view("Near", 2.0f);
    GameObject& farView = view("Far", 3.0f);
    farView.SetActive(false);
    GameObject& snap = engine.CreateObject("Snap");
    snap.AddComponent<RectTransform>();
    bar.rectSnap_Image = &snap.AddComponent<Image>();
    MakeShelf({0.0f, 1.0f, 2.0f});
    for (int i = 0; i < 60; ++i) Frame();
    const float nearScale = Element(0).transform().localScale().x;
    ASSERT_LT(nearScale, 1.0f);

    nearView.SetActive(false);
    farView.SetActive(true);
    Frame();
    ASSERT_TRUE(brain.IsBlending());
    int blendFrames = 0;
    // The limit of 120 frames ends the loop if the blend never does. IsBlending() is read before
    // Frame(), so the frame on which the blend ends is checked as well: even there the size must
    // not have changed yet.
    for (; brain.IsBlending() && blendFrames < 120; ++blendFrames) {
        Frame();
        EXPECT_EQ(Element(0).transform().localScale().x, nearScale) << "frame " << blendFrames << " of the blend";
    }
    ASSERT_FALSE(brain.IsBlending());
    float last = Element(0).transform().localScale().x, largestStep = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frame();
        const float now = Element(0).transform().localScale().x;
        largestStep = std::max(largestStep, std::abs(now - last));
        last = now;
    }
    const float farScale = last;
    EXPECT_GT(farScale, nearScale + 0.1f) << "the further view shows the sets larger";
    // A jump would make the whole change in one frame; here no frame may make as much as 30 % of
    // it.
    EXPECT_LT(largestStep, (farScale - nearScale) * 0.3f) << "the sets glide to their new size";
    // Compared exactly afterwards: the glide has to arrive at a final size and stop, not creep
    // towards it.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Element(0).transform().localScale().x, farScale) << "and then keep it";
}

}  // namespace
