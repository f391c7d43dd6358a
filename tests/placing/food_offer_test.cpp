// The food offer of a mini-level: when its sets are used up the box is told to close, with
// interstitials at fixed counts of emptied sets when advertisements are on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/events/box_events.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "placing/level_food_setting.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "publisher/pelra_manager.h"
#include "support/headless_world.h"

namespace {

constexpr double kFrame = kTestFrame;
const FoodItemData kKinds[] = {
    {.Type = FoodItemType::Apple}, {.Type = FoodItemType::Banana}, {.Type = FoodItemType::Kiwi}, {.Type = FoodItemType::Cherry}};

// Managers, an offer of one-model sets and a listener for what the box would hear.
class OfferWorld : public HeadlessEngine {
public:
    OfferWorld() {
        OpenSave();
        GameObject& managers = engine.CreateObject("Managers");
        managers.AddComponent<GameManager>();
        ads = &managers.AddComponent<AdPlaySequenceSystem>();
        managers.AddComponent<SimpleSaveSystem>();
        managers.AddComponent<PelraManager>();
        listening.push_back(LevelFoodSetting::s_FoodSetsEmpty_event.Listen<&OfferWorld::OnFoodSetsEmpty>(this));
        // The publisher kit names every interstitial it is asked for.
        Log::AddListener(this, [this](const std::string& message, const std::string&, LogType) {
            const std::string prefix = "PelraInterstitials.Show location=";
            if (message.rfind(prefix, 0) == 0)
                adLocations.push_back(message.substr(prefix.size(), message.find(' ', prefix.size()) - prefix.size()));
        });
    }
    ~OfferWorld() { Log::RemoveListener(this); }

    // An offer of `count` one-model sets under a shelf, in the mini-level `level` of the game.
    void MakeOffer(int count, bool showAds, int level) {
        ads->ShowAds = showAds;
        engine.store().SetInt(SimpleSaveSystem::s_GlobalLvlNumber_Key, level);
        GameObject& root = engine.CreateObject("Offer");
        root.SetActive(false);
        GameObject& shelf = root.CreateChild("Shelf");
        for (int i = 0; i < count; ++i) {
            GameObject& set = shelf.CreateChild("Set" + std::to_string(i));
            set.CreateChild("Model").AddComponent<FoodItem>().SetData(&kKinds[i]);
            sets.push_back(&set.AddComponent<FoodItemSet>());
        }
        selectHint = &engine.CreateObject("SelectHint");
        scrollHint = &engine.CreateObject("ScrollHint");
        selectHint->SetActive(false);
        scrollHint->SetActive(false);
        offer = &root.AddComponent<LevelFoodSetting>();
        offer->tutorial_SelectGobj = selectHint;
        offer->tutorial_ScrollGobj = scrollHint;
        root.SetActive(true);
        Frames(1);
    }
    // What the placer and the box do for the last model of a set.
    void Empty(int i) {
        sets[i]->FakeRemoveFoodItem();
        LunchBoxEvents::s_FoodItemAdded_event.Raise(sets[i]->MyFoodItem());
    }
    void OnFoodSetsEmpty() { finishedAt.push_back(engine.time()); }

    AdPlaySequenceSystem* ads = nullptr;
    LevelFoodSetting* offer = nullptr;
    std::vector<FoodItemSet*> sets;
    GameObject* selectHint = nullptr;
    GameObject* scrollHint = nullptr;
    std::vector<std::string> adLocations;
    std::vector<double> finishedAt;
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

// Through the interstitial: its 1 s delay, a frame to see it closed, the 0.15 s pause, then the 1.25 s.
constexpr double kViaAd = 1.0 + kFrame + AdPlaySequenceSystem::kPauseAfterAd + LevelFoodSetting::kRecheckDelay;
constexpr double kDirect = LevelFoodSetting::kRecheckDelay;

class FoodOfferTest : public ::testing::Test, public OfferWorld {};

TEST(FoodOfferTable, EmptiedSetsCloseTheBox) {
    struct Case {
        const char* name;
        bool showAds;
        int level;
        int sets;
        std::vector<std::string> ads;  // interstitials asked for, in order
        double finishAfter;  // seconds from the last set emptied to the box told to close
    };
    const Case cases[] = {
        {"no ads", false, 4, 3, {}, kDirect},
        {"first mini-level: every second set", true, 1, 4, {"twoSlotsCompleted", "twoSlotsCompleted"}, kViaAd},
        {"later: every third set, which finishes", true, 3, 3, {"threeItemsFinished"}, kViaAd},
        {"later: a fourth set finishes at once", true, 3, 4, {"threeItemsFinished"}, kDirect},
        {"a single set finishes with ads on", true, 1, 1, {}, kDirect},
        {"a single set finishes later on too", true, 5, 1, {}, kDirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferWorld w;
        w.MakeOffer(c.sets, c.showAds, c.level);
        // One set at a time, far enough apart for every interstitial to have come and gone.
        for (int i = 0; i < c.sets; ++i) {
            if (i > 0) w.Seconds(3.0);
            w.Empty(i);
        }
        const double lastEmptied = w.engine.time();
        w.Seconds(4.0);
        EXPECT_EQ(w.adLocations, c.ads);
        ASSERT_EQ(w.finishedAt.size(), 1u);
        EXPECT_NEAR(w.finishedAt[0] - lastEmptied, c.finishAfter, 2 * kFrame);
        EXPECT_FALSE(w.scrollHint->activeSelf());
    }
}

TEST_F(FoodOfferTest, AnUndoInsideTheWaitKeepsTheBoxOpen) {
    MakeOffer(2, false, 2);
    Empty(0);
    Empty(1);
    Seconds(1.0);
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    Seconds(2.0);
    EXPECT_TRUE(finishedAt.empty());

    // Nothing given back yet: the next item that enters the box finds both sets empty again.
    LunchBoxEvents::s_FoodItemAdded_event.Raise(sets[0]->MyFoodItem());
    Seconds(2.0);
    EXPECT_EQ(finishedAt.size(), 1u);
}

TEST_F(FoodOfferTest, ACountThatAlreadyHadItsInterstitialStillFinishes) {
    // First mini-level, two sets: the second emptied set asks for the interstitial; an undo right
    // after it and the set emptied again must still close the box, with no second interstitial.
    MakeOffer(2, true, 1);
    Empty(0);
    Empty(1);
    Seconds(1.5);
    ASSERT_EQ(adLocations, (std::vector<std::string>{"twoSlotsCompleted"}));
    FoodPlacerEvents::s_UndoButtonClicked_event.Raise();
    LunchBoxEvents::s_FoodItemRemoved_event.Raise(sets[1]->MyFoodItem());
    ASSERT_FALSE(sets[1]->IsEmpty());
    Seconds(3.0);
    EXPECT_TRUE(finishedAt.empty());

    Empty(1);
    const double emptied = engine.time();
    Seconds(3.0);
    EXPECT_EQ(adLocations.size(), 1u);
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0] - emptied, kDirect, 2 * kFrame);
}

TEST_F(FoodOfferTest, HintsFollowThePlayer) {
    MakeOffer(3, false, 2);
    EXPECT_TRUE(selectHint->activeSelf()) << "shown when play starts";
    EXPECT_FALSE(scrollHint->activeSelf());

    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(sets[0]->MyFoodItem());
    EXPECT_FALSE(selectHint->activeSelf());
    Empty(0);
    EXPECT_TRUE(scrollHint->activeSelf()) << "a set ran empty: time to look along the shelf";
    FoodPlacerRaycastEvents::s_ScrollStarted_event.Raise();
    EXPECT_FALSE(scrollHint->activeSelf());

    // Only the first selection dismisses the select hint; later ones still hide the scroll hint.
    selectHint->SetActive(true);
    Empty(1);
    FoodPlacerEvents::s_SelectedFoodItem_event.Raise(sets[2]->MyFoodItem());
    EXPECT_TRUE(selectHint->activeSelf());
    EXPECT_FALSE(scrollHint->activeSelf());
}

}  // namespace
