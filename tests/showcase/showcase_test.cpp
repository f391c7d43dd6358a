// The day-end showcase: boxes received in order and sent to tapped place points in that order,
// taps that must change nothing, the hint, the resting pose, the end of the phase and the
// characters' reactions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "flow/events/flow_events.h"
#include "flow/events/tags_and_layers.h"
#include "flow/game_manager.h"
#include "placing/player_input.h"
#include "platform/animation_controller.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "publisher/log_capture.h"
#include "showcase/lunch_box_place_offset.h"
#include "showcase/lunch_box_place_point.h"
#include "showcase/lunch_box_placer.h"
#include "showcase/lunch_box_placer_raycast.h"
#include "showcase/show_case_character.h"
#include "showcase/show_case_set.h"
#include "support/headless_world.h"

namespace {

// A showcase seen by a camera 12 units in front of it: three place points in a row, each with a
// character, the hint, and the placer on the set's root; boxes made as the day scenes make them.
class ShowcaseTest : public ::testing::Test {
protected:
    // Screen, Input and the game's events are reached through static calls, so each test starts by
    // resetting the first two and installing its own script before it builds an object that might
    // read them.
    void SetUp() override {
        Screen::ResetToDefault();
        Input::Reset();
        Input::SetSource(script);
        GameObject& managers = engine.CreateObject("Managers");
        game = &managers.AddComponent<GameManager>();
        GameObject& view = engine.CreateObject("Main Camera");
        view.tag = "MainCamera";
        view.transform().SetLocalPosition({0.0f, 0.0f, -12.0f});
        camera = &view.AddComponent<Camera>();
        engine.CreateObject("Input").AddComponent<PlayerInput>();

        GameObject& root = engine.CreateObject("ShowCase");
        placer = &root.AddComponent<LunchBoxPlacer>();
        raycast = &root.AddComponent<LunchBoxPlacerRaycast>();
        set = &root.AddComponent<ShowCaseSet>();
        GameObject& holder = root.CreateChild("Set");
        // The set starts switched off, and the points and characters created below it stay
        // inactive in the hierarchy until the showcase begins. A test that needs a character must
        // therefore call Begin first, even when it has no boxes to send.
        holder.SetActive(false);
        hint = &root.CreateChild("TapHere");
        hint->SetActive(false);
        set->transformGobj = &holder;
        set->tapHereGobj = hint;
        for (int i = 0; i < 3; ++i) {
            GameObject& p = holder.CreateChild("Point" + std::to_string(i));
            // The row runs x = -3, 0, 3 for i = 0, 1, 2. With colliders 1.5 wide, the first ends
            // at -2.25 and the next begins at -0.75 on the near side of its neighbour, so a tap
            // aimed at one centre cannot land on another point.
            p.transform().SetLocalPosition({-3.0f + 3.0f * static_cast<float>(i), 0.0f, 0.0f});
            p.tag = TagsAndLayers::LunchBoxPlacePoint;
            p.SetLayer(Layers::NameToLayer("LunchBoxPlacePoint"));
            BoxCollider& c = p.AddComponent<BoxCollider>();
            c.size = {1.5f, 1.5f, 1.5f};
            c.RefreshShape();
            c.SetTrigger(true);
            LunchBoxPlacePoint& point = p.AddComponent<LunchBoxPlacePoint>();
            GameObject& figure = holder.CreateChild("Character" + std::to_string(i));
            ShowCaseCharacter& character = figure.AddComponent<ShowCaseCharacter>();
            GameObject& body = figure.CreateChild("Body");
            Animator& animator = body.AddComponent<Animator>();
            auto controller = std::make_shared<AnimatorController>();
            // The parameter starts at -1, a value neither reaction uses, so a 0 or 1 read later
            // proves that a reaction wrote it.
            controller->parameters.push_back({ShowCaseCharacter::kReactionIndex, ParameterType::Int, -1.0f});
            controller->states.push_back({"Idle", ""});
            controller->defaultState = "Idle";
            animator.SetController(controller);
            character.happyReaction_FB = &figure.AddComponent<FeedbackPlayer>();
            point.showCaseCharacter = &character;
            points.push_back(&point);
            characters.push_back(&character);
        }
        // The subscription returned here keeps OnState connected, so it has to be stored; states
        // then holds the game states in the order they were raised, for the test that looks for
        // the day's end.
        listening.push_back(GameManagerEvents::s_OnStateChanged_event.Listen<&ShowcaseTest::OnState>(this));
    }
    void TearDown() override { Input::Reset(); }
    void OnState(GameState s) { states.push_back(s); }

    // Makes a box well below the row of points and leaves it switched off, so that a box seen
    // active later was switched on by the showcase and not by the test. The default offset rests a
    // box 0.25 above its point.
    LunchBox& Box(const std::string& name, glm::vec3 offset = {0.0f, 0.25f, 0.0f}, bool inverse = false) {
        GameObject& go = engine.CreateObject(name);
        go.transform().SetLocalPosition({0.0f, -4.0f, -2.0f});
        LunchBox& box = go.AddComponent<LunchBox>();
        LunchBoxPlaceOffset& o = go.AddComponent<LunchBoxPlaceOffset>();
        o.offset = offset;
        o.useInverseRotation = inverse;
        go.SetActive(false);
        return box;
    }

    // The showcase begins: the game state, then the boxes one event each.
    void Begin(const std::vector<LunchBox*>& boxes) {
        GameManagerEvents::s_OnStateChanged_event.Raise(GameState::ShowCaseLunchBoxes);
        for (LunchBox* b : boxes) LevelManagerEvents::s_SendLunchBox_event.Raise(b);
        // Two frames let whatever the events set going take effect before a test taps or looks at
        // the boxes.
        world.Frames(2);
    }
    // Aims at the pixel where the camera sees the point's centre and schedules the press for the
    // coming frame. It then runs hold + 2 frames, so press and release are both over on return:
    // the default hold of 3 runs five frames, and a hold of 1 only three, which leaves a box still
    // in the air.
    void Tap(const LunchBoxPlacePoint& point, int hold = 3) {
        const glm::vec3 s = camera->WorldToScreenPoint(point.transform().position());
        script->Tap(engine.frameCount() + 1, {s.x, s.y}, hold);
        world.Frames(hold + 2);
    }
    // Lets the box in flight land.
    void Land() {
        // The frame limit turns a box that never lands into a failed assertion instead of an
        // endless loop. The assertion returns from Land alone, so the calling test carries on
        // after a failure here.
        for (int i = 0; i < 600 && placer->PlacingLunchBox; ++i) world.Frames(1);
        ASSERT_FALSE(placer->PlacingLunchBox);
    }
    static glm::vec3 Resting(const LunchBox& b) { return b.transform().position(); }

    // The world has to be declared before the engine reference, which is bound to its member.
    // Being first, it is also destroyed last, after the members that point into it.
    HeadlessWorld world;
    Engine& engine = world.engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    GameManager* game = nullptr;
    Camera* camera = nullptr;
    LunchBoxPlacer* placer = nullptr;
    LunchBoxPlacerRaycast* raycast = nullptr;
    ShowCaseSet* set = nullptr;
    GameObject* hint = nullptr;
    std::vector<LunchBoxPlacePoint*> points;
    std::vector<ShowCaseCharacter*> characters;
    std::vector<GameState> states;
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

TEST_F(ShowcaseTest, BoxesGoInTheOrderReceivedWhateverOrderThePointsAreTapped) {
    LunchBox& a = Box("BoxA");
    LunchBox& b = Box("BoxB");
    LunchBox& c = Box("BoxC");
    Begin({&a, &b, &c});
    EXPECT_TRUE(a.gameObject().activeSelf()) << "the first box waits in view";
    EXPECT_FALSE(b.gameObject().activeSelf());

    // Taps go to points 2, 0 and 1 while the boxes are expected as A, B and C: A ends at point 2,
    // B at point 0 and C at point 1. The pairing follows the position in this list, not the
    // point's own number.
    const int order[] = {2, 0, 1};
    std::vector<LunchBox*> boxes{&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        Tap(*points[order[i]]);
        Land();
        EXPECT_EQ(points[order[i]]->State, LunchBoxPlacePointState::triggered);
        EXPECT_EQ(boxes[i]->BoxPlacePoint.Get(), points[order[i]]);
        EXPECT_EQ(boxes[i]->PlaceState, LunchBoxShowCaseState::Placed);
        // The set and its points are not turned here, so the offset adds straight onto the point's
        // position: box A, sent to point 2, rests at (3, 0.25, 0).
        EXPECT_NEAR(glm::distance(Resting(*boxes[i]), points[order[i]]->transform().position() + glm::vec3(0, 0.25f, 0)), 0.0f, 1e-5f);
        // The next box does not have to appear at the moment of landing; this wait gives it time.
        // The third box has no successor, hence the check on i below.
        world.Seconds(0.3);
        if (i < 2) { EXPECT_TRUE(boxes[i + 1]->gameObject().activeSelf()) << "the next box shows once this one is sent"; }
    }
}

TEST_F(ShowcaseTest, TapsOnATakenPointOrDuringAFlightChangeNothing) {
    LunchBox& a = Box("BoxA");
    LunchBox& b = Box("BoxB");
    Begin({&a, &b});
    int selected = 0;
    struct Count {
        int& n;
        void On() { ++n; }
    } count{selected};
    // Declared after the counter it calls, so it is destroyed first and no event can reach a
    // counter that is gone.
    const Subscription hearsSelected = LunchBoxPlacerRaycast::s_Selected_event.Listen<&Count::On>(&count);

    // Held for one frame, so Tap returns after three frames with the box still on its way, which
    // the next tap depends on.
    Tap(*points[0], 1);
    ASSERT_TRUE(placer->PlacingLunchBox) << "the box is still flying";
    Tap(*points[1], 1);  // during the flight
    EXPECT_EQ(points[1]->State, LunchBoxPlacePointState::untriggered);
    EXPECT_EQ(b.PlaceState, LunchBoxShowCaseState::NoPlacePoint);
    Land();
    Tap(*points[0], 20);  // the taken point, held long
    EXPECT_EQ(b.PlaceState, LunchBoxShowCaseState::NoPlacePoint);
    // Of the three taps only the first counted: the placer moved on by one box and the selection
    // event was raised once. The unchanged state of box B alone would not show a stray event.
    EXPECT_EQ(placer->index, 1);
    EXPECT_EQ(selected, 1);
}

TEST_F(ShowcaseTest, TheHintGoesAtTheFirstSelectionOnly) {
    LunchBox& a = Box("BoxA");
    LunchBox& b = Box("BoxB");
    Begin({&a, &b});
    EXPECT_TRUE(hint->activeSelf());
    Tap(*points[1]);
    EXPECT_FALSE(hint->activeSelf());
    hint->SetActive(true);  // shown again by something else: the second selection leaves it
    Land();
    Tap(*points[2]);
    EXPECT_TRUE(hint->activeSelf());
}

TEST_F(ShowcaseTest, OneBoxEndsThePhaseOneSecondAfterItsTapAndTheDaySixSecondsLater) {
    LunchBox& a = Box("BoxA");
    Begin({&a});
    Tap(*points[0], 1);
    // Read after Tap has run its three frames, so the measured wait comes out slightly under a
    // second; the tolerance of 0.1 takes up that difference. The limit of three seconds in the
    // loop ends the test if the phase never closes.
    const double tapped = engine.time();
    while (placer->State != LuncBoxPlacerState::AllBoxesPlaced && engine.time() < tapped + 3) world.Frames(1);
    EXPECT_NEAR(engine.time() - tapped, 1.0, 0.1);
    EXPECT_TRUE(placer->lunchBoxes.empty());
    // The two waits bracket the six seconds: at 5.9 the day must still be open, and at 6.2 it must
    // be completed.
    world.Seconds(5.9);
    EXPECT_TRUE(std::find(states.begin(), states.end(), GameState::DayCompleted) == states.end());
    world.Seconds(0.3);
    // The list cannot be empty here, since Begin raised ShowCaseLunchBoxes while the fixture was
    // already listening.
    EXPECT_EQ(states.back(), GameState::DayCompleted);
}

// Point 2 lies at (3, 0, 0), so the direction from the origin is (1, 0, 0), whereas its own turn
// of 70 degrees would face elsewhere. With zero offsets the boxes rest on the points themselves,
// which leaves rotation as the only thing under test.
TEST_F(ShowcaseTest, AnInverseRotationFacesFromTheOriginTowardsThePointWhateverThePointsTurn) {
    points[2]->transform().SetLocalRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)));
    LunchBox& a = Box("BoxA", {0, 0, 0}, true);
    LunchBox& b = Box("BoxB", {0, 0, 0}, false);
    Begin({&a, &b});
    Tap(*points[2]);
    Land();
    const glm::vec3 towards = glm::normalize(points[2]->transform().position());
    EXPECT_NEAR(glm::dot(a.transform().forward(), towards), 1.0f, 1e-4f);
    // A box that looks along a direction without rolling has its up axis tilted by the pitch
    // alone, so its vertical part equals the horizontal length of that direction. For (1, 0, 0)
    // this is 1: the box stands upright.
    EXPECT_NEAR(glm::dot(a.transform().up(), glm::vec3(0, 1, 0)), glm::length(glm::vec3(towards.x, 0, towards.z)), 1e-4f);
    Tap(*points[0]);
    Land();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // for equal turns; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(b.transform().localRotation(), points[0]->transform().localRotation())), 1.0f, 1e-5f);
}

TEST_F(ShowcaseTest, TheCharacterPlaysEitherReactionAndItsHappyFeedback) {
    Begin({});  // shows the set: the characters find their animators
    std::set<int> seen;
    // One call shows just one of the two reactions, so the rounds repeat until both have been
    // seen, twelve at most.
    for (int round = 0; round < 12 && seen.size() < 2; ++round) {
        ShowCaseCharacter& c = *characters[0];
        // Put back to -1 each round, so the value collected was written by this round's reaction
        // and is not left over from the one before. A reaction that wrote nothing would put -1 in
        // the set and fail the comparison.
        c.animator->SetInteger(ShowCaseCharacter::kReactionIndex, -1);
        points[0]->LunchBoxOpenReaction();
        seen.insert(c.animator->GetInteger(ShowCaseCharacter::kReactionIndex));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    EXPECT_GE(characters[0]->happyReaction_FB->playCount(), 2);
}

}  // namespace

namespace {

// A box that closed over its food opens at its desk with that food in view, exactly where it lay,
// and holds it there: nothing falls or slides once physics could move it again.
TEST_F(ShowcaseTest, APlacedBoxShowsItsFoodWhereItLayAndHoldsItStill) {
    // Created before the showcase begins, so that it also catches the line logged for the first
    // box.
    LogCapture log;
    LunchBox& a = Box("BoxA");
    LunchBox& b = Box("BoxB");
    GameObject& holder = b.gameObject().CreateChild("FoodItems");
    b.foodItems_Holder = &holder;
    std::vector<glm::vec3> laidAt;
    for (int i = 0; i < 3; ++i) {
        GameObject& food = holder.CreateChild("Food" + std::to_string(i));
        // The pieces lie at x = -0.4, 0 and 0.4 with colliders 0.3 wide, so 0.1 stays free between
        // neighbours and none pushes another aside.
        food.transform().SetLocalPosition({-0.4f + 0.4f * static_cast<float>(i), 0.3f, 0.0f});
        food.AddComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        food.AddComponent<Rigidbody>();  // dynamic, as food in a box is
        b.foodItems.emplace_back(&food.AddComponent<FoodItem>());
        // Local positions are recorded because the box itself travels from below the row to its
        // point: the food's world position changes, while its place inside the box must not.
        laidAt.push_back(food.transform().localPosition());
    }
    b.OnCloseAnimEvent();  // the lid shut over the food
    for (const Ref<FoodItem>& f : b.foodItems) ASSERT_FALSE(f->gameObject().activeSelf());

    // The empty box goes first, so the box with food is the second one sent and the log has to
    // tell the two apart.
    Begin({&a, &b});
    Tap(*points[0]);
    Land();
    world.Seconds(0.3);
    Tap(*points[1]);
    Land();
    world.Seconds(2.0);  // long enough for anything loose to drop well below where it was
    ASSERT_EQ(b.foodItems.size(), 3u) << "the box keeps its food";
    for (size_t i = 0; i < b.foodItems.size(); ++i) {
        const GameObject& food = b.foodItems[i]->gameObject();
        EXPECT_TRUE(food.activeInHierarchy()) << i;
        // The bodies were added as dynamic, so being kinematic now is what keeps gravity and
        // contacts from moving the food during the two seconds above.
        EXPECT_TRUE(food.GetComponent<Rigidbody>()->isKinematic()) << i;
        EXPECT_NEAR(glm::distance(food.transform().localPosition(), laidAt[i]), 0.0f, 1e-4f) << i;
    }
    // Boxes are counted from 1 in the order they are sent, each with its own number of food items.
    EXPECT_EQ(log.Messages(LogType::Log, "Showcased box"),
              (std::vector<std::string>{"Showcased box 1 with 0 food items", "Showcased box 2 with 3 food items"}));
}

}  // namespace
