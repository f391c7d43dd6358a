#pragma once
// One row of a marker table: the marker object shown while food of a type is in hand. The slot
// projectors and the free-placement projections share it; whichever manager has a row for a type
// is the one that places that food.
#include "box/food_item_data.h"
#include "platform/ref.h"

class FieldVisitor;
class GameObject;

struct PlacementProjectionsData {
    ::FoodItemType FoodItemType = ::FoodItemType::none;
    Ref<GameObject> PP_Gobj;

    void VisitFields(FieldVisitor& v);
};
