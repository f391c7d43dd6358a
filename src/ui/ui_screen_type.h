#pragma once
// The six overlay screens that UIManager switches.
#include <cstdint>

#include "platform/enum_names.h"

enum class UIScreenType : int32_t {
    StartScreen = 0,
    ActiveScreen = 1,
    WinScreen = 2,
    FailScreen = 3,
    CoinScreen = 4,
    LoadingScreen = 5,
};
TIFFIN_ENUM_NAMES(UIScreenType, StartScreen, ActiveScreen, WinScreen, FailScreen, CoinScreen, LoadingScreen)
