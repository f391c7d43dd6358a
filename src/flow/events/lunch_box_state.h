#pragma once
// Lifecycle of one lunch box, from shown closed to finished.
#include <cstdint>

enum class LunchBoxState : int32_t {
    none = 0,
    StartClosed = 1,  // closed, waiting for the player's tap
    Open = 2,  // lid opening
    Opened = 3,  // open and ready for play
    Close = 4,  // lid closing
    FinishClosed = 5,
};

constexpr const char* ToString(LunchBoxState s) {
    switch (s) {
        case LunchBoxState::none: return "none";
        case LunchBoxState::StartClosed: return "StartClosed";
        case LunchBoxState::Open: return "Open";
        case LunchBoxState::Opened: return "Opened";
        case LunchBoxState::Close: return "Close";
        case LunchBoxState::FinishClosed: return "FinishClosed";
    }
    return "Unknown";
}
