// The food placer: creating food on request (slot and free), the spawn gate, the rising spawn
// pitch, the undo and reload buttons behind interstitials, and the buttons' visibility.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/placement.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "placing/food_placer.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/key_value_store.h"
#include "platform/prefab.h"
#include "platform/ui/text_label.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_manager.h"
#include "support/headless_world.h"
#include "support/offline_kit.h"

namespace {

// Keeps the saved integers in a map for one test world, so nothing is read from or written to
// disk. Whatever a test puts in disappears when the engine that owns the store goes.
class MemoryStore final : public KeyValueStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override {
        // The map is keyed by std::string and its default ordering cannot search by string_view,
        // so each access builds a string first.
        auto it = m_values.find(std::string(key));
        // Only an absent key gives the caller's default; a stored 0 comes back as 0.
        return it == m_values.end() ? defaultValue : it->second;
    }
    void SetInt(std::string_view key, int value) override { m_values[std::string(key)] = value; }
    bool HasKey(std::string_view key) const override { return m_values.count(std::string(key)) != 0; }
    void DeleteAll() override { m_values.clear(); }
    void Flush() override {}
    // SetInt writes straight into the map, so no change is ever pending and there is nothing to
    // flush.
    bool FlushIfDirty() override { return false; }
    std::vector<std::pair<std::string, int>> Entries() const override { return {m_values.begin(), m_values.end()}; }

private:
    std::map<std::string, int> m_values;
};

// Everything the placer announces.
struct Heard {
    // Plain pointers to items that live in the engine, kept in the order of the announcements.
    // They may be read only while the engine still holds those items.
    std::vector<FoodItem*> spawned;
    std::vector<glm::vec3> spawnPoints;
    int undos = 0;
    int reloads = 0;
    void OnSpawned(FoodItem* item) { spawned.push_back(item); }
    void OnPoint(glm::vec3 p) { spawnPoints.push_back(p); }
    void OnUndo() { ++undos; }
    void OnReload() { ++reloads; }
};

// A placer with a creation table for apples and pizza, a spawn sound, and templates that the
// prefab builder copies.
struct PlacerWorld {
    // Puts the store, the prefab builder and the listeners in place before the placer exists, so
    // nothing it does can be missed or reach a real save file.
    PlacerWorld() {
        apple.Type = FoodItemType::Apple;
        apple.RequiredPlacementType = PlacementType::one_one;
        pizza.Type = FoodItemType::Pizza;
        engine.SetStore(std::make_unique<MemoryStore>());
        // The builder is registered globally and captures this world, which is why the destructor
        // has to take it out again. It ignores the parent argument and creates a plain object at
        // the requested position and rotation.
        Prefabs::SetBuilder([this](const PrefabRef& prefab, const glm::vec3& pos, const glm::quat& rot, GameObject*) -> GameObject* {
            auto it = templates.find(prefab.name);
            // An unknown name yields null instead of an object; the "missing template" case
            // further down depends on this.
            if (it == templates.end()) return nullptr;
            GameObject& go = engine.CreateObject("Copy");
            go.transform().SetLocalPosition(pos);
            go.transform().SetLocalRotation(rot);
            // The item is handed a pointer to the world's own apple or pizza data, so that data
            // has to outlive the item.
            go.AddComponent<FoodItem>().SetData(it->second);
            return &go;
        });
        listening.push_back(FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&Heard::OnSpawned>(&heard));
        listening.push_back(FoodPlacerEvents::s_FoodSpwanedPoint_event.Listen<&Heard::OnPoint>(&heard));
        listening.push_back(FoodPlacerEvents::s_UndoButtonClicked_event.Listen<&Heard::OnUndo>(&heard));
        listening.push_back(FoodPlacerEvents::s_ReloadButtonClicked_event.Listen<&Heard::OnReload>(&heard));

        GameObject& go = engine.CreateObject("FoodPlacer");
        placer = &go.AddComponent<FoodPlacer>();
        // Each row ties a food type to the names of its templates. The names must match the keys
        // of the templates map, or the builder returns null.
        placer->foodPlacerData = {{FoodItemType::Apple, {"food/apple"}}, {FoodItemType::Pizza, {"food/pizza"}}};
        spawnFb = &go.CreateChild("FoodSpawned_FB").AddComponent<FeedbackPlayer>();
        spawnFb->sounds.push_back({.clip = "pop"});
        placer->foodItemSpawned_FB = spawnFb;
    }
    // Runs before the members are destroyed, so the global builder is gone before the engine and
    // the templates map it refers to.
    ~PlacerWorld() { Prefabs::SetBuilder(nullptr); }

    // Makes an unselected set with the given number of models as children, all sharing one food
    // data object. The set needs a frame before it knows its models, which SelectShelf provides.
    FoodItemSet& Shelf(const FoodItemData& food, int models) {
        GameObject& go = engine.CreateObject("Set");
        FoodItemSet& set = go.AddComponent<FoodItemSet>();
        for (int i = 0; i < models; ++i) go.CreateChild("Model").AddComponent<FoodItem>().SetData(&food);
        return set;
    }
    // Builds the shelf, lets the set find its models and selects it as the ray cast does.
    FoodItemSet& SelectShelf(const FoodItemData& food, int models = 3) {
        FoodItemSet& set = Shelf(food, models);
        world.Frames(1);
        FoodPlacerRaycastEvents::s_OnFoodItemSet_Selected_event.Raise(&set);
        return set;
    }
    // Asks for food at a free point. Mind the names: PlacementProjectionEvents carries a position,
    // while PlacementProjectorEvents, used for slot requests, carries a Placement pointer. The
    // default rotation is the identity, since glm's quaternion constructor takes w first.
    void PlaceFree(glm::vec3 at, glm::quat rot = glm::quat(1, 0, 0, 0)) {
        PlacementProjectionEvents::s_OnPlaceFoodItem_event.Raise(at, rot);
    }
    // The managers the buttons ask: whether ads are on, the interstitial phase, the level number.
    void Managers(bool showAds, int globalLevel) {
        // The level number goes into the store before the save system is created, so it is there
        // whenever that component first looks for it.
        engine.store().SetInt(SimpleSaveSystem::s_GlobalLvlNumber_Key, globalLevel);
        GameObject& go = engine.CreateObject("Managers");
        go.AddComponent<GameManager>();
        go.AddComponent<SimpleSaveSystem>();
        go.AddComponent<AdPlaySequenceSystem>().ShowAds = showAds;
        world.Frames(1);
    }

    // Member order matters here: destruction runs from the bottom up, so the subscriptions end
    // first, then the engine with its items goes, and only then the heard lists and the food data
    // those items point to.
    FoodItemData apple, pizza;
    std::map<std::string, const FoodItemData*> templates{{"food/apple", &apple}, {"food/pizza", &pizza}};
    Heard heard;
    HeadlessEngine world;
    Engine& engine = world.engine;
    FoodPlacer* placer = nullptr;
    FeedbackPlayer* spawnFb = nullptr;
    std::vector<Subscription> listening;  // last, so that it ends before the rest goes
};

// The test framework builds a new fixture for each test, so each one starts with its own engine,
// store, placer and empty heard lists.
class FoodPlacerTest : public ::testing::Test, public PlacerWorld {};

TEST_F(FoodPlacerTest, AFreeRequestDropsOneItemAboveTheSpotAndTakesOneModel) {
    FoodItemSet& set = SelectShelf(apple);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    PlaceFree({1, 0.2f, 2}, turned);

    ASSERT_EQ(heard.spawned.size(), 1u);
    FoodItem& item = *heard.spawned[0];
    EXPECT_EQ(item.Data().Type, FoodItemType::Apple);
    const glm::vec3 pos = item.transform().position();
    EXPECT_NEAR(pos.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pos.y, 0.95f, 1e-5f) << "0.75 above the requested spot";
    EXPECT_NEAR(pos.z, 2.0f, 1e-5f);
    // Two unit quaternions with a dot product of 1 are the same rotation. The check is strict
    // about sign: the negated quaternion, which turns the item equally, would give -1 and fail.
    EXPECT_NEAR(glm::dot(item.transform().rotation(), turned), 1.0f, 1e-5f);
    EXPECT_FALSE(item.MyPlacement);
    EXPECT_TRUE(heard.spawnPoints.empty()) << "no slot was used";
    EXPECT_EQ(set.ItemIndex(), 1);
    EXPECT_EQ(spawnFb->playCount(), 1);

    // The two checks bracket the moment of placing: not yet after 29 frames, done after 31. The
    // gap between them leaves room for rounding in the summed frame times.
    world.Frames(29);
    EXPECT_EQ(item.State, FoodItemState::none);
    world.Frames(2);
    EXPECT_EQ(item.State, FoodItemState::Placed) << "placed 0.5 s after its creation";
}

TEST_F(FoodPlacerTest, TheSpawnGateLetsOneRequestThroughUntilTheNextFrame) {
    // Five models are more than the requests below could use up, so a refusal can only come from
    // something other than an empty shelf.
    FoodItemSet& set = SelectShelf(apple, 5);
    PlaceFree({0, 0, 0});
    PlaceFree({1, 0, 0});
    // The free requests and the slot requests arrive through different events, yet this one adds
    // no item either while the gate is closed.
    PlacementProjectorEvents::s_OnPlaceFoodItem_event.Raise(nullptr, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(heard.spawned.size(), 1u);
    EXPECT_EQ(set.ItemIndex(), 1) << "a refused request takes no model";
    EXPECT_FALSE(placer->canSpawn);

    world.Frames(1);  // past 0.01 s
    EXPECT_TRUE(placer->canSpawn);
    PlaceFree({1, 0, 0});
    EXPECT_EQ(heard.spawned.size(), 2u);
}

TEST_F(FoodPlacerTest, AGateClosedWhenThePlacerIsSwitchedOffOpensAgainWhenItIsBack) {
    SelectShelf(apple);
    // No frame runs between this request and the switch-off, so the gate is still closed when its
    // routine stops. If switching the placer on again did not open it, the second request would be
    // refused and only one item counted.
    PlaceFree({0, 0, 0});
    placer->gameObject().SetActive(false);  // stops the routine that would reopen the gate
    placer->gameObject().SetActive(true);
    world.Frames(1);
    PlaceFree({1, 0, 0});
    EXPECT_EQ(heard.spawned.size(), 2u);
}

TEST_F(FoodPlacerTest, ARequestThatCanMakeNothingTakesNothing) {
    struct Case {
        const char* name;
        int takenBefore;  // models taken before the request
        bool removeAppleRow;  // the table has no row for the food
        bool unknownTemplate;  // the row names a template that does not exist
    };
    // The cases share one placer and one engine, so each round sets the table anew, selects a new
    // shelf and clears what was heard before.
    for (const Case c :
         {Case{"empty set", 3, false, false}, Case{"no row for the type", 0, true, false}, Case{"missing template", 0, false, true}}) {
        SCOPED_TRACE(c.name);
        placer->foodPlacerData = {{FoodItemType::Apple, {c.unknownTemplate ? "food/none" : "food/apple"}}};
        if (c.removeAppleRow) placer->foodPlacerData = {{FoodItemType::Pizza, {"food/pizza"}}};
        FoodItemSet& set = SelectShelf(apple);
        // In the "empty set" case three models are taken from a shelf of three, so its index
        // stands at 3 and must still be 3 after the request.
        for (int i = 0; i < c.takenBefore; ++i) set.FakeRemoveFoodItem();
        heard.spawned.clear();
        PlaceFree({0, 0, 0});
        EXPECT_TRUE(heard.spawned.empty());
        EXPECT_EQ(set.ItemIndex(), c.takenBefore);
        // A request that produces nothing must leave the gate open too; otherwise a failed attempt
        // would block a good one made in the same frame.
        EXPECT_TRUE(placer->canSpawn);
        world.Frames(1);
    }
}

TEST_F(FoodPlacerTest, NothingIsMadeBeforeASetIsSelected) {
    // The world is complete apart from a selected shelf, so the request has no set to take food
    // from and has to end quietly.
    PlaceFree({0, 0, 0});
    EXPECT_TRUE(heard.spawned.empty());
}

TEST_F(FoodPlacerTest, ASlotRequestDropsTheItemOneAboveTheSlotAndRecordsItThere) {
    GameObject& slotObject = engine.CreateObject("Slot");
    slotObject.transform().SetLocalPosition({2, 0.1f, 3});
    Placement& slot = slotObject.AddComponent<Placement>();
    // The slot's type equals the apple's RequiredPlacementType, both one_one, so the food and the
    // slot fit each other.
    slot.type = PlacementType::one_one;
    SelectShelf(apple);

    PlacementProjectorEvents::s_OnPlaceFoodItem_event.Raise(&slot, glm::quat(1, 0, 0, 0));
    ASSERT_EQ(heard.spawned.size(), 1u);
    FoodItem& item = *heard.spawned[0];
    const glm::vec3 pos = item.transform().position();
    EXPECT_NEAR(pos.x, 2.0f, 1e-5f);
    // The slot lies at y = 0.1 and the item appears at 1.1, a drop of 1 where a free request uses
    // 0.75.
    EXPECT_NEAR(pos.y, 1.1f, 1e-5f);
    EXPECT_NEAR(pos.z, 3.0f, 1e-5f);
    // The link is recorded on both sides: the item knows its slot, and the slot is marked Used and
    // lists the item.
    EXPECT_EQ(item.MyPlacement.Get(), &slot);
    EXPECT_EQ(slot.State, PlacementState::Used);
    ASSERT_EQ(slot.stackableFoodItems.size(), 1u);
    EXPECT_EQ(slot.stackableFoodItems[0].Get(), &item);
    ASSERT_EQ(heard.spawnPoints.size(), 1u);
    EXPECT_NEAR(heard.spawnPoints[0].y, 0.1f, 1e-5f) << "the slot's own position";
}

TEST_F(FoodPlacerTest, ATrailPlaysItsOwnFeedbackAndASlotTheSpawnOnesWhileThePitchKeepsRising) {
    FeedbackPlayer& laid = engine.CreateObject("FoodLaid_FB").AddComponent<FeedbackPlayer>();
    laid.sounds.push_back({.clip = "trail"});
    // With this feedback assigned, a free request plays it in place of the spawn one. The first
    // test leaves it unassigned, and there the free request plays spawnFb.
    placer->foodItemLaid_FB = &laid;
    GameObject& slotObject = engine.CreateObject("Slot");
    Placement& slot = slotObject.AddComponent<Placement>();
    slot.type = PlacementType::one_one;
    SelectShelf(apple, 5);

    PlaceFree({0, 0, 0});
    world.Frames(1);
    EXPECT_EQ(laid.playCount(), 1);
    EXPECT_EQ(spawnFb->playCount(), 0);
    PlacementProjectorEvents::s_OnPlaceFoodItem_event.Raise(&slot, glm::quat(1, 0, 0, 0));
    world.Frames(1);
    EXPECT_EQ(laid.playCount(), 1);
    EXPECT_EQ(spawnFb->playCount(), 1);
    EXPECT_GT(placer->currentAudioPitch, placer->minAudioPitch) << "a trail counts along the stroke too";
}

TEST_F(FoodPlacerTest, ThePitchRisesWithEachItemFromTheReleaseOnAndStopsAtTheTop) {
    // Thirty models cover the 26 requests of the loop and the one after the second release.
    SelectShelf(apple, 30);
    PlayerInputEvents::s_OnUserReleasedInp_event.Raise();
    std::vector<float> played;
    for (int i = 0; i < 26; ++i) {
        PlaceFree({0, 0, 0});
        // If no pitch was ever played, -1 is recorded, which matches none of the expected values.
        played.push_back(spawnFb->lastPitch().value_or(-1.0f));
        // The frame lets the spawn gate open again; without it the requests after the first would
        // be refused and the pitch would stand still.
        world.Frames(1);
    }
    const std::vector<float> start(played.begin(), played.begin() + 6);
    // The first two items both play at 0.5, then each adds 0.125. At that step the 22nd item
    // reaches 0.5 + 20 * 0.125 = 3.0, so the last of the 26 are at the top. These values are exact
    // in binary, so comparing floats for equality works.
    EXPECT_EQ(start, (std::vector<float>{0.5f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}));
    EXPECT_EQ(played.back(), 3.0f);
    EXPECT_EQ(played[played.size() - 2], 3.0f);
    EXPECT_EQ(placer->currentAudioPitch, 3.0f);

    PlayerInputEvents::s_OnUserReleasedInp_event.Raise();
    PlaceFree({0, 0, 0});
    EXPECT_EQ(spawnFb->lastPitch(), 0.5f) << "a release starts again from the bottom";
}

// --- undo and reload behind interstitials -----------------------------------------------------

TEST(FoodPlacerButtons, UndoAndReloadWaitForAnInterstitialFromTheSecondLevelOn) {
    // The outcomes are told apart by two counts, one taken right after the press and one at the
    // end: 1 and 1 for AtOnce, 0 and 1 for AfterTheAd, 0 and 0 for Never.
    enum class When { AtOnce, AfterTheAd, Never };
    struct Case {
        bool showAds;
        int level;
        bool adUnderWay;
        bool reload;
        When when;
    };
    // With ads off, a press acts at once whatever the phase. With ads on, an undo during a running
    // interstitial is dropped at either level, whereas a reload is kept: it acts at once on level
    // 1 and waits on level 2.
    const Case cases[] = {
        {false, 2, false, false, When::AtOnce},   {false, 2, false, true, When::AtOnce},   {false, 2, true, false, When::AtOnce},
        {true, 1, false, false, When::AtOnce},    {true, 1, false, true, When::AtOnce},    {true, 2, false, false, When::AfterTheAd},
        {true, 2, false, true, When::AfterTheAd}, {true, 1, true, false, When::Never},     {true, 2, true, false, When::Never},
        {true, 1, true, true, When::AtOnce},      {true, 2, true, true, When::AfterTheAd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ads " << c.showAds << " level " << c.level << " ad under way " << c.adUnderWay
                                        << (c.reload ? " reload" : " undo"));
        // A new world for each case keeps the interstitial phase, the level number and the counts
        // from carrying over.
        PlacerWorld w;
        w.Managers(c.showAds, c.level);
        // The phase is set by hand to stand for an advertisement started elsewhere, and it is put
        // back to none by hand below.
        if (c.adUnderWay) GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdStarted);
        const auto count = [&](bool reload) { return reload ? w.heard.reloads : w.heard.undos; };

        c.reload ? w.placer->ReloadButtonclicked() : w.placer->UndoButtonClicked();
        // Read before any frame runs, so it counts only what the press itself raised.
        const int atOnce = count(c.reload);
        w.world.Frames(30);
        if (c.adUnderWay) {
            EXPECT_EQ(count(c.reload), atOnce) << "nothing more while the other advertisement runs";
            GameManager::Instance()->ChangeInterAdState(InterAdState::none);
            w.world.Frames(30);
        }
        EXPECT_EQ(atOnce, c.when == When::AtOnce ? 1 : 0);
        EXPECT_EQ(count(c.reload), c.when == When::Never ? 0 : 1);
        // The other button's event must stay silent, which would expose a mix-up between the two.
        EXPECT_EQ(count(!c.reload), 0);
    }
}

TEST_F(FoodPlacerTest, SecondPressesDuringARunningAdvertisementLeaveNothingBehind) {
    // The simulated interstitial lasts 1 s; the frame counts below are chosen to fall inside it
    // and after it.
    const OfflineKitForTest kit({.adsMode = OfflineAdsMode::Simulated, .interstitialSeconds = 1.0});
    engine.CreateObject("Pelra").AddComponent<PelraManager>();
    Managers(true, 2);

    placer->ReloadButtonclicked();
    world.Frames(12);
    placer->ReloadButtonclicked();  // still never dropped
    placer->UndoButtonClicked();  // dropped: an advertisement is playing
    world.Frames(30);
    EXPECT_EQ(heard.reloads, 0) << "nothing before the advertisement has closed";
    // At this point 42 frames have passed since the first press, and after these 60 it is 102.
    // Both reload presses have then been answered, one event each, while the undo was dropped for
    // good.
    world.Frames(60);
    EXPECT_EQ(heard.reloads, 2);
    EXPECT_EQ(heard.undos, 0);
    // The phase has to return to none, because an undo pressed in any other running phase would be
    // dropped and the next step would fail.
    EXPECT_EQ(GameManager::Instance()->InterAdState, InterAdState::none);

    // A later sequence runs on its own: no reload left over from the presses above fires with it.
    placer->UndoButtonClicked();
    world.Frames(90);
    EXPECT_EQ(heard.undos, 1);
    EXPECT_EQ(heard.reloads, 2);
}

TEST_F(FoodPlacerTest, AnUndoOrReloadThatArrivesOnceTheBoxClosesDoesNothing) {
    // The box finishes while the undo's interstitial plays; the undo must not then take food out of
    // the finished box (its shelf is gone and would never get the model back).
    const OfflineKitForTest kit({.adsMode = OfflineAdsMode::Simulated, .interstitialSeconds = 1.0});
    engine.CreateObject("Pelra").AddComponent<PelraManager>();
    Managers(true, 2);
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Opened);

    placer->UndoButtonClicked();
    world.Frames(30);
    // The undo was pressed while the box was open, so a check at the press alone would let it
    // through. The state has to count when the advertisement ends.
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Close);
    world.Frames(90);
    EXPECT_EQ(heard.undos, 0);
    // This press comes after the close, so it covers the other order: box closed first, button
    // second.
    placer->ReloadButtonclicked();
    world.Frames(120);
    EXPECT_EQ(heard.reloads, 0);

    // The next box is played as before.
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::StartClosed);
    // StartClosed alone lifts the block, with no Opened needed: this undo goes through after its
    // interstitial.
    placer->UndoButtonClicked();
    world.Frames(120);
    EXPECT_EQ(heard.undos, 1);
}

TEST_F(FoodPlacerTest, TheButtonsShowOnlyWhileARegularLevelIsPlayingAndHideWhenTheBoxCloses) {
    GameObject& undo = engine.CreateObject("Undo");
    GameObject& reload = engine.CreateObject("Reload");
    placer->undoUIGobj = &undo;
    placer->reloadUIGobj = &reload;
    struct Case {
        MiniLevelState state;
        MiniLevelType type;
        bool shownBefore;
        bool shownAfter;
    };
    // Most rows start from the opposite of the expected result, so a handler that did nothing
    // would fail them. The ShowPopups and Completed rows start from the expected one and check
    // that the buttons are left as they were.
    for (const Case c : {Case{MiniLevelState::Playing, MiniLevelType::RegularLevel, false, true},
                         Case{MiniLevelState::Playing, MiniLevelType::SpecialLevel, true, false},
                         Case{MiniLevelState::WaitingForInput, MiniLevelType::RegularLevel, true, false},
                         Case{MiniLevelState::ShowPopups, MiniLevelType::RegularLevel, true, true},
                         Case{MiniLevelState::Completed, MiniLevelType::RegularLevel, false, false}}) {
        SCOPED_TRACE(ToString(c.state));
        undo.SetActive(c.shownBefore);
        reload.SetActive(c.shownBefore);
        MiniLevelEvents::s_OnStateChanged_event.Raise(c.state, c.type);
        EXPECT_EQ(undo.activeSelf(), c.shownAfter);
        EXPECT_EQ(reload.activeSelf(), c.shownAfter);
    }
    // The loop ended with both buttons hidden, so they are brought back first. Opened must then
    // leave them showing, and Close must hide them without any change of the mini-level's state.
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::Playing, MiniLevelType::RegularLevel);
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Opened);
    EXPECT_TRUE(undo.activeSelf());
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Close);
    EXPECT_FALSE(undo.activeSelf());
    EXPECT_FALSE(reload.activeSelf());
}

TEST_F(FoodPlacerTest, APraiseWordIsShownAndPlayedAndGoesWhenTheBoxCloses) {
    GameObject& go = engine.CreateObject("Perfection");
    placer->perfection_text = &go.AddComponent<TextLabel>();
    placer->perfection_FB = &go.AddComponent<FeedbackPlayer>();
    // The word travels in the event itself; the placer puts it in the label and plays the feedback
    // once.
    PerfectionCheckerEvents::s_Perfection_event.Raise("Glorious");
    EXPECT_EQ(placer->perfection_text->text(), "Glorious");
    EXPECT_EQ(placer->perfection_FB->playCount(), 1);
    LunchBoxEvents::s_OnStateChanged_event.Raise(LunchBoxState::Close);
    EXPECT_EQ(placer->perfection_text->text(), "") << "never left over the next scene";
}

}  // namespace
