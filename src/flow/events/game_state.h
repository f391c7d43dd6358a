#pragma once
// Game-wide state and the interstitial phase, owned by GameManager and read everywhere.
#include <cstdint>

enum class GameState : int32_t {
    None = 0,  // before the first load
    Loading = 1,
    NewDayLoaded = 2,  // the day is played in this state
    ShowCaseLunchBoxes = 3,
    DayCompleted = 4,
};

enum class InterAdState : int32_t {
    none = 0,  // no interstitial in progress
    InterAdStarted = 1,  // requested, completion callback not run yet
    InterAdDone = 2,  // callback ran, or nothing was requested
};

constexpr const char* ToString(GameState s) {
    switch (s) {
        case GameState::None: return "None";
        case GameState::Loading: return "Loading";
        case GameState::NewDayLoaded: return "NewDayLoaded";
        case GameState::ShowCaseLunchBoxes: return "ShowCaseLunchBoxes";
        case GameState::DayCompleted: return "DayCompleted";
    }
    return "Unknown";
}

constexpr const char* ToString(InterAdState s) {
    switch (s) {
        case InterAdState::none: return "none";
        case InterAdState::InterAdStarted: return "InterAdStarted";
        case InterAdState::InterAdDone: return "InterAdDone";
    }
    return "Unknown";
}
