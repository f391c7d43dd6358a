// The lunch box's lifecycle with the real lid controller, its food list, undo and reload.
#include <gtest/gtest.h>

#include <algorithm>

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "box/lunch_box_nutrition.h"
#include "box/placement.h"
#include "box_world.h"
#include "content/controller_loader.h"
#include "flow/events/placing_events.h"
#include "platform/animator.h"
#include "platform/operations.h"

namespace {

using nlohmann::json;

// Stands in for the special-level layer driver, which the box finds by its type name.
class InsideBoxPlacementColliders : public Component {
    TIFFIN_COMPONENT(InsideBoxPlacementColliders)
};

// Stands in for a showcase place point: counts the reactions the box asks of it.
class PlacePointProbe : public Component {
    TIFFIN_COMPONENT(PlacePointProbe)
    int reactions = 0;
    void VisitOperations(OperationVisitor& v) override {
        // The box asks for the reaction by this name, so the string must match the one it invokes.
        v.Operation("LunchBoxOpenReaction", [this] { ++reactions; });
    }
};

// Notes the time of the lid's "opened" clip event, which every component of the box object hears.
class OpenedClock : public Component {
    TIFFIN_COMPONENT(OpenedClock)
    double at = -1.0;
    void VisitOperations(OperationVisitor& v) override {
        // Keeps the engine time instead of a flag, so that the showcase delay can be measured from
        // the event. The value stays at -1 if the event never comes.
        v.Operation("OnOpendAnimEvent", [this] { at = Engine::Get().time(); });
    }
};

// Builds a box with the lid controller from the source assets and wires up its holder, hint and
// feedbacks. The pointers refer to objects made in the engine of the base fixture. SetUp leaves
// the box in StartClosed, and tests that need it open call Open first.
class LunchBoxTest : public BoxWorld {
protected:
    void SetUp() override {
        AssetErrors errors;
        auto lid = LoadController(TIFFIN_SOURCE_ASSETS, "lunch_box_lid", errors);
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with the
        // pointers still null.
        ASSERT_TRUE(lid) << errors.Joined();
        boxObject = &engine.CreateObject("Box");
        // Box and holder both stand off the origin, so an item's local and world positions differ
        // once it is in the holder.
        boxObject->transform().SetLocalPosition({10, 0, 0});
        boxObject->CreateChild("Lid");
        holder = &boxObject->CreateChild("Food");
        holder->transform().SetLocalPosition({0.5f, 0, 0});
        hint = &boxObject->CreateChild("TapToOpen");
        // Starts hidden, so that finding it active in StartClosed proves the box switched it on.
        hint->SetActive(false);
        animator = &boxObject->AddComponent<Animator>();
        animator->SetController(lid);
        box = &boxObject->AddComponent<LunchBox>();
        box->foodItems_Holder = holder;
        box->tapToOpen_Gobj = hint;
        box->boxOpened_FB = &Feedback(*boxObject, "Opened");
        box->boxClosed_FB = &Feedback(*boxObject, "Closed");
        box->boxFinished_FB = &Feedback(*boxObject, "Finished");
        box->boxShowcased_FB = &Feedback(*boxObject, "Showcased");
        nutrition = &boxObject->AddComponent<LunchBoxNutrition>();
        Frames(2);  // first frame, then StartClosed lands
    }

    void Open() {
        // Even with no delay the change lands in a later frame, not in this call. The second that
        // follows covers that frame and the whole clip, so the box is in Opened on return.
        box->ChangeState(LunchBoxState::Open, 0.0f);
        Seconds(1.0);  // the open clip runs 0.6 s
    }
    // Makes an item and announces it as the food placer would. The box takes it in during the
    // raise, so foodItems holds it on return without a frame having run.
    FoodItem& Spawn(const std::string& name, int calories = 0, glm::vec3 at = {0, 1, 0}) {
        FoodItem& item = Food(name, Kind(PlacementType::one_one, false, calories), at);
        FoodPlacerEvents::s_FoodItemSpawned_event.Raise(&item);
        return item;
    }
    std::vector<std::string> States() const { return Events("LunchBox.s_OnStateChanged_event"); }
    // Builds the text that Events gives for a state change: the event name, a space and the
    // arguments as JSON, such as ["Open"] for State("Open").
    static std::string State(const char* s) { return std::string("LunchBox.s_OnStateChanged_event [\"") + s + "\"]"; }

    GameObject* boxObject = nullptr;
    GameObject* holder = nullptr;
    GameObject* hint = nullptr;
    Animator* animator = nullptr;
    LunchBox* box = nullptr;
    LunchBoxNutrition* nutrition = nullptr;
};

TEST_F(LunchBoxTest, OpensFromATapHintThroughTheLidClipToOpened) {
    EXPECT_EQ(box->State, LunchBoxState::StartClosed);
    EXPECT_TRUE(hint->activeSelf());

    box->ChangeState(LunchBoxState::Open, 0.0f);
    EXPECT_EQ(box->State, LunchBoxState::StartClosed) << "never inside the call";
    Frames(1);
    EXPECT_EQ(box->State, LunchBoxState::Open);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(box->boxOpened_FB->playCount(), 1);
    // The lid gets one more frame to act on the trigger before its state is read.
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Opening")) << "the OPEN trigger was set";

    Seconds(1.0);
    EXPECT_EQ(box->State, LunchBoxState::Opened) << "the end of the open clip";
    // The trace runs from the start of the fixture, so it also holds the StartClosed raised during
    // SetUp.
    EXPECT_EQ(States(), (std::vector<std::string>{State("StartClosed"), State("Open"), State("Opened")}));

    // Asking for the current state raises nothing and replays nothing.
    box->ChangeState(LunchBoxState::Opened, 0.0f);
    Frames(2);
    EXPECT_EQ(States().size(), 3u);
    EXPECT_EQ(box->boxOpened_FB->playCount(), 1);
}

TEST_F(LunchBoxTest, EmptyFoodSetsCloseTheBoxWhichFinishesOneSecondLater) {
    Open();
    FoodItem& item = Spawn("Apple");
    Frames(1);
    // Drops the events of the opening, so the searches below see only the closing.
    ClearTrace();

    LevelFoodSettingEvents::s_FoodSetsEmpty_event.Raise();
    Frames(1);
    EXPECT_EQ(box->State, LunchBoxState::Close);
    EXPECT_EQ(box->boxClosed_FB->playCount(), 1);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Closing")) << "the CLOSE trigger was set";
    // Long enough for the close clip to hide the food, but short of the one second after which the
    // box finishes.
    Seconds(0.6);
    EXPECT_FALSE(item.gameObject().activeSelf()) << "the close clip hides the food";
    EXPECT_EQ(box->foodItems.size(), 1u) << "but keeps it in the box";
    Seconds(1.0);
    EXPECT_EQ(box->State, LunchBoxState::FinishClosed);
    EXPECT_EQ(box->boxFinished_FB->playCount(), 1);

    const auto close = WhenRaised("LunchBox.s_OnStateChanged_event", json::array({"Close"}));
    const auto finished = WhenRaised("LunchBox.s_OnStateChanged_event", json::array({"FinishClosed"}));
    // The wait can only end on a frame, so the change may land up to one frame late.
    EXPECT_NEAR(finished.second - close.second, 1.0, kFrame + 1e-6);
    const auto all = Events();
    const auto at = std::find(all.begin(), all.end(), State("FinishClosed"));
    // Both checks are fatal because the next element is read below: the event must be there and
    // must not be the last one.
    ASSERT_NE(at, all.end());
    ASSERT_NE(at + 1, all.end());
    EXPECT_EQ(*(at + 1), "LunchBox.s_OnLunchBoxCompleted_event") << "right after the state change";
}

TEST_F(LunchBoxTest, AllLayersPlacedFinishesASpecialBoxAndTheCloseClipHidesItsLayerDriver) {
    GameObject& layers = boxObject->CreateChild("Layers");
    // Joins after the box has run its first frames, so the box can't depend on finding it at
    // start-up.
    layers.AddComponent<InsideBoxPlacementColliders>();
    Open();
    EXPECT_TRUE(layers.activeSelf());
    ClearTrace();

    const double start = engine.time();
    InsideBoxPlacementCollidersEvents::s_AllPlacementsCompleted_event.Raise();
    // The steps take 2.5 + 1 + 1 = 4.5 s in all, so six seconds leave room for late frames.
    Seconds(6.0);
    const auto close = WhenRaised("LunchBox.s_OnStateChanged_event", json::array({"Close"}));
    const auto finished = WhenRaised("LunchBox.s_OnStateChanged_event", json::array({"FinishClosed"}));
    // Each wait for a state is polled once per frame, so a step may land a frame late.
    EXPECT_NEAR(close.second - start, 3.5, 2 * kFrame) << "2.5 s, then a change with 1 s delay";
    EXPECT_NEAR(finished.second - close.second, 1.0, 2 * kFrame);
    EXPECT_FALSE(layers.activeSelf());
    EXPECT_EQ(box->boxFinished_FB->playCount(), 1);
}

TEST_F(LunchBoxTest, AddsAnItemOnceUnderItsHolderWhereItStands) {
    FoodItem& item = Food("Apple", Kind(PlacementType::one_one), {3, 2, 1});
    FoodPlacerEvents::s_FoodItemSpawned_event.Raise(&item);
    // The same item announced again must neither enter the list twice nor raise another added
    // event.
    FoodPlacerEvents::s_FoodItemSpawned_event.Raise(&item);
    EXPECT_EQ(box->foodItems.size(), 1u);
    EXPECT_EQ(Events("s_FoodItemAdded_event").size(), 1u);
    EXPECT_EQ(item.gameObject().parent(), holder);
    // The holder stands at x = 10.5 in the world, so the item's local x has to become -7.5 for it
    // to stay at 3.
    const glm::vec3 p = item.transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST_F(LunchBoxTest, UndoFreesTheSlotThenAnnouncesThenDestroysTheLastItem) {
    GameObject& slotObject = engine.CreateObject("Slot");
    GameObject& highlight = slotObject.CreateChild("Highlight");
    Placement& slot = slotObject.AddComponent<Placement>();
    slot.placementHighlight = &highlight;
    FoodItem& first = Spawn("First", 100);
    FoodItem& last = Spawn("Last", 50);
    // Links the item to its slot by hand and marks the slot as used. Undo must follow this link
    // from the item to know which slot to free.
    last.SetMyPlacement(&slot);
    slot.ChangeState(PlacementState::Used);
    Frames(1);
    EXPECT_EQ(nutrition->Calories(), 150);

    // What a listener of the removal sees while it is raised.
    struct Seen {
        const LunchBox* lunchBox;
        const Placement* itsSlot;
        // The defaults differ from what the test expects, so the checks fail if the event is never
        // raised.
        PlacementState slot = PlacementState::none;
        bool highlight = false, inBox = false, alive = false;
        int raises = 0;
        // Copies everything during the raise, because by the end of the frame the item is gone and
        // the list is shorter. Together the values show the order: the slot is freed first, then
        // the removal is announced, and only then is the item destroyed.
        void OnRemoved(FoodItem* item) {
            slot = itsSlot->State;
            highlight = itsSlot->placementHighlight->activeSelf();
            inBox = std::find(lunchBox->foodItems.begin(), lunchBox->foodItems.end(), item) != lunchBox->foodItems.end();
            alive = !item->gameObject().destroyed();
            ++raises;
        }
    } seen{box, &slot};
    // Declared after seen and so destroyed before it, which keeps the subscription from outliving
    // the listener it points to.
    const Subscription hearsRemoval = LunchBoxEvents::s_FoodItemRemoved_event.Listen<&Seen::OnRemoved>(&seen);

    // A Ref reads as false once its object is destroyed, whereas the plain reference would dangle,
    // so it is taken before the undo.
    Ref<FoodItem> lastRef(&last);
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    Frames(1);
    EXPECT_EQ(seen.raises, 1);
    EXPECT_EQ(seen.slot, PlacementState::NotUsed);
    EXPECT_TRUE(seen.highlight);
    EXPECT_TRUE(seen.inBox);
    EXPECT_TRUE(seen.alive);
    EXPECT_FALSE(lastRef) << "destroyed";
    EXPECT_EQ(box->foodItems.size(), 1u);
    // The removal takes the 50 of the last item off the 150.
    EXPECT_EQ(nutrition->Calories(), 100);

    // An item without a slot: announced and destroyed, no slot touched.
    slot.ChangeState(PlacementState::Used);
    Ref<FoodItem> firstRef(&first);
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    Frames(1);
    EXPECT_EQ(seen.raises, 2);
    EXPECT_FALSE(firstRef);
    // The first item was never given a slot, so undoing it must leave this one as it was.
    EXPECT_EQ(slot.State, PlacementState::Used);

    // An empty box: nothing happens, nothing is announced.
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    Frames(1);
    EXPECT_EQ(seen.raises, 2);
}

TEST_F(LunchBoxTest, ReloadDestroysEveryItemWithoutAnnouncingAnyAndCaloriesKeepCounting) {
    Ref<FoodItem> a(&Spawn("A", 100));
    Ref<FoodItem> b(&Spawn("B", 50));
    Frames(1);
    FoodPlacerEvents::s_ReloadButtonClicked_event.Raise();
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(box->foodItems.empty());
    EXPECT_TRUE(Events("s_FoodItemRemoved_event").empty());
    // Reload raises no removal, so the total stays at 100 + 50, whereas undo lowers it.
    EXPECT_EQ(nutrition->Calories(), 150);
}

TEST_F(LunchBoxTest, OpeningAtAPlacePointNeverReachesOpenedAndShowcasesThreeQuartersOfASecondLater) {
    auto& clock = boxObject->AddComponent<OpenedClock>();
    auto& point = engine.CreateObject("PlacePoint").AddComponent<PlacePointProbe>();
    // The place point and both showcase states are set before the box is told to open, since the
    // test is about what they change in the opening.
    box->SetLunchBoxPlacePoint(&point);
    box->ChangeShowCaseState(LunchBoxShowCaseState::AddedPlacePoint);
    box->ChangeShowCaseState(LunchBoxShowCaseState::Placed);
    box->ChangeState(LunchBoxState::Open, 0.0f);
    // The clip takes 0.6 s and the showcase follows 0.75 s after it, so about 1.35 s are needed.
    Seconds(2.0);

    EXPECT_EQ(box->State, LunchBoxState::Open);
    EXPECT_EQ(point.reactions, 1);
    ASSERT_GE(clock.at, 0.0);
    // The argument is the path of the feedback player: the child Showcased under the object Box.
    const auto showcased = WhenRaised("Feedback.Played", json::array({"Box/Showcased"}));
    // WhenRaised gives frame -1 and time 0 when there was no such event, so the frame is checked
    // before the time is used.
    ASSERT_GE(showcased.first, 0);
    EXPECT_NEAR(showcased.second - clock.at, 0.75, kFrame + 1e-6);
}

}  // namespace
