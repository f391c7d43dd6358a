#pragma once
// An empty singleton: its object, with everything below it, exists once and survives scene loads.
#include "flow/generic_singleton.h"

class PersistantObject : public GenericSingleton<PersistantObject> {
    TIFFIN_COMPONENT(PersistantObject)
};
