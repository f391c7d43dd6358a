// The hand of a special level, driven through the pointer: picking, carrying, releasing and
// committing items onto outlines, the aim's tint, and the joystick's nudge.
#include <gtest/gtest.h>

#include "flow/counters.h"
#include "platform/feedback/feedback_player.h"
#include "special/special_world.h"

namespace {

// Three distinct colours, given to the hand by the tests, so that a tint read back tells which of
// the three was chosen.
const glm::vec4 kWhite{1.0f}, kGreen{0.0f, 1.0f, 0.0f, 1.0f}, kRed{1.0f, 0.0f, 0.0f, 1.0f};

class PlacerTest : public ::testing::Test {
protected:
    PlacerTest() {
        w.hand->whiteColor = kWhite;
        w.hand->greenColor = kGreen;
        w.hand->redColor = kRed;
        // Keep the floating joystick out of the way of the presses; the joystick test sets values.
        w.joystick->areaSize = {0.0f, 0.0f};
    }
    SpecialWorld w;
};

TEST_F(PlacerTest, PicksAnItemUnderTheFingerAndDrawsItIntoTheHand) {
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    w.Frames(2);
    ASSERT_EQ(item.State, SpecialItemState::Unpicked);
    // The script is keyed by frame number: the press is set for the coming frame, at the pixel
    // where the item is seen, and the single frame run next is enough to pick it up.
    w.script->Press(w.next(), w.PixelOf(item));
    w.Frames(1);
    EXPECT_EQ(item.State, SpecialItemState::Picked);
    EXPECT_EQ(w.hand->State, SpecialItemPlacerState::PickedItem);
    EXPECT_TRUE(w.AimShown());
    EXPECT_EQ(w.AimTint(), kWhite);
    EXPECT_EQ(item.gameObject().parent(), &w.hand->gameObject());
    EXPECT_EQ(item.transform().localScale(), glm::vec3(0.7f)) << "the carried size";
    // The item is drawn in over several frames; after thirty the distance must be zero and not
    // merely small, so the last step has to set the position outright.
    w.Frames(30);
    EXPECT_FLOAT_EQ(glm::distance(item.transform().position(), w.hand->transform().position()), 0.0f) << "snapped into the hand";
}

TEST_F(PlacerTest, ASecondItemIsRefusedWhileOneIsHeld) {
    SpecialItem& first = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    SpecialItem& second = w.Item("Cherry", SpecialItemType::Cherry, 2, {1.0f, 0.0f, -1.0f});
    w.Frames(2);
    w.script->Press(w.next(), w.PixelOf(first));
    // The finger is dragged across the second item while the first is still held. This tries the
    // refusal through the pointer, and the direct AddItem call further down tries it without one.
    w.script->Move(w.next() + 5, w.PixelOf(second));
    w.Frames(12);
    EXPECT_EQ(first.State, SpecialItemState::Picked);
    EXPECT_EQ(second.State, SpecialItemState::Unpicked);
    w.hand->AddItem(&second);
    EXPECT_EQ(w.hand->PickedItem(), &first) << "AddItem ignores a second item";
    EXPECT_EQ(second.gameObject().parent(), w.home);
}

TEST_F(PlacerTest, ReleasedItemsTravelBackToTheirFirstFramePoseAndCanBeTakenAgainOnTheWay) {
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    w.Frames(2);
    // Taken before the item is moved by the test, this is the pose it must come back to; the lift
    // to y = 0.5 just below must not replace it.
    const glm::vec3 start = item.transform().position();
    const glm::quat turn = item.transform().rotation();
    // Moved after its first frame: the pose it returns to is still the first one.
    {
        glm::vec3 p = item.transform().localPosition();
        p.y = 0.5f;
        item.transform().SetLocalPosition(p);
    }
    // Press, drag and release are scheduled at 0, 20 and 40 frames from the next one, so the 41
    // frames run here end with the frame of the release.
    w.script->Press(w.next(), w.PixelOf(item));
    w.script->Move(w.next() + 20, w.PixelOf(glm::vec3(1.5f, 0.0f, 1.0f)));
    w.script->Release(w.next() + 40);
    w.Frames(41);
    EXPECT_EQ(item.State, SpecialItemState::Unpicked);
    EXPECT_EQ(item.gameObject().parent(), w.home) << "back under its home container";
    EXPECT_EQ(item.transform().localScale(), glm::vec3(0.5f)) << "the lying size";
    EXPECT_EQ(w.hand->State, SpecialItemPlacerState::NoItem);
    EXPECT_FALSE(w.AimShown());
    // Two frames into the return the item must still be well away from its start, otherwise the
    // catch that follows would only test an item already lying at home.
    w.Frames(2);
    ASSERT_GT(glm::distance(item.transform().position(), start), 0.2f) << "still on its way";
    // Caught again on its way back.
    w.script->Press(w.next(), w.PixelOf(item));
    w.Frames(1);
    EXPECT_EQ(item.State, SpecialItemState::Picked);
    w.script->Release(w.next());
    w.Seconds(2.0);
    // Compared for exact equality: the return has to end by setting the recorded pose, since an
    // approach that only came close would leave the item slightly off after each trip.
    EXPECT_EQ(item.transform().position(), start);
    EXPECT_EQ(item.transform().rotation(), turn);
    // Letting go twice, with a catch in between, must leave no entry behind once the item is home.
    EXPECT_TRUE(w.hand->rejectedItems.empty());
}

TEST(SpecialItemPlacerTest, OverAnOutlineOfItsLayerTheItemIsCommittedAndFliesInEvenWhenItsKindDiffers) {
    struct Case {
        const char* name;
        SpecialItemType outlineType;
        glm::vec4 tint;
    };
    for (const Case& c : {Case{"same kind", SpecialItemType::Apple, kGreen}, Case{"other kind", SpecialItemType::Cherry, kRed}}) {
        SCOPED_TRACE(c.name);
        SpecialWorld w;
        w.hand->greenColor = kGreen;
        w.hand->redColor = kRed;
        w.joystick->areaSize = {0.0f, 0.0f};
        // Outline and item both carry layer number 2 in either case, so the kind is the only
        // difference. It changes the tint, green for the same kind and red for another, but not
        // whether the item is committed.
        PlacementCollider& outline = w.Outline(0, 2, c.outlineType, {0.5f, 0.0f, 0.0f});
        SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
        ScoreManager& score = w.engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
        w.OpenBox();
        w.Frames(2);
        w.script->Press(w.next(), w.PixelOf(item));
        w.script->Move(w.next() + 10, w.PixelOf(outline));
        // The drag arrives in the eleventh frame, which is the last one run here, so the checks
        // below see the state in the very frame of the commit.
        w.Frames(11);
        EXPECT_EQ(item.State, SpecialItemState::Placed);
        EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score) << "a landed item scores as a food does";
        EXPECT_EQ(item.PlacementCollider.Get(), &outline);
        // The collider is switched off at the commit and not at the landing, so the outline is
        // already closed to other items during the flight.
        EXPECT_FALSE(outline.gameObject().GetComponent<BoxCollider>()->enabled()) << "no second item can be committed to it";
        EXPECT_EQ(w.AimTint(), c.tint);
        EXPECT_EQ(w.hand->State, SpecialItemPlacerState::NoItem);
        EXPECT_EQ(item.gameObject().parent(), nullptr) << "flies at the top of the scene";
        EXPECT_EQ(item.transform().localScale(), glm::vec3(0.8f)) << "the outline's size";
        // One frame further the outline already counts as filled although the item has not
        // arrived, so the driver does not have to wait for the landing.
        w.Frames(1);
        EXPECT_EQ(outline.State, PlacementColliderState::ItemPlaced) << "filled from the first frame of the flight";
        EXPECT_NE(item.transform().position(), outline.transform().position());
        // Letting go after the commit does nothing to the item.
        w.script->Release(w.next());
        w.Seconds(1.5);
        EXPECT_EQ(item.transform().position(), outline.transform().position());
        // Only after landing does the item move from the top of the scene to the holder and into
        // the driver's list, where it appears once.
        EXPECT_EQ(item.gameObject().parent(), w.holder);
        ASSERT_EQ(w.driver->placedItems.size(), 1u);
    }
}

TEST_F(PlacerTest, OverAnotherLayersOutlineTheAimTurnsRedAndNothingIsCommitted) {
    // The kinds match here but the layer numbers do not, 1 for the outline and 2 for the item. The
    // layer alone decides whether a commit is possible.
    PlacementCollider& other = w.Outline(0, 1, SpecialItemType::Apple, {0.5f, 0.0f, 0.0f});
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    w.OpenBox();
    w.Frames(2);
    w.script->Press(w.next(), w.PixelOf(item));
    w.script->Move(w.next() + 10, w.PixelOf(other));
    w.Frames(11);
    EXPECT_EQ(item.State, SpecialItemState::Picked);
    EXPECT_EQ(w.AimTint(), kRed);
    EXPECT_EQ(other.State, PlacementColliderState::none);
    // Off every outline the red stays until the hand is emptied.
    w.script->Move(w.next(), w.PixelOf(glm::vec3(-2.0f, 0.0f, 2.5f)));
    w.Frames(3);
    EXPECT_EQ(w.AimTint(), kRed);
    w.script->Release(w.next());
    w.Frames(1);
    EXPECT_EQ(w.AimTint(), kWhite);
}

TEST(SpecialItemPlacerTest, AnItemLetGoIsReturnedOrRefusedOnceItWasOverAnotherLayersOutline) {
    struct Case {
        const char* name;
        bool overOtherLayer;
    };
    for (const Case& c : {Case{"over the table", false}, Case{"over another layer", true}}) {
        SCOPED_TRACE(c.name);
        SpecialWorld w;
        w.joystick->areaSize = {0.0f, 0.0f};
        FeedbackPlayer& returned = w.engine.CreateObject("Returned").AddComponent<FeedbackPlayer>();
        FeedbackPlayer& refused = w.engine.CreateObject("Refused").AddComponent<FeedbackPlayer>();
        // Each sound gets its own player, so the play counts show which of the two was chosen for
        // a release.
        w.hand->siReturned_FB = &returned;
        w.hand->siRefused_FB = &refused;
        PlacementCollider& other = w.Outline(0, 1, SpecialItemType::Apple, {0.5f, 0.0f, 0.0f});
        SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
        w.OpenBox();
        w.Frames(2);
        // The press comes first, the optional visit to the other layer's outline 10 frames later,
        // the table at 20 and the release at 25, so 26 frames cover it all. Both cases end over
        // the same spot and differ only in the visit.
        w.script->Press(w.next(), w.PixelOf(item));
        if (c.overOtherLayer) w.script->Move(w.next() + 10, w.PixelOf(other));
        // Back over the table before letting go: still refused, as the red aim says.
        w.script->Move(w.next() + 20, w.PixelOf(glm::vec3(-2.0f, 0.0f, 2.5f)));
        w.script->Release(w.next() + 25);
        w.Frames(26);
        EXPECT_EQ(item.State, SpecialItemState::Unpicked);
        EXPECT_EQ(returned.playCount(), c.overOtherLayer ? 0 : 1);
        EXPECT_EQ(refused.playCount(), c.overOtherLayer ? 1 : 0);
        // The next item starts afresh.
        w.script->Press(w.next(), w.PixelOf(item));
        w.script->Release(w.next() + 2);
        w.Frames(3);
        // The second release never touched an outline, so it adds one to the returned count in
        // both cases: from 0 to 1 after a refusal, from 1 to 2 otherwise. A refusal remembered
        // from the first item would show here.
        EXPECT_EQ(returned.playCount(), c.overOtherLayer ? 1 : 2);
    }
}

TEST_F(PlacerTest, AnItemStillFlyingWhenTheBoxFinishesIsSwitchedOff) {
    PlacementCollider& outline = w.Outline(0, 2, SpecialItemType::Apple, {0.5f, 0.0f, 0.0f});
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    w.OpenBox();
    w.Frames(2);
    w.script->Press(w.next(), w.PixelOf(item));
    w.script->Move(w.next() + 10, w.PixelOf(outline));
    w.Frames(11);
    ASSERT_EQ(item.State, SpecialItemState::Placed);
    // Raised by the test itself while the item is in flight. The item must be off as soon as the
    // call returns, with no frame run in between.
    LunchBoxEvents::s_OnLunchBoxCompleted_event.Raise();
    EXPECT_FALSE(item.gameObject().activeSelf());
    // Time enough for a flight to finish had it gone on, so an empty list shows that the landing
    // step did not run for the item switched off.
    w.Seconds(1.0);
    EXPECT_TRUE(w.driver->placedItems.empty()) << "it never reaches the holder";
}

TEST_F(PlacerTest, TheJoystickNudgesTheHandOnlyWhileItCarriesAndNeverOutOfItsRectangle) {
    // The negative limits are given as positive distances: the hand may range over x from -0.5 to
    // 1 and z from -2 to 0.25. Four different values make a swapped axis or sign show up in the
    // corners below.
    w.mover->xClamp_Positive = 1.0f;
    w.mover->xClamp_Negative = 0.5f;
    w.mover->ZClamp_Positive = 0.25f;
    w.mover->zClamp_Negative = 2.0f;
    // The stick's values are given straight to the mover, as the input's joystick event would.
    w.input->SetEnabled(false);
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-0.25f, 0.0f, 0.0f});
    w.Frames(2);
    const glm::vec3 before = w.hand->transform().position();
    // The deflection is set while the hand is empty and is not given again after the pick-up, so
    // the first carried frame below moves with these same values.
    w.mover->SetJoystickValues(1.0f, 1.0f);
    w.Frames(10);
    EXPECT_EQ(w.hand->transform().position(), before) << "an empty hand does not move";

    // With the input switched off no press can pick the item up, so the test does both parts
    // itself: it hands over the item and sets the state that lets the hand move.
    w.hand->AddItem(&item);
    w.hand->ChangeState(SpecialItemPlacerState::PickedItem);
    w.Frames(1);
    // One frame at speed 5 is 5/60, about 0.083 units. Both axes are pushed fully and x still
    // moves at the whole speed, so a diagonal push is not shortened to unit length.
    EXPECT_NEAR(w.hand->transform().localPosition().x, before.x + 5.0f / 60.0f, 1e-4f) << "moveSpeed 5 at full deflection";
    struct Push {
        glm::vec2 stick;
        glm::vec3 corner;
    };
    for (const Push& p : {Push{{1, 1}, {1.0f, 0, 0.25f}}, Push{{-1, -1}, {-0.5f, 0, -2.0f}}}) {
        w.mover->SetJoystickValues(p.stick.x, p.stick.y);
        // Two seconds at speed 5 would carry the hand 10 units, far more than the 1.5 by 2.25
        // rectangle, so each push ends against the limits of both axes.
        w.Seconds(2.0);
        EXPECT_FLOAT_EQ(w.hand->transform().localPosition().x, p.corner.x);
        EXPECT_FLOAT_EQ(w.hand->transform().localPosition().z, p.corner.z);
    }
    w.mover->ResetJoystickValues();
    const glm::vec3 still = w.hand->transform().position();
    w.Frames(5);
    EXPECT_EQ(w.hand->transform().position(), still);
}

}  // namespace
