#pragma once
// Marks a scene object as part of a food item's collision shape; no behaviour of its own.
#include "platform/component.h"

class FoodItemCollision : public Component {
    TIFFIN_COMPONENT(FoodItemCollision)
};
