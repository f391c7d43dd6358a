// An interstitial on screen shields the game: a tap on it, from the first frame it shows, reaches
// neither a widget (Undo, Reload) nor the game beneath, through the same input path the bot and the
// window use.
#include <gtest/gtest.h>

#include <memory>

#include "box/lunch_box.h"
#include "flow/level_manager.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_kit.h"
#include "support/game_fixture.h"

namespace {

class AdCoverTest : public GameFixture {
protected:
    void TearDown() override {
        Input::Reset();
        GameFixture::TearDown();
    }
    // The first box opened, so that its Undo and Reload buttons show.
    void OpenTheFirstBox() {
        Start(AdsMode::Simulated);
        OfflinePublisherKit::SetPacing(0.0, 0.0);  // the interstitial is asked for at once
        Input::SetSource(script);
        Seconds(1.0);
        LunchBox* box = engine().FindObjectOfType<LunchBox>();
        ASSERT_NE(box, nullptr);
        box->ChangeState(LunchBoxState::Open, 0.0f);
        Frames(2);
        box->ChangeState(LunchBoxState::Opened, 0.0f);
        Seconds(0.5);
        ASSERT_EQ(engine().FindObjectOfType<LevelManager>()->CurrentMiniLevel()->State, MiniLevelState::Playing);
    }
    glm::vec2 ButtonCentre(const std::string& name) {
        for (Button* b : engine().FindObjectsOfType<Button>())
            if (b->gameObject().name == name && b->IsInteractable())
                return b->gameObject().GetComponent<RectTransform>()->screenRect().center();
        ADD_FAILURE() << "no button " << name << " shown";
        return {};
    }
    int Raised(const std::string& event, int from) const {
        int n = 0;
        for (int i = from; (i = FindLine("event", event, nullptr, i)) >= 0; ++i) ++n;
        return n;
    }

    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

TEST_F(AdCoverTest, TapsOnAnInterstitialReachNoButtonFromItsFirstFrame) {
    OpenTheFirstBox();
    const glm::vec2 undo = ButtonCentre("Undo"), reload = ButtonCentre("Reload");
    const int before = static_cast<int>(TraceLines().size());

    // The interstitial comes up in this frame; the taps land in the very next ones.
    ASSERT_TRUE(PelraInterstitials::Show("boxFinished", [] {}));
    const int64_t f = engine().frameCount() + 1;  // the next frame's input
    script->Tap(f, undo, 2);
    script->Tap(f + 4, reload, 2);
    script->Tap(f + 8, {10.0f, 10.0f}, 2);
    Frames(12);
    ASSERT_TRUE(OfflinePublisherKit::IsInterstitialShowing());
    EXPECT_EQ(Raised("FoodPlacer.s_UndoButtonClicked_event", before), 0);
    EXPECT_EQ(Raised("FoodPlacer.s_ReloadButtonClicked_event", before), 0);
    EXPECT_EQ(Raised("PlayerInput.s_OnUserTapInp_event", before), 0) << "nor does the game beneath see a tap";

    // Once it has closed, the same tap is the player's again.
    Seconds(3.0);
    ASSERT_FALSE(OfflinePublisherKit::IsInterstitialShowing());
    script->Tap(engine().frameCount() + 1, reload, 2);
    Frames(4);
    EXPECT_EQ(Raised("FoodPlacer.s_ReloadButtonClicked_event", before), 1);
}

}  // namespace
