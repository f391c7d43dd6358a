/*
 * Fills in the day's coins when the screen comes up, then leaves the day in two steps after a
 * press on next. The press sets out the coin images, locks the button and plays the feedback at
 * once; a routine later announces the press to other components and asks GameManager for the
 * Loading state.
 */
#include "ui/win_screen_ui.h"

#include <string>

#include "flow/counters.h"
#include "flow/game_manager.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "ui/screen_widgets.h"

void WinScreenUI::VisitFields(FieldVisitor& v) {
    v.Field("m_FinalCoins_Text", m_FinalCoins_Text);
    v.Field("m_Next_Button", m_Next_Button);
    v.Field("collectingCoins_Images", collectingCoins_Images);
    v.Field("collectiongCoinRePos_Image", collectiongCoinRePos_Image);
    v.Field("coinsUpdated_FB", coinsUpdated_FB);
}

void WinScreenUI::VisitOperations(OperationVisitor& v) {
    v.Operation("NextButtonClicked", [this] { NextButtonClicked(); });
}

void WinScreenUI::OnActivate() {
    screen_widgets::SetInteractable(m_Next_Button, true);
    // Raised before the coins are read, so a count that a listener changes during the raise is the
    // one shown.
    s_WinScreenEnabled_event.Raise();
    screen_widgets::SetText(m_FinalCoins_Text, "+" + std::to_string(CoinManager::Instance()->CurrentCoins));
}

void WinScreenUI::OnDeactivate() { ResetCoinImages(); }

void WinScreenUI::NextButtonClicked() {
    for (const Ref<Image>& coin : collectingCoins_Images) {
        // Moved before being shown, so a coin does not appear for a moment where it was last left.
        screen_widgets::MoveTo(coin, collectiongCoinRePos_Image);
        SetShown(coin, true);
    }
    // Locked until the screen is shown again, so a second press cannot save the day twice.
    screen_widgets::SetInteractable(m_Next_Button, false);
    StartRoutine(DelayOnNextClicked());
    if (coinsUpdated_FB) coinsUpdated_FB->PlayFeedbacks();
}

Routine WinScreenUI::DelayOnNextClicked() {
    co_await Wait(2.0);
    // Listeners hear of the press before the change to Loading is requested, while the finished
    // day is still the current one.
    s_NextButtonClicked_event.Raise();
    GameManager::Instance()->ChangeGameState(GameState::Loading, 1.0f);
}

void WinScreenUI::ResetCoinImages() {
    for (const Ref<Image>& coin : collectingCoins_Images) screen_widgets::MoveTo(coin, collectiongCoinRePos_Image);
}
