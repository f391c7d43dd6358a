// The autoplay bot ends a run that the game has stopped offering anything to do in, saying what
// it saw, instead of playing on for ever.
#include <gtest/gtest.h>

#include "app/autoplay_bot.h"
#include "box/lunch_box.h"
#include "flow/level_manager.h"
#include "platform/input.h"
#include "support/game_fixture.h"

namespace {

class AutoplayWatchdogTest : public GameFixture {
protected:
    void TearDown() override {
        Input::Reset();
        GameFixture::TearDown();
    }
};

TEST_F(AutoplayWatchdogTest, TheBotGivesUpWhenNoBoxAndNoButtonComesForItsLimit) {
    Start();
    AutoplayBot::Options options;
    options.giveUpIdleAfterSeconds = 10.0;
    auto bot = std::make_shared<AutoplayBot>(options);
    Input::SetSource(bot);
    Seconds(1.0);
    ASSERT_EQ(engine().FindObjectsOfType<LunchBox>().size(), 1u);

    // The day stops: its box goes away and nothing brings another.
    engine().FindObjectOfType<LevelManager>()->gameObject().SetActive(false);
    for (LunchBox* box : engine().FindObjectsOfType<LunchBox>()) box->gameObject().SetActive(false);
    Seconds(9.0);
    EXPECT_FALSE(bot->gaveUp()) << "a short wait is no reason to stop";
    Seconds(2.0);
    ASSERT_TRUE(bot->gaveUp());
    EXPECT_NE(
        bot->gaveUpReason().find("gave up after 10 s of game time with nothing to do: no lunch box, game state NewDayLoaded, scene Day01"),
        std::string::npos)
        << bot->gaveUpReason();
}

}  // namespace
