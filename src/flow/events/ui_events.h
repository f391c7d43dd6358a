#pragma once
// Events of the overlay screens.
#include "platform/event.h"

struct WinScreenUIEvents {
    static inline Event<> s_NextButtonClicked_event{"WinScreenUI.s_NextButtonClicked_event"};
    static inline Event<> s_WinScreenEnabled_event{"WinScreenUI.s_WinScreenEnabled_event"};
};

struct FailScreenUIEvents {
    static inline Event<> s_ContinueButtonClick_Event{"FailScreenUI.s_ContinueButtonClick_Event"};
};

struct ChooseButtonEvents {
    // Every active choose button listens, the clicked one included.
    static inline Event<> s_OnChooseButtonClick_event{"ChooseButton.s_OnChooseButtonClick_event"};
};
