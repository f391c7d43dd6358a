/*
 * Visits the two fields of one marker-table row by name.
 */
#include "placing/placement_projections_data.h"

#include "platform/fields.h"

void PlacementProjectionsData::VisitFields(FieldVisitor& v) {
    v.Field("FoodItemType", FoodItemType);
    v.Field("PP_Gobj", PP_Gobj);
}
