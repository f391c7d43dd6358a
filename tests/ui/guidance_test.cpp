// The day's progress bar between boxes and the guidance hints, on small trees built in code with
// the real save file; events are raised as their owners raise them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "flow/events/all_events.h"
#include "flow/simple_save_system.h"
#include "platform/animator.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/headless_world.h"
#include "ui/hand_movement.h"
#include "ui/narrative_pb_slot.h"
#include "ui/narrative_progress_bar.h"
#include "ui/target_image_shower.h"
#include "ui/tutorial_regular_lvl.h"
#include "ui/tutorial_special_lvl.h"

namespace {

// Most tests raise the static events directly and check the result at once; frames are played
// where start-up, input or the animator needs them. Objects are made through `engine`, a reference
// into `world`, so `world` must stay declared before it.
class GuidanceTest : public ::testing::Test {
protected:
    GuidanceTest() {
        world.OpenSave();
        Input::SetSource(script);
    }
    ~GuidanceTest() override {
        // The input source and the developer key switch are process-wide. Both are put back here
        // so that the next test starts with a plain player's controls.
        Input::Reset();
        Application::SetDevKeys(false);
    }

    // Adds a child with the given active flag. Inactive suits objects the code under test should
    // show; pass true for those it should hide, so that the change can be seen.
    GameObject& Hidden(GameObject& parent, const std::string& name, bool active = false) {
        GameObject& o = parent.CreateChild(name);
        o.SetActive(active);
        return o;
    }

    NarrativeProgressBar& Narrative(int slots) {
        GameObject& root = engine.CreateObject("DayProgress");
        // Inactive while the fields are filled in, so the bar does not come alive half wired. The
        // test activates it once the store holds the day it wants.
        root.SetActive(false);
        auto& bar = root.AddComponent<NarrativeProgressBar>();
        bar.groupedBar_Gobj = &Hidden(root, "Bar", true);
        bar.currentNarrativeUI_Gobj = &Hidden(root, "Caption", true);
        bar.barFill_Image = &bar.groupedBar_Gobj->CreateChild("Fill").AddComponent<Image>();
        bar.currentNarrative_text = &bar.currentNarrativeUI_Gobj->AddComponent<TextLabel>();
        for (int i = 0; i < slots; ++i) {
            GameObject& s = bar.groupedBar_Gobj->CreateChild("Slot" + std::to_string(i));
            auto& slot = s.AddComponent<NarrativePBSlot>();
            slot.currentLevel = &Hidden(s, "Current");
            slot.completedLevel = &Hidden(s, "Completed");
            slot.nextLevel = &Hidden(s, "Next", true);  // as authored
            bar.slots.push_back(&slot);
        }
        return bar;
    }
    // Each slot's look as one letter: C completed, U current, N next, ? anything else.
    static std::string Looks(const NarrativeProgressBar& bar) {
        std::string out;
        for (const auto& ref : bar.slots) {
            const NarrativePBSlot& s = *ref;
            const bool c = s.completedLevel->activeSelf(), u = s.currentLevel->activeSelf(), n = s.nextLevel->activeSelf();
            // A letter needs exactly one of the three looks to be on: completed and current
            // together give '?', as does a slot with none. A wrong mix thus shows up in the string
            // comparison.
            out += c && !u && !n ? 'C' : u && !c && !n ? 'U' : n && !c && !u ? 'N' : '?';
        }
        return out;
    }
    // The day flow before a box: the coming number, then the box waits for the player.
    static void Coming(int number) {
        // The number goes out before the state, so a listener that acts on WaitingForInput already
        // has the number of the coming box.
        LevelManagerEvents::s_CurrentMiniLvlNum_event.Raise(number);
        MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::WaitingForInput, MiniLevelType::RegularLevel);
    }

    HeadlessEngine world;
    Engine& engine = world.engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

TEST_F(GuidanceTest, TheNarrativeBarShowsTheDayBetweenBoxes) {
    // Saved before the bar is activated, because the label is checked right after activation with
    // no frame in between.
    engine.store().SetInt(SimpleSaveSystem::s_DayNum_Key, 3);
    NarrativeProgressBar& bar = Narrative(5);
    bar.gameObject().SetActive(true);
    EXPECT_EQ(bar.currentNarrative_text->text(), "DAY-3");

    struct Step {
        int number;
        std::string looks;
        float fill;
    };
    // Five slots have four gaps, so the expected fill is (number - 1) / 4: box 2 gives 0.25 and
    // box 5 gives 1. Box 7 lies past the last slot, where all slots are completed and the fill
    // stays at 1 instead of 1.5. The jump from 2 to 5 also checks that the slots skipped over are
    // marked completed.
    const Step steps[] = {{1, "UNNNN", 0.0f}, {2, "CUNNN", 0.25f}, {5, "CCCCU", 1.0f}, {7, "CCCCC", 1.0f}};
    for (const Step& s : steps) {
        Coming(s.number);
        EXPECT_EQ(Looks(bar), s.looks) << "before mini-level " << s.number;
        EXPECT_FLOAT_EQ(bar.barFill_Image->fillAmount(), s.fill);
        EXPECT_TRUE(bar.groupedBar_Gobj->activeSelf());
        // Hides the bar again, so the next step's check that it is shown tests a real change.
        MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::Playing, MiniLevelType::RegularLevel);
        EXPECT_FALSE(bar.groupedBar_Gobj->activeSelf()) << "hidden while the box is played";
        EXPECT_FALSE(bar.currentNarrativeUI_Gobj->activeSelf());
    }

    // A new day starts from the first slot with the new number.
    engine.store().SetInt(SimpleSaveSystem::s_DayNum_Key, 4);
    // The event carries no day number, so the new one is saved first. The loop left the bar past
    // its last slot, which makes the return to index 0 visible.
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::NewDayLoaded);
    EXPECT_EQ(bar.currentIndex, 0);
    EXPECT_EQ(bar.currentNarrative_text->text(), "DAY-4");
}

TEST_F(GuidanceTest, DeveloperKeysStepTheNarrativeBarOnlyWhenSwitchedOn) {
    NarrativeProgressBar& bar = Narrative(5);
    bar.gameObject().SetActive(true);
    // The key is scripted for the next frame, since the current one has already been played. The
    // second of the two frames leaves room for what the press sets off.
    script->Key(engine.frameCount() + 1, "space");
    world.Frames(2);
    EXPECT_EQ(bar.currentIndex, 0) << "a player's key press changes nothing";
    Application::SetDevKeys(true);
    // The same key and the same number of frames as before: the switch is the only difference
    // between the two halves.
    script->Key(engine.frameCount() + 1, "space");
    world.Frames(2);
    EXPECT_EQ(bar.currentIndex, 1);
}

TEST_F(GuidanceTest, EachFoodHintShowsOnceAndGoesWhenFoodDrops) {
    GameObject& root = engine.CreateObject("FoodHints");
    // Inactive until the controller and all four hint objects are in place.
    root.SetActive(false);
    auto controller = std::make_shared<AnimatorController>();
    controller->defaultState = "Idle";
    // States are looked up by their exact names. The space after the underscore in the first FIS
    // name is part of it, and the check further down spells it the same way.
    for (const char* s : {"Idle", "TutorialRgLvl_ FIS 1", "TutorialRgLvl_FIS 2", "TutorialRgLvl_FIS 3", "TutorialRgLvl_FIS 4"})
        controller->states.push_back({s, ""});
    root.AddComponent<Animator>().SetController(controller);
    auto& tut = root.AddComponent<TutorialRegularLvl>();
    tut.FoodItemSet1 = &Hidden(root, "Taco");
    tut.FoodItemSet2 = &Hidden(root, "Juice");
    tut.FoodItemSet3 = &Hidden(root, "Yoghurt");
    tut.FoodItemSet4 = &Hidden(root, "Blackberry");
    root.SetActive(true);
    world.Frames(1);
    Animator* animator = root.GetComponent<Animator>();

    FoodItemData taco, juice, yoghurt, berry, apple;
    taco.Type = FoodItemType::Taco;
    juice.Type = FoodItemType::PinkJuice;
    yoghurt.Type = FoodItemType::Yogart;
    berry.Type = FoodItemType::Blackberry;
    apple.Type = FoodItemType::Apple;
    GameObject& models = engine.CreateObject("Models");
    // Makes a food item that points at the caller's data instead of a copy made here, so the data
    // must live as long as the item is used.
    const auto model = [&](const FoodItemData& d) {
        FoodItem& f = models.CreateChild("Model").AddComponent<FoodItem>();
        f.SetData(&d);
        return &f;
    };
    FoodItem* const tacoItem = model(taco);
    const auto select = [](FoodItem* f) { FoodPlacerEvents::s_SelectedFoodItem_event.Raise(f); };
    // Raises the spawn with the taco whichever food was selected last. The juice hint is still
    // expected to go, so any drop counts, not just a drop of the hinted food.
    const auto drop = [&] { FoodPlacerEvents::s_FoodItemSpawned_event.Raise(tacoItem); };

    select(tacoItem);
    EXPECT_TRUE(tut.FoodItemSet1->activeSelf());
    EXPECT_TRUE(animator->IsInState("TutorialRgLvl_ FIS 1"));
    select(model(juice));  // before anything dropped: the new hint replaces the old
    EXPECT_FALSE(tut.FoodItemSet1->activeSelf());
    EXPECT_TRUE(tut.FoodItemSet2->activeSelf());
    EXPECT_TRUE(animator->IsInState("TutorialRgLvl_FIS 2"));
    drop();
    EXPECT_FALSE(tut.FoodItemSet2->activeSelf());
    // The taco hint was replaced by the juice hint and never ended by a drop of its own, yet it
    // counts as shown.
    select(tacoItem);
    EXPECT_FALSE(tut.FoodItemSet1->activeSelf()) << "a hint shows once";
    // An apple has no hint. The state still being FIS 2 also shows that selecting the taco again
    // did not restart its animation.
    select(model(apple));
    EXPECT_EQ(animator->currentStateName(), "TutorialRgLvl_FIS 2") << "other food changes nothing";
    select(model(yoghurt));
    EXPECT_TRUE(animator->IsInState("TutorialRgLvl_FIS 3"));
    // The yoghurt hint is still up here, so this is again a change from one hint to the next
    // without a drop.
    select(model(berry));
    EXPECT_TRUE(tut.FoodItemSet4->activeSelf());
    EXPECT_TRUE(animator->IsInState("TutorialRgLvl_FIS 4"));
}

TEST_F(GuidanceTest, TheSpecialHintShowsForTheFirstSpecialBoxOnly) {
    GameObject& root = engine.CreateObject("SpecialHint");
    auto& tut = root.AddComponent<TutorialSpecialLvl>();
    // Starts active so that the first frame has something to hide.
    GameObject& hint = Hidden(root, "Hint", true);
    tut.specialItemsTuts.push_back(&hint);
    world.Frames(1);
    EXPECT_FALSE(hint.activeSelf()) << "hidden on the first frame";
    InsideBoxPlacementCollidersEvents::s_EnablePlacementStarted_event.Raise();
    EXPECT_TRUE(hint.activeSelf());
    // Picking an item ends the hint for good: the second placement start below finds it used up,
    // where the first one showed it.
    SpecialItemPlacerEvents::s_SpecialItemPicked_event.Raise();
    EXPECT_FALSE(hint.activeSelf());
    InsideBoxPlacementCollidersEvents::s_EnablePlacementStarted_event.Raise();  // the next special box
    EXPECT_FALSE(hint.activeSelf());
}

TEST_F(GuidanceTest, TheTargetPictureShowsWhileTheFirstBoxIsPlayed) {
    struct Case {
        const char* name;
        Event<>* done;
        MiniLevelType type;
    };
    // A regular and a special box end with different events, and either must hide the picture. The
    // type is sent along with the state changes, so each case plays its own kind of box
    // throughout.
    const Case cases[] = {
        {"regular box finished", &LunchBoxEvents::s_OnLunchBoxCompleted_event, MiniLevelType::RegularLevel},
        {"last layer completed", &InsideBoxPlacementCollidersEvents::s_AllPlacementsCompleted_event, MiniLevelType::SpecialLevel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, because the shower remembers that its first box has passed and
        // would not show the picture again.
        GameObject& root = engine.CreateObject("Target");
        auto& shower = root.AddComponent<TargetImageShower>();
        GameObject& picture = Hidden(root, "Picture");
        shower.targetImage = &picture;
        const auto state = [&](MiniLevelState s) { MiniLevelEvents::s_OnStateChanged_event.Raise(s, c.type); };
        state(MiniLevelState::WaitingForInput);
        EXPECT_FALSE(picture.activeSelf());
        state(MiniLevelState::Playing);
        EXPECT_TRUE(picture.activeSelf());
        c.done->Raise();
        EXPECT_FALSE(picture.activeSelf());
        // The same states as for the first box, sent to the same object: only its memory of the
        // finished box can keep the picture hidden.
        state(MiniLevelState::WaitingForInput);
        state(MiniLevelState::Playing);
        EXPECT_FALSE(picture.activeSelf()) << "not for later boxes";
        // Removed at once, so this case's shower is gone before the next case raises the same
        // static events.
        engine.DestroyImmediate(root);
    }
}

TEST_F(GuidanceTest, OnADayResumedAtALaterBoxTheTargetPictureIsThatBoxs) {
    GameObject& root = engine.CreateObject("Target");
    auto& shower = root.AddComponent<TargetImageShower>();
    std::vector<GameObject*> pictures;
    for (int i = 1; i <= 4; ++i) {
        pictures.push_back(&Hidden(root, "Picture" + std::to_string(i)));
        shower.targetImages.emplace_back(pictures.back());
    }
    // Box numbers start at 1 and the list at 0, so box 3 must show index 2, named Picture3. No
    // earlier box is announced, as on a day resumed part way.
    LevelManagerEvents::s_CurrentMiniLvlNum_event.Raise(3);
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::WaitingForInput, MiniLevelType::RegularLevel);
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::Playing, MiniLevelType::RegularLevel);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pictures[i]->activeSelf(), i == 2) << "picture " << i + 1;
    LunchBoxEvents::s_OnLunchBoxCompleted_event.Raise();
    EXPECT_FALSE(pictures[2]->activeSelf());
}

TEST_F(GuidanceTest, TheHandFollowsTheFingerAlongAndSpaceTogglesItWithDeveloperKeys) {
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& guide = canvas.CreateChild("HandGuide");
    auto& mover = guide.AddComponent<HandMovement>();
    GameObject& hand = guide.CreateChild("Hand");
    auto& rect = hand.AddComponent<RectTransform>();
    mover.HandRect = &rect;
    mover.hand = &hand;
    world.Frames(1);
    // Read after the first frame and before any touch, as the height the hand must keep.
    const glm::vec2 start = rect.screenPosition();
    // The press and the move fall two frames apart, so the finger is held for a frame before it
    // moves. Four frames play both and one more for the hand to follow.
    script->Press(engine.frameCount() + 1, {123.0f, 456.0f});
    script->Move(engine.frameCount() + 3, {321.0f, 654.0f});
    world.Frames(4);
    EXPECT_NEAR(rect.screenPosition().x, 321.0f, 0.5f);
    EXPECT_NEAR(rect.screenPosition().y, start.y, 0.5f) << "the hand keeps its own height";
    // Lifts the finger so that the key presses below are tested without a touch.
    script->Release(engine.frameCount() + 1);
    world.Frames(2);

    // The player's round comes first and must leave the hand shown after both presses. With
    // developer keys the first press hides it and the second shows it again, which is what `!dev
    // || press == 1` spells out.
    for (bool dev : {false, true}) {
        Application::SetDevKeys(dev);
        for (int press = 0; press < 2; ++press) {
            script->Key(engine.frameCount() + 1, "space");
            world.Frames(2);
            EXPECT_EQ(hand.activeSelf(), !dev || press == 1) << (dev ? "developer keys, press " : "player, press ") << press;
        }
    }
}

}  // namespace
