// The day's score: what each food that the box takes and each praise word is worth, and what undo
// and reload take back.
#include <gtest/gtest.h>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "flow/counters.h"
#include "platform/engine.h"

namespace {

TEST(ScoreTest, FoodInTheBoxEarnsTheSmallGainAndAPraiseWordTheBigOne) {
    // Checked at compile time, so values in the wrong order do not even build.
    static_assert(ScoreManager::GainBig_Score > ScoreManager::GainSmall_Score, "praise is worth more than one food");
    Engine engine;
    ScoreManager& score = engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    // A frame runs before the first event, so that the component has started by the time it must
    // listen.
    engine.RunFrames(1);
    int updates = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&updates};
    const Subscription hearsScoreUpdated = ScoreManager::s_ScoreUpdated_event.Listen<&Counter::On>(&counter);

    // No food is passed: the gain comes from the event alone and does not depend on the item.
    LunchBoxEvents::s_FoodItemAdded_event.Raise(nullptr);
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score);
    PerfectionCheckerEvents::s_Perfection_event.Raise("Wonderful");
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score + ScoreManager::GainBig_Score);
    EXPECT_EQ(score.m_CurrentScore, score.CurrentScore);
    EXPECT_EQ(updates, 2) << "the score on screen follows every gain";
}

class ScoreTakeBackTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the score and the set already exist when this first
    // frame starts them.
    ScoreTakeBackTest() { engine.RunFrames(1); }
    static void Place() { LunchBoxEvents::s_FoodItemAdded_event.Raise(nullptr); }
    static void Undo() { LunchBoxEvents::s_FoodItemRemoved_event.Raise(nullptr); }
    static void Reload() { FoodPlacerEvents::s_ReloadButtonClicked_event.Raise(); }
    // A set's last item goes in and the stroke earns its word.
    static void EmptyInOneStroke(FoodItemSet* set) {
        // The order matters to what is tested: the set reports that it is empty, then its last
        // food counts, then the praise comes. The set is passed so that the same one can be
        // recognised when it is emptied again.
        FoodItemSetEvents::s_FoodItemSet_NumOfFoods_Empty_event.Raise(set);
        Place();
        PerfectionCheckerEvents::s_Perfection_event.Raise("Perfect");
    }

    // Declared first, because the two references below are to objects made in this engine.
    Engine engine;
    ScoreManager& score = engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    FoodItemSet& set = engine.CreateObject("Set").AddComponent<FoodItemSet>();
};

TEST_F(ScoreTakeBackTest, PlacingAndUndoingTheSameFoodFiveTimesLeavesTheScoreOfOnePlacement) {
    for (int i = 0; i < 5; ++i) {
        Place();
        Undo();
    }
    Place();
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score);
}

TEST_F(ScoreTakeBackTest, ReloadTakesBackTheBoxsFoodAndAPraisedSetEarnsItsPointsOnce) {
    Place();
    Place();
    EmptyInOneStroke(&set);
    // Two foods placed singly and the third placed by EmptyInOneStroke, plus one praise word.
    const int once = 3 * ScoreManager::GainSmall_Score + ScoreManager::GainBig_Score;
    ASSERT_EQ(score.CurrentScore, once);
    Reload();
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainBig_Score) << "the food goes, the praise stays earned";
    Place();
    Place();
    // The same set is praised a second time, but the word adds nothing; otherwise the total would
    // hold the big gain twice.
    EmptyInOneStroke(&set);
    EXPECT_EQ(score.CurrentScore, once) << "the same three again score as once";

    // A finished box keeps its points; the next box's reload takes only its own.
    LunchBoxEvents::s_OnLunchBoxCompleted_event.Raise();
    Place();
    Reload();
    // The food placed after completion is the only one taken back; the three of the finished box
    // are out of reach of this reload.
    EXPECT_EQ(score.CurrentScore, once);
}

// Two undos with nothing placed: the score stays at zero instead of turning negative.
TEST_F(ScoreTakeBackTest, TakingBackNeverGoesBelowZero) {
    Undo();
    Undo();
    EXPECT_EQ(score.CurrentScore, 0);
}

}  // namespace
