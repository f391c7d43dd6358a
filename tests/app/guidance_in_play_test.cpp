// The hints and the day's bar through the real game: day 2 played by the bot from a saved start,
// with a taco in its first box and a special level as its fourth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay_bot.h"
#include "flow/level_manager.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui/text_label.h"
#include "support/game_fixture.h"

namespace {

class GuidanceInPlayTest : public GameFixture {
protected:
    // The input source is shared by the whole process, so the bot is taken out before the game
    // goes down and cannot play on in the next test.
    void TearDown() override {
        Input::Reset();
        GameFixture::TearDown();
    }
    // The save of a player who has finished day 1.
    void SaveDayOneDone() {
        SqliteStore store(data.path());
        for (const auto& [key, value] :
             {std::pair{"GlobalLevelNumber", 5}, {"DayNumber", 2}, {"SceneIndex", 2}, {"Coins", 20}, {"MiniLevelNumber", 1}})
            store.SetInt(key, value);
        store.Flush();
    }
};

TEST_F(GuidanceInPlayTest, EachHintShowsOnceInTheBoxItIsForAndTheBarFollowsTheDay) {
    SaveDayOneDone();
    Start();
    // The test keeps its own hold on the bot, to ask later whether it gave up.
    auto bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
    Input::SetSource(bot);

    // For each object watched: the mini-levels during which it showed.
    struct Watched {
        const char* path;
        std::vector<int> shownIn;
        // The state in the last frame looked at. A box number is noted when this turns from false
        // to true, so a hint shown twice in box 1 would give {1, 1} and fail against {1}.
        bool wasShown = false;
    };
    std::vector<Watched> watched = {
        {"Guidance/FoodHints/TacoHint"}, {"Guidance/SpecialHint/PickHint"}, {"Guidance/Target/Picture1"}, {"DayProgress/Bar"}};
    std::vector<std::string> dayText;
    int reached = 0;
    // At most 12000 frames. The loop normally ends when the count reaches 5, which means the
    // fourth box is done.
    for (int f = 0; f < 60 * 200 && reached <= 4; ++f) {
        Frames(1);
        const LevelManager* lm = engine().FindObjectOfType<LevelManager>();
        const Scene* scene = engine().scenes().activeScene();
        // Frames without a running level, as while a scene loads, are skipped.
        if (!lm || !scene || lm->CurrentMiniLvlNum < 1) continue;
        reached = lm->CurrentMiniLvlNum;
        // Leaves before looking at box 5, so the states kept are those from the end of box 4.
        if (reached > 4 || bot->gaveUp()) break;
        for (Watched& w : watched) {
            // Hidden objects must be found too: null means that the path is wrong, not that the
            // hint is off.
            const GameObject* o = scene->Find(w.path);
            ASSERT_NE(o, nullptr) << w.path;
            const bool shown = o->activeInHierarchy();
            if (shown && !w.wasShown) w.shownIn.push_back(lm->CurrentMiniLvlNum);
            w.wasShown = shown;
        }
        // A text is noted when it differs from the last one, so a single entry at the end proves
        // that the caption did not change during the day.
        if (const GameObject* caption = scene->Find("DayProgress/Caption/DayText"))
            if (const auto* label = caption->GetComponent<TextLabel>(); label && (dayText.empty() || dayText.back() != label->text()))
                dayText.push_back(label->text());
    }
    ASSERT_FALSE(bot->gaveUp()) << bot->gaveUpReason();
    ASSERT_GT(reached, 4) << "the day's four boxes were played";
    EXPECT_EQ(watched[0].shownIn, std::vector<int>{1}) << "the taco hint, when the taco is first picked";
    EXPECT_FALSE(watched[0].wasShown) << "gone once food dropped";
    EXPECT_EQ(watched[1].shownIn, std::vector<int>{4}) << "the special hint, in the special box";
    EXPECT_FALSE(watched[1].wasShown) << "gone at the first pick";
    EXPECT_EQ(watched[2].shownIn, std::vector<int>{1}) << "the target picture, for the first box only";
    EXPECT_EQ(watched[3].shownIn, (std::vector<int>{1, 2, 3, 4})) << "the day's bar before each box";
    EXPECT_EQ(dayText, std::vector<std::string>{"DAY-2"});
}

}  // namespace
