// The overflow warning above the rim: settled food that pokes into the volume shows it, after the
// delays of each kind of change.
#include <gtest/gtest.h>

#include "box/food_item.h"
#include "box/over_flow_collider.h"
#include "box_world.h"
#include "platform/render/mesh_renderer.h"

namespace {

class OverflowTest : public BoxWorld {
protected:
    void SetUp() override {
        GameObject& volume = Volume("Overflow", {0, 2, 0}, {4, 0.5f, 4}, 0);
        volume.tag = TagsAndLayers::OverflowCollider_tag;
        mesh = &volume.AddComponent<MeshRenderer>();
        mesh->SetEnabled(false);
        overflow = &volume.AddComponent<OverFlowCollider>();
        overflow->overflowText_Gobj = &engine.CreateObject("OverflowText");
        overflow->overflowText_Gobj->SetActive(false);
        overflow->overflow_FB = &Feedback(volume, "Warning");
        Frames(1);
    }
    // Food sticking into the volume (inside = true) or resting well below it.
    FoodItem& Item(const std::string& name, bool inside) { return Food(name, Kind(PlacementType::one_one), Where(inside)); }
    static glm::vec3 Where(bool inside) { return inside ? glm::vec3(0, 1.9f, 0) : glm::vec3(0, -3, 0); }
    static void Settle(FoodItem& item) { item.State = FoodItemState::Placed; }
    bool Shown() const {
        const bool shown = overflow->FoodOverflow;
        EXPECT_EQ(mesh->enabled(), shown);
        EXPECT_EQ(overflow->overflowText_Gobj->activeSelf(), shown);
        return shown;
    }
    int Plays() const { return overflow->overflow_FB->playCount(); }
    size_t Raises() const { return Events("OverFlowCollider.s_Overflowing_event").size(); }

    MeshRenderer* mesh = nullptr;
    OverFlowCollider* overflow = nullptr;
};

TEST_F(OverflowTest, OnlySettledFoodInTheVolumeShowsTheWarningAQuarterSecondAfterItIsSeen) {
    FoodItem& passing = Item("Passing", true);
    Seconds(0.5);
    passing.transform().SetLocalPosition(Where(false));  // fell through before it settled
    Frames(2);
    Settle(passing);
    Seconds(0.5);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Plays(), 0);

    FoodItem& stuck = Item("Stuck", true);
    Frames(3);
    Settle(stuck);
    Frames(2);  // seen settled in the next physics step
    Seconds(0.2);
    EXPECT_FALSE(Shown());
    Seconds(0.1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Plays(), 1);
    EXPECT_EQ(Raises(), 1u);
    EXPECT_EQ(overflow->FoodItems().size(), 1u);
}

TEST_F(OverflowTest, PlacedFoodFallingThroughTheVolumeIsNotJudgedUntilItRests) {
    // Slot food is dropped from above the rim and is already placed while it falls into the box.
    FoodItem& falling = Item("Falling", false);
    falling.transform().SetLocalPosition({0, 3.0f, 0});
    Settle(falling);
    falling.gameObject().GetComponent<Rigidbody>()->SetKinematic(false);
    Seconds(1.0);
    ASSERT_LT(falling.transform().position().y, 1.0f) << "it fell through the volume";
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Plays(), 0);
    EXPECT_EQ(Raises(), 0u);
}

TEST_F(OverflowTest, UndoKeepsTheWarningWhileOtherFoodSticksOutAndHidesItAfterTheLast) {
    FoodItem& first = Item("First", true);
    FoodItem& second = Item("Second", true);
    Frames(1);
    Settle(first);
    Settle(second);
    Seconds(0.5);
    ASSERT_TRUE(Shown());
    const int plays = Plays();

    // What undo does: announce, then destroy (which also ends the food's overlap).
    auto undo = [&](FoodItem& item) {
        InFrame([&] {
            LunchBoxEvents::s_FoodItemRemoved_event.Raise(&item);
            engine.Destroy(item.gameObject());
        });
    };
    undo(first);
    Seconds(0.5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Plays(), plays) << "no update was started";

    undo(second);
    Seconds(0.05);
    EXPECT_TRUE(Shown());
    Seconds(0.1);
    EXPECT_FALSE(Shown());
}

TEST_F(OverflowTest, FoodLeavingWhileOtherStillSticksOutPlaysTheWarningAgain) {
    FoodItem& leaving = Item("Leaving", true);
    FoodItem& staying = Item("Staying", true);
    GameObject& prop = Volume("Prop", Where(true), {0.5f, 0.5f, 0.5f}, Layer(TagsAndLayers::FoodItem_layer));  // no food
    prop.GetComponent<BoxCollider>()->SetTrigger(false);
    prop.AddComponent<Rigidbody>().SetKinematic(true);
    Frames(1);
    Settle(leaving);
    Settle(staying);
    Seconds(0.5);
    ASSERT_TRUE(Shown());
    const int plays = Plays();
    const size_t raises = Raises();

    leaving.transform().SetLocalPosition(Where(false));
    prop.transform().SetLocalPosition(Where(false));  // changes nothing
    Frames(2);
    Seconds(0.1);
    EXPECT_EQ(Plays(), plays) << "not before 0.125 s";
    Seconds(0.05);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Plays(), plays + 1);
    EXPECT_EQ(Raises(), raises + 1);

    // Reload destroys food without announcing it; its leaving the volume still clears the warning.
    InFrame([&] { engine.Destroy(staying.gameObject()); });
    Seconds(0.25);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(overflow->FoodItems().empty());
}

}  // namespace
