#pragma once
// Events of the day-end showcase.
#include "platform/event.h"

struct LunchBoxPlacerRaycastEvents {
    static inline Event<> s_Selected_event{"LunchBoxPlacerRaycast.s_Selected_event"};
};
