#pragma once
// Kind and progress of one mini-level of a day. The type names double as analytics text,
// so they must stay spelled exactly like this.
#include <cstdint>

#include "platform/enum_names.h"

enum class MiniLevelType : int32_t {
    none = 0,
    RegularLevel = 1,  // food dropped onto slots or laid freely
    SpecialLevel = 2,  // special items put onto outlines, layer by layer
};
TIFFIN_ENUM_NAMES(MiniLevelType, none, RegularLevel, SpecialLevel)

enum class MiniLevelState : int32_t {
    none = 0,  // not started
    WaitingForInput = 1,  // box shown closed, waiting for the player to open it
    Playing = 2,  // box open and being filled
    ShowPopups = 3,  // box finished; unlock popups may show
    Completed = 4,
};
TIFFIN_ENUM_NAMES(MiniLevelState, none, WaitingForInput, Playing, ShowPopups, Completed)
