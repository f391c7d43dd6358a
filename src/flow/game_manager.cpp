/*
 * Moves the game between states through delayed routines and starts the publisher services. The
 * first frame asks for Loading, and each completed load asks for NewDayLoaded 0.1 s later.
 */
#include "flow/game_manager.h"

#include "publisher/pelra_kit.h"

void GameManager::OnCreate() {
    GenericSingleton::OnCreate();
    // Whether or not this copy stays, the services are set up; the second setup does nothing.
    PelraCore::Setup();
    PelraBanners::Show();
}

void GameManager::OnActivate() { Listen<&GameManager::OnLevelLoadCompleted>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event); }

void GameManager::OnFirstFrame() { ChangeGameState(GameState::Loading, 0.0f); }

void GameManager::OnLevelLoadCompleted() { ChangeGameState(GameState::NewDayLoaded, 0.1f); }

void GameManager::ChangeGameState(GameState state, float delay) { StartRoutine(WaitAndChange(state, delay)); }

void GameManager::ChangeInterAdState(::InterAdState interAd) {
    if (InterAdState != interAd) InterAdState = interAd;
}

Routine GameManager::WaitAndChange(GameState state, float delay) {
    co_await Wait(delay);
    // Compared after the wait, not at the request: two pending requests for Loading raise the
    // event once.
    if (State == state) co_return;
    m_State = state;
    State = state;
    s_OnStateChanged_event.Raise(state);
}
