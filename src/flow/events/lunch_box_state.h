#pragma once
// Lifecycle of one lunch box, from shown closed to finished.
#include <cstdint>

#include "platform/enum_names.h"

enum class LunchBoxState : int32_t {
    none = 0,
    StartClosed = 1,  // closed, waiting for the player's tap
    Open = 2,  // lid opening
    Opened = 3,  // open and ready for play
    Close = 4,  // lid closing
    FinishClosed = 5,
};
TIFFIN_ENUM_NAMES(LunchBoxState, none, StartClosed, Open, Opened, Close, FinishClosed)
