// The Collection on the real assets and save file: every reward of the ten days, claimed ones in
// colour with their names and the rest as silhouettes with their day; a claimed box picked there
// is what the day's regular boxes wear.
#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "box/lunch_box.h"
#include "flow/reward_collection.h"
#include "platform/animator.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sqlite/sqlite_store.h"
#include "presentation/box_worn_colours.h"
#include "showcase/show_case_character.h"
#include "support/game_fixture.h"
#include "ui/collection_screen_ui.h"

namespace {

class CollectionTest : public GameFixture {
protected:
    // A save that has claimed the day-2 box and the taco, and wears the box.
    void SaveClaims(bool wearTheBox) {
        // The claims go straight into the save file through a store of its own, which closes when
        // this function returns. Call it before Start(), so that the game reads them as it loads.
        SqliteStore store(data.path());
        reward_collection::Claim(store, "Taco");
        reward_collection::Claim(store, "Sunny box");
        // With false nothing is taken off: a box worn by an earlier call on the same directory
        // stays worn.
        if (wearTheBox)
            reward_collection::WearBox(store, "Sunny box", {glm::vec3(1, 0.8f, 0.2f), glm::vec3(1, 0.6f, 0.2f), glm::vec3(1, 1, 0.9f)});
        store.FlushAndWait();
    }
    CollectionScreenUI& Screen() {
        CollectionScreenUI* ui = nullptr;
        // The canvas is looked for in the loaded scenes first and then in the persistent scene, so
        // the tests need not know which of the two holds it.
        for (Scene* s : engine().scenes().loadedScenes())
            if (GameObject* o = s->Find("PersistantObject/Screens/UICanvas/Collection")) ui = o->GetComponent<CollectionScreenUI>();
        if (!ui)
            ui = engine()
                     .scenes()
                     .persistentScene()
                     .Find("PersistantObject/Screens/UICanvas/Collection")
                     ->GetComponent<CollectionScreenUI>();
        return *ui;
    }
    // The reference points into the screen's own entries, so it holds as long as that list is not
    // rebuilt. An unknown name throws, which fails the test with the name in the message.
    const CollectionEntry& Entry(const std::string& name) {
        for (const CollectionEntry& e : Screen().entries)
            if (e.Name == name) return e;
        throw std::runtime_error("no entry " + name);
    }
    // Steps the game until a box waits closed for its tap, looking before each step so that a box
    // already there costs no frame. After 600 frames it gives up with null, which callers must
    // check.
    LunchBox* FirstBox() {
        for (int i = 0; i < 600; ++i) {
            if (LunchBox* box = engine().FindObjectOfType<LunchBox>(); box && box->State == LunchBoxState::StartClosed) return box;
            Frames(1);
        }
        return nullptr;
    }
};

TEST_F(CollectionTest, ClaimedRewardsShowInColourWithTheirNamesTheRestAsSilhouettesWithTheirDay) {
    SaveClaims(false);
    Start();
    // Waiting for the box brings the game up to play before the screen is looked at.
    ASSERT_NE(FirstBox(), nullptr);
    CollectionScreenUI& ui = Screen();
    EXPECT_EQ(ui.entries.size(), 15u) << "every reward of the ten days";
    ui.Open();
    // Checked through the hierarchy, because an open screen under a switched-off parent would
    // still not show.
    ASSERT_TRUE(ui.gameObject().activeInHierarchy());
    struct Case {
        const char* name;
        bool claimed;
        int day;
    };
    // The first two are what SaveClaims claimed and the last two are left unclaimed, so both looks
    // of an entry are covered.
    for (const Case& c : {Case{"Taco", true, 1}, Case{"Sunny box", true, 2}, Case{"Chef Momo", false, 3}, Case{"Golden box", false, 10}}) {
        const CollectionEntry& e = Entry(c.name);
        EXPECT_EQ(e.Day, c.day) << c.name;
        // Picture and name go together, and silhouette and day are their opposite. For Chef Momo,
        // claimed is false, so the first two must be off and the last two on.
        EXPECT_EQ(e.Picture->activeSelf(), c.claimed) << c.name;
        EXPECT_EQ(e.NameText->activeSelf(), c.claimed) << c.name;
        EXPECT_EQ(e.Silhouette->activeSelf(), !c.claimed) << c.name;
        EXPECT_EQ(e.DayText->activeSelf(), !c.claimed) << c.name;
    }
    // Only a claimed box can be worn.
    const auto index = [&](const std::string& name) {
        for (size_t i = 0; i < ui.entries.size(); ++i)
            if (ui.entries[i].Name == name) return static_cast<int>(i);
        return -1;
    };
    // The refused pick comes first, while nothing is worn: the key must still be 0 afterwards.
    // After the Sunny box is picked, 0 would no longer be the value to expect.
    ui.WearBox(index("Golden box"));
    EXPECT_EQ(reward_collection::WornBoxKey(engine().store()), 0);
    ui.WearBox(index("Sunny box"));
    EXPECT_EQ(reward_collection::WornBoxKey(engine().store()), reward_collection::RewardKey("Sunny box"));
    EXPECT_TRUE(Entry("Sunny box").WornMark->activeSelf());
    ui.Close();
    // The object's own flag is read here, so a parent being off cannot make this pass.
    EXPECT_FALSE(ui.gameObject().activeSelf());
}

TEST_F(CollectionTest, TheDaysRegularBoxesWearThePickedClaimedBoxsColours) {
    // Both passes share one data directory, so the pass without a worn box must go first: the
    // second leaves the Sunny box worn in the save.
    for (const bool wear : {false, true}) {
        SCOPED_TRACE(wear ? "worn" : "own colours");
        SaveClaims(wear);
        Start();
        LunchBox* box = FirstBox();
        ASSERT_NE(box, nullptr);
        const MeshRenderer& wall = *box->gameObject().Find("WallLeft")->GetComponent<MeshRenderer>();
        const MeshRenderer& lid = *box->gameObject().Find("Lid/LidBody")->GetComponent<MeshRenderer>();
        if (wear) {
            // The colours saved by SaveClaims are matched by position: the first goes to the walls
            // and the second to the lid. The small tolerance allows for rounding on the way
            // through the save.
            EXPECT_NEAR(glm::distance(glm::vec3(wall.EffectiveColor()), glm::vec3(1, 0.8f, 0.2f)), 0.0f, 0.01f);
            EXPECT_NEAR(glm::distance(glm::vec3(lid.EffectiveColor()), glm::vec3(1, 0.6f, 0.2f)), 0.0f, 0.01f);
        } else {
            EXPECT_EQ(wall.EffectiveColor(), wall.color) << "the layout's own";
        }
        Stop();
    }
}

}  // namespace

namespace {

class PupilTest : public GameFixture {};

// Both happy reactions are seen from the classroom's camera: the pupil leaves the ground, and it
// never shows the camera its back.
TEST_F(PupilTest, EachReactionJumpsAndKeepsThePupilFacingTheCamera) {
    Start();
    Seconds(1.0);
    Scene* day = engine().scenes().activeScene();
    ASSERT_NE(day, nullptr);
    GameObject* set = day->Find("ShowCase/Set");
    ASSERT_NE(set, nullptr);
    // Switched on by hand, so the test need not play a day through to reach the pupils. The two
    // frames after it let the set come to life before anything is measured.
    set->SetActive(true);
    Frames(2);
    for (int reaction : {0, 1}) {
        SCOPED_TRACE(reaction);
        // Reaction 0 is played by Pupil1 and reaction 1 by Pupil2, so the second starts from rest
        // and not from the end of the first.
        GameObject* pupil = day->Find("ShowCase/Set/Pupil" + std::to_string(reaction + 1));
        ASSERT_NE(pupil, nullptr);
        GameObject* figure = pupil->Find("Body/Figure");
        ASSERT_NE(figure, nullptr);
        // Measured before the reaction is set, as the height that the jump is compared with.
        const float ground = figure->transform().position().y;
        pupil->GetComponentInChildren<Animator>()->SetInteger(ShowCaseCharacter::kReactionIndex, reaction);
        float highest = ground, leastFacing = 1.0f;
        // The extremes over all 90 frames are kept, because a jump may be over by the last one and
        // a turn may last a few frames.
        for (int f = 0; f < 90; ++f) {
            Frames(1);
            highest = std::max(highest, figure->transform().position().y);
            // The pupil faces -z, toward the class's camera.
            leastFacing = std::min(leastFacing, glm::dot(figure->transform().forward(), glm::vec3(0, 0, 1)));
        }
        EXPECT_GT(highest - ground, 0.2f) << "a jump the player sees";
        // For unit vectors a dot product of 0.5 is an angle of 60 degrees, so the figure may sway
        // by less than that.
        EXPECT_GT(leastFacing, 0.5f) << "never turned away";
    }
}

}  // namespace

namespace {

// The collection keeps rewards by name, so the validator refuses two days giving the same name.
TEST(CollectionAssets, TwoDaysMayNotGiveRewardsOfTheSameName) {
    // The edit is made in a throwaway copy, so the source assets stay as they are.
    TempDir copy;
    const std::filesystem::path assets = copy.path() / "assets";
    std::filesystem::copy(TIFFIN_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    nlohmann::json day;
    std::ifstream(assets / "days" / "day_02.json") >> day;
    // Index 1 is day 2's second reward; it takes a name that day 1 already gives.
    day["rewards"][1]["name"] = "Taco";
    // The stream is a temporary, closed at the end of this statement, so the validator reads the
    // whole file.
    std::ofstream(assets / "days" / "day_02.json") << day.dump(1);
    AssetErrors errors;
    EXPECT_FALSE(ValidateAssets(assets.string(), errors));
    // One error must match in all three parts: it is placed on the later day and its message
    // points to the earlier one. Other errors beside it do not matter.
    bool named = false;
    for (const AssetError& e : errors.list())
        named |= e.file == "days/day_02.json" && e.pointer == "/rewards/1/name" && e.message.find("days/day_01.json") != std::string::npos;
    EXPECT_TRUE(named) << errors.Joined();
}

}  // namespace
