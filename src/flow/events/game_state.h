#pragma once
// Game-wide state and the interstitial phase, owned by GameManager and read everywhere.
#include <cstdint>

#include "platform/enum_names.h"

enum class GameState : int32_t {
    None = 0,  // before the first load
    Loading = 1,
    NewDayLoaded = 2,  // the day is played in this state
    ShowCaseLunchBoxes = 3,
    DayCompleted = 4,
};
TIFFIN_ENUM_NAMES(GameState, None, Loading, NewDayLoaded, ShowCaseLunchBoxes, DayCompleted)

enum class InterAdState : int32_t {
    none = 0,  // no interstitial in progress
    InterAdStarted = 1,  // requested, completion callback not run yet
    InterAdDone = 2,  // callback ran, or nothing was requested
};
TIFFIN_ENUM_NAMES(InterAdState, none, InterAdStarted, InterAdDone)
