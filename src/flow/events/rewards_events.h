#pragma once
// Events of the unlock popups and the reward progress bar.
#include "platform/event.h"

struct UnlockablePoperEvents {
    static inline Event<> s_PopupsOpned_event{"UnlockablePoper.s_PopupsOpned_event"};
    static inline Event<> s_AllPopupsClosed_event{"UnlockablePoper.s_AllPopupsClosed_event"};
    static inline Event<> s_LunchboxUnlocked_event{"UnlockablePoper.s_LunchboxUnlocked_event"};
    static inline Event<> s_FoodItemUnlocked_event{"UnlockablePoper.s_FoodItemUnlocked_event"};
    static inline Event<> s_SpecialCharacterUnlocked_event{"UnlockablePoper.s_SpecialCharacterUnlocked_event"};
};

struct UnlockableItemPopEvents {
    static inline Event<> s_Unlocked_event{"UnlockableItemPop.s_Unlocked_event"};
};

// Listeners add themselves to these two directly rather than through the bar.
struct UnlockableProgressBarEvents {
    static inline Event<> s_BarFilled_event{"UnlockableProgressBar.s_BarFilled_event"};
    static inline Event<> s_BarFilledCompletely_event{"UnlockableProgressBar.s_BarFilledCompletely_event"};
};
