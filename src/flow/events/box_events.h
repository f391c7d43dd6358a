#pragma once
// Events of the lunch box and what lies inside it: items, layers, overflow and perfection.
#include <string>

#include "flow/events/lunch_box_state.h"
#include "platform/event.h"

class FoodItem;
class PerfectionChecker;

struct LunchBoxEvents {
    static inline Event<FoodItem*> s_FoodItemAdded_event{"LunchBox.s_FoodItemAdded_event"};
    // Raised by undo before the item leaves the box, so listeners still see it alive.
    static inline Event<FoodItem*> s_FoodItemRemoved_event{"LunchBox.s_FoodItemRemoved_event"};
    static inline Event<LunchBoxState> s_OnStateChanged_event{"LunchBox.s_OnStateChanged_event"};
    static inline Event<> s_OnLunchBoxCompleted_event{"LunchBox.s_OnLunchBoxCompleted_event"};
};

struct InsideBoxPlacementCollidersEvents {
    static inline Event<> s_EnablePlacementStarted_event{"InsideBoxPlacementColliders.s_EnablePlacementStarted_event"};
    static inline Event<> s_AllPlacementsCompleted_event{"InsideBoxPlacementColliders.s_AllPlacementsCompleted_event"};
};

struct OverFlowColliderEvents {
    static inline Event<> s_Overflowing_event{"OverFlowCollider.s_Overflowing_event"};
};

struct PerfectionCheckerEvents {
    // The praise word to show.
    static inline Event<std::string> s_Perfection_event{"PerfectionChecker.s_Perfection_event"};
    // The region that is now active; every checker listens, including the one raising it.
    static inline Event<PerfectionChecker*> s_PerfectionChecker_event{"PerfectionChecker.s_PerfectionChecker_event"};
};

// A separate event from PerfectionChecker's, with its own listeners (none today).
struct BoxSlotEvents {
    static inline Event<std::string> s_Perfection_event{"BoxSlot.s_Perfection_event"};
};
