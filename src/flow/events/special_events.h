#pragma once
// Events of special levels. A special item's own state event is per item, not static, and lives
// with the item.
#include "platform/event.h"

struct SpecialItemPlacerEvents {
    static inline Event<> s_SpecialItemPicked_event{"SpecialItemPlacer.s_SpecialItemPicked_event"};
};
