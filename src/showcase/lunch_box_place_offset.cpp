/*
 * Registers by name the settings LunchBoxPlacer reads while flying a box.
 */
#include "showcase/lunch_box_place_offset.h"

#include "platform/fields.h"

void LunchBoxPlaceOffset::VisitFields(FieldVisitor& v) {
    v.Field("offset", offset);
    v.Field("useInverseRotation", useInverseRotation);
}
