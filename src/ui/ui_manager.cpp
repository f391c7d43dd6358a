#include "ui/ui_manager.h"

#include "platform/fields.h"
#include "platform/operations.h"

namespace {
// The loading screen is left out so that it can stay up while the rest are cleared. A new screen
// type needs an entry here and a case in ScreenOf to be hidden on state changes.
constexpr UIScreenType kAllButLoading[] = {UIScreenType::StartScreen, UIScreenType::ActiveScreen, UIScreenType::WinScreen,
                                           UIScreenType::FailScreen, UIScreenType::CoinScreen};
}  // namespace

void UIManager::VisitFields(FieldVisitor& v) {
    v.Field("m_Start_Screen", m_Start_Screen);
    v.Field("m_Active_Screen", m_Active_Screen);
    v.Field("m_Win_Screen", m_Win_Screen);
    v.Field("m_Fail_Screen", m_Fail_Screen);
    v.Field("m_Coin_Screen", m_Coin_Screen);
    v.Field("m_Loading_Screen", m_Loading_Screen);
}

// No game logic calls it: it is there for bindings, to show a screen the game state never shows.
void UIManager::VisitOperations(OperationVisitor& v) { v.Operation("ShowDisplayUIScreen", this, &UIManager::ShowDisplayUIScreen); }

void UIManager::OnActivate() {
    Listen<&UIManager::CheckGameStateAndEnableUI>(GameManagerEvents::s_OnStateChanged_event);
    Listen<&UIManager::DisableAllDisplay>(WinScreenUIEvents::s_NextButtonClicked_event);
    Listen<&UIManager::DisableAllDisplay>(FailScreenUIEvents::s_ContinueButtonClick_Event);
}

GameObject* UIManager::ScreenOf(UIScreenType screenType) const {
    switch (screenType) {
        case UIScreenType::StartScreen: return m_Start_Screen.Get();
        case UIScreenType::ActiveScreen: return m_Active_Screen.Get();
        case UIScreenType::WinScreen: return m_Win_Screen.Get();
        case UIScreenType::FailScreen: return m_Fail_Screen.Get();
        case UIScreenType::CoinScreen: return m_Coin_Screen.Get();
        case UIScreenType::LoadingScreen: return m_Loading_Screen.Get();
    }
    return nullptr;
}

void UIManager::ShowDisplayUIScreen(UIScreenType screenType, float delay, bool status) {
    StartRoutine(DelayUIDisplay(screenType, delay, status, -1));
}

void UIManager::ShowForThisState(UIScreenType screenType) { StartRoutine(DelayUIDisplay(screenType, 0.0f, true, m_stateChanges)); }

void UIManager::CheckGameStateAndEnableUI(GameState state) {
    // The screens a state asked for are shown a frame later; a state that comes in between (a day
    // resumed at its showcase or its win screen) takes them back, or the header of the day being
    // played would be drawn over the day's end.
    ++m_stateChanges;
    switch (state) {
        case GameState::Loading:
            HideAllButLoading();
            ShowForThisState(UIScreenType::LoadingScreen);
            break;
        case GameState::DayCompleted:
            HideAll();
            ShowForThisState(UIScreenType::WinScreen);
            ShowForThisState(UIScreenType::CoinScreen);
            break;
        case GameState::NewDayLoaded:
            HideAll();
            // The day is played from here on: the player always sees the day and the score.
            ShowForThisState(UIScreenType::ActiveScreen);
            break;
        case GameState::ShowCaseLunchBoxes:
            // The classroom is seen whole, with no bar of the day over it.
            SetShown(UIScreenType::ActiveScreen, false);
            break;
        case GameState::None: break;
    }
}

void UIManager::DisableAllDisplay() { StartRoutine(DelayDisableAll()); }

Routine UIManager::DelayUIDisplay(UIScreenType screenType, float delay, bool status, int forState) {
    co_await Wait(delay);
    if (forState >= 0 && forState != m_stateChanges) co_return;
    SetShown(screenType, status);
}

Routine UIManager::DelayDisableAll() {
    // Leaves the pressed screen up for a second. If Loading arrives half a second after the press,
    // its screen is already up when this wait ends, which is why the loading screen is spared
    // below.
    co_await Wait(1.0);
    HideAllButLoading();
}

void UIManager::HideAllButLoading() {
    for (UIScreenType t : kAllButLoading) SetShown(t, false);
}

void UIManager::HideAll() {
    HideAllButLoading();
    SetShown(UIScreenType::LoadingScreen, false);
}

void UIManager::SetShown(UIScreenType screenType, bool status) {
    // A screen that is not assigned is skipped, so a scene may leave some out.
    if (GameObject* screen = ScreenOf(screenType)) screen->SetActive(status);
}
