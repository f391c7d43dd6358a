// Actions that wait for an interstitial: the phase protocol and its timing.
#include <gtest/gtest.h>

#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "publisher/offline_publisher_kit.h"
#include "support/game_fixture.h"

namespace {

class AdSequenceTest : public GameFixture {
protected:
    AdPlaySequenceSystem& ads() { return *AdPlaySequenceSystem::Instance(); }
    InterAdState phase() { return GameManager::Instance()->InterAdState; }
    // How many times the publisher kit was asked for an interstitial at `location`.
    int KitRequests(const std::string& location) const {
        const std::string prefix = "PelraInterstitials.Show location=" + location + " ";
        int n = 0;
        for (const auto& line : TraceLines())
            if (line["kind"] == "log" && line["text"].get<std::string>().rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

TEST_F(AdSequenceTest, TheActionRunsAfterTheContinuationAndTheShortPause) {
    // Both modes must give the same timing. Stop at the end of the round lets the next Start begin
    // anew.
    for (AdsMode mode : {AdsMode::Off, AdsMode::Instant}) {
        Start(mode);
        Frames(30);
        // Negative means not run yet, as engine time is not below zero.
        double ranAt = -1;
        const double startedAt = engine().time();
        ads().StartRoutine(ads().AdSequenceInter_ActionCompleted("undo", [&] { ranAt = engine().time(); }));
        EXPECT_EQ(phase(), InterAdState::InterAdDone) << "the continuation ran at once";
        // The action is due about 0.167 s after the start, 1/60 + 0.15. The first look at 0.1 s is
        // before that, the second at 0.3 s well after.
        Seconds(0.1);
        EXPECT_LT(ranAt, 0) << "never before the pause";
        Seconds(0.2);
        ASSERT_GT(ranAt, 0);
        // One frame to notice the phase, then 0.15 s.
        EXPECT_NEAR(ranAt - startedAt, 1.0 / 60.0 + 0.15, 1.0 / 60.0 + 1e-6);
        EXPECT_EQ(phase(), InterAdState::none);
        Stop();
    }
}

TEST_F(AdSequenceTest, WithADelayThePhaseReadsStartedForTheWholeDelay) {
    Start(AdsMode::Instant);
    Frames(30);
    int ran = 0;
    ads().StartRoutine(ads().AdSequenceInter_ActionCompleted(1.0f, "threeItemsFinished", [&] { ++ran; }));
    for (int i = 0; i < 59; ++i) {
        Frames(1);
        ASSERT_EQ(phase(), InterAdState::InterAdStarted) << "frame " << i;
    }
    Seconds(1.0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(KitRequests("threeItemsFinished"), 1) << "the kit was asked once, after the delay";
}

TEST_F(AdSequenceTest, ASimulatedAdvertisementHoldsTheActionUntilItCloses) {
    Start(AdsMode::Simulated);
    OfflinePublisherKit::SetPacing(0.0, 0.0);  // the sequence under test, not the kit's pacing
    Frames(30);
    bool ran = false;
    // At a break: elsewhere the kit answers "not shown" at once.
    ads().StartRoutine(ads().AdSequenceInter_ActionCompleted("boxClaimed", [&] { ran = true; }));
    Seconds(2.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(phase(), InterAdState::InterAdStarted);
    Seconds(2.0);
    EXPECT_TRUE(ran);
}

TEST_F(AdSequenceTest, AnEmptyActionIsSkipped) {
    Start();
    Frames(30);
    // With nothing to run, the check is that the phase still finds its way back to none.
    ads().StartRoutine(ads().AdSequenceInter_ActionCompleted("unlockedItem", nullptr));
    Seconds(1.0);
    EXPECT_EQ(phase(), InterAdState::none);
}

}  // namespace
