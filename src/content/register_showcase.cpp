// The day-end showcase's components that scene files may name.
#include "content/component_registry.h"
#include "showcase/lunch_box_place_offset.h"
#include "showcase/lunch_box_place_point.h"
#include "showcase/lunch_box_placer.h"
#include "showcase/lunch_box_placer_raycast.h"
#include "showcase/show_case_character.h"
#include "showcase/show_case_set.h"

// Placer, ray cast, place point and offset are registered as separate types, as are the character
// and the set. No call here depends on the result of another.
void RegisterShowcaseComponents(ComponentRegistry& r) {
    r.Register<LunchBoxPlacer>();
    r.Register<LunchBoxPlacerRaycast>();
    r.Register<LunchBoxPlacePoint>();
    r.Register<LunchBoxPlaceOffset>();
    r.Register<ShowCaseCharacter>();
    r.Register<ShowCaseSet>();
}
