// The day's score: what each food that the box takes and each praise word is worth.
#include <gtest/gtest.h>

#include "box/food_item.h"
#include "flow/counters.h"
#include "platform/engine.h"

namespace {

TEST(ScoreTest, FoodInTheBoxEarnsTheSmallGainAndAPraiseWordTheBigOne) {
    static_assert(ScoreManager::GainBig_Score > ScoreManager::GainSmall_Score, "praise is worth more than one food");
    Engine engine;
    ScoreManager& score = engine.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    engine.RunFrames(1);
    int updates = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&updates};
    ScoreManager::s_ScoreUpdated_event.Subscribe<&Counter::On>(&counter);

    LunchBoxEvents::s_FoodItemAdded_event.Raise(nullptr);
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score);
    PerfectionCheckerEvents::s_Perfection_event.Raise("Wonderful");
    EXPECT_EQ(score.CurrentScore, ScoreManager::GainSmall_Score + ScoreManager::GainBig_Score);
    EXPECT_EQ(score.m_CurrentScore, score.CurrentScore);
    EXPECT_EQ(updates, 2) << "the score on screen follows every gain";
    ScoreManager::s_ScoreUpdated_event.Unsubscribe<&Counter::On>(&counter);
}

}  // namespace
