// The layer driver of a special box: outlines shown layer by layer, confirmed strictly in list
// order, an interstitial after every third layer when advertisements are on, and the finish.
#include <gtest/gtest.h>

#include "special/special_world.h"

namespace {

// Reads the outline's own switch and not whether its parents are active, which is the part the
// driver turns on and off.
bool Shown(const PlacementCollider& o) { return o.gameObject().activeSelf(); }

TEST(InsideBoxPlacementCollidersTest, OutlinesAreConfirmedInListOrderEvenWhenALaterOneIsFilledFirst) {
    SpecialWorld w;
    w.ads->ShowAds = false;
    // The first argument picks the entry in the driver's layer list; the second is the layer
    // number that items are matched against. The two are independent: the candy outline sits in
    // entry 1 but carries layer number 4.
    PlacementCollider& a = w.Outline(0, 1, SpecialItemType::Sandwich, {-0.5f, 0, 0});
    PlacementCollider& b = w.Outline(0, 1, SpecialItemType::Sandwich, {0.5f, 0, 0});
    PlacementCollider& top = w.Outline(1, 4, SpecialItemType::Candy, {0, 0.2f, 0});
    w.OpenBox();
    w.Frames(1);
    EXPECT_TRUE(Shown(a));
    EXPECT_TRUE(Shown(b));
    EXPECT_FALSE(Shown(top)) << "only the current layer shows";

    // Fills the second outline first. The index must stay at 0 and the outline must stay in view,
    // however many frames pass, until the first one is filled too.
    b.ChangeState(PlacementColliderState::ItemPlaced);
    w.Frames(5);
    EXPECT_TRUE(Shown(b)) << "waits for the one before it";
    EXPECT_EQ(w.driver->tempPlacementColliderIndex, 0);
    a.ChangeState(PlacementColliderState::ItemPlaced);
    w.Frames(1);
    EXPECT_FALSE(Shown(a));
    // Confirmation takes one outline per frame: the first goes in the frame after it is filled,
    // and the second, already filled and waiting, in the frame after that.
    w.Frames(1);
    EXPECT_FALSE(Shown(b)) << "confirmed right after";
    w.Frames(3);
    EXPECT_EQ(w.driver->itemLayers[0].State, SIPLayerState::LayerCompleted);
    EXPECT_EQ(w.driver->currentIndex, 1);
    EXPECT_TRUE(Shown(top)) << "without advertisements the next layer follows at once";
}

TEST(InsideBoxPlacementCollidersTest, AnAdvertisementPausesAfterEveryThirdLayerOnlyWhenAdvertisementsAreOn) {
    for (const bool ads : {true, false}) {
        SCOPED_TRACE(ads ? "ads on" : "ads off");
        // A fresh world for each pass, so the recorded advertisement locations and the driver's
        // progress start from nothing both times.
        SpecialWorld w;
        w.ads->ShowAds = ads;
        std::vector<PlacementCollider*> outlines;
        for (int layer = 0; layer < 4; ++layer)
            outlines.push_back(&w.Outline(layer, layer + 1, SpecialItemType::Apple, {0, 0.1f * layer, 0}));
        int finished = 0;
        struct Counter {
            int* n;
            void On() { ++*n; }
        } counter{&finished};
        const Subscription hearsAllPlacementsCompleted =
            InsideBoxPlacementColliders::s_AllPlacementsCompleted_event.Listen<&Counter::On>(&counter);
        w.OpenBox();
        // Completes layers 0, 1 and 2 in turn: two frames for the outline to show, then four for
        // it to be confirmed and the layer closed. The third completion is the one that brings the
        // pause.
        for (int layer = 0; layer < 3; ++layer) {
            w.Frames(2);
            outlines[layer]->ChangeState(PlacementColliderState::ItemPlaced);
            w.Frames(4);
        }
        if (ads) {
            EXPECT_EQ(GameManager::Instance()->InterAdState, InterAdState::InterAdStarted) << "the 0.75 s before the advertisement";
            EXPECT_FALSE(Shown(*outlines[3]));
            // Long enough for the 0.75 s lead and for the advertisement to be over, after which
            // the fourth layer may show.
            w.Seconds(1.5);
            EXPECT_EQ(w.adLocations, std::vector<std::string>{"threeItemsFinished"});
        } else {
            EXPECT_TRUE(w.adLocations.empty());
        }
        EXPECT_TRUE(Shown(*outlines[3]));
        EXPECT_EQ(GameManager::Instance()->InterAdState, InterAdState::none);
        // Three completed layers out of four must not count as the end, with or without the pause.
        EXPECT_EQ(finished, 0);
        outlines[3]->ChangeState(PlacementColliderState::ItemPlaced);
        // With the pause behind it the advertisement's own action still has to run once (it shares
        // the one phase value), so allow its 0.15 s.
        w.Seconds(0.5);
        EXPECT_EQ(finished, 1) << "four layers: no second pause, the box is done";
        EXPECT_EQ(w.adLocations.size(), ads ? 1u : 0u);
    }
}

TEST(InsideBoxPlacementCollidersTest, ALayerWithoutOutlinesIsCompletedAtOnce) {
    SpecialWorld w;
    w.ads->ShowAds = false;
    // Added before the outline below, so this empty layer takes entry 0 and the apple outline goes
    // to entry 1. Nothing can ever be filled in entry 0, so the driver has to pass it by itself or
    // the box would stay stuck there.
    w.driver->itemLayers.emplace_back().State = SIPLayerState::LayerNotCompleted;
    PlacementCollider& second = w.Outline(1, 2, SpecialItemType::Apple, {0, 0, 0});
    w.OpenBox();
    w.Frames(3);
    EXPECT_EQ(w.driver->itemLayers[0].State, SIPLayerState::LayerCompleted);
    EXPECT_TRUE(Shown(second));
}

TEST(InsideBoxPlacementCollidersTest, TheSameItemReportedTwiceIsStoredOnceUnderTheHolder) {
    SpecialWorld w;
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {1.0f, 0.5f, 1.0f});
    w.Frames(1);
    // The world position is taken before storing, because moving the item under the holder must
    // change its parent without moving it in the scene.
    const glm::vec3 where = item.transform().position();
    w.driver->AddPlacedItems(&item);
    w.driver->AddPlacedItems(&item);
    ASSERT_EQ(w.driver->placedItems.size(), 1u);
    EXPECT_EQ(item.gameObject().parent(), w.holder);
    EXPECT_LT(glm::distance(item.transform().position(), where), 1e-5f) << "it stays where it landed";
}

}  // namespace
