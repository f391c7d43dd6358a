#pragma once
// Kind and progress of one mini-level of a day. The type names double as analytics text,
// so they must stay spelled exactly like this.
#include <cstdint>

enum class MiniLevelType : int32_t {
    none = 0,
    RegularLevel = 1,  // food dropped onto slots or laid freely
    SpecialLevel = 2,  // special items put onto outlines, layer by layer
};

enum class MiniLevelState : int32_t {
    none = 0,  // not started
    WaitingForInput = 1,  // box shown closed, waiting for the player to open it
    Playing = 2,  // box open and being filled
    ShowPopups = 3,  // box finished; unlock popups may show
    Completed = 4,
};

constexpr const char* ToString(MiniLevelType t) {
    switch (t) {
        case MiniLevelType::none: return "none";
        case MiniLevelType::RegularLevel: return "RegularLevel";
        case MiniLevelType::SpecialLevel: return "SpecialLevel";
    }
    return "Unknown";
}

constexpr const char* ToString(MiniLevelState s) {
    switch (s) {
        case MiniLevelState::none: return "none";
        case MiniLevelState::WaitingForInput: return "WaitingForInput";
        case MiniLevelState::Playing: return "Playing";
        case MiniLevelState::ShowPopups: return "ShowPopups";
        case MiniLevelState::Completed: return "Completed";
    }
    return "Unknown";
}
