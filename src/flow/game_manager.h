#pragma once
// Owner of the game-wide state and of the interstitial phase. Starts the publisher services.
#include "flow/events/all_events.h"
#include "flow/generic_singleton.h"

class GameManager : public GenericSingleton<GameManager>, public GameManagerEvents {
    TIFFIN_COMPONENT(GameManager)

    // Changed only by WaitAndChange; m_State is the inspection copy, always written with it.
    GameState State = GameState::None;
    GameState m_State = GameState::None;
    ::InterAdState InterAdState = ::InterAdState::none;

    // Starts a WaitAndChange routine and returns at once. Several may be pending; each applies
    // its own state when its own delay has elapsed.
    void ChangeGameState(GameState state, float delay);
    void ChangeInterAdState(::InterAdState interAd);

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void OnLevelLoadCompleted();
    Routine WaitAndChange(GameState state, float delay);
};
