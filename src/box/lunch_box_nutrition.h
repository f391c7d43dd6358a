#pragma once
// Sums the calories of the food that entered the box. Reload raises no removal, so food taken
// back by reload keeps counting.
#include <cstdint>

#include "platform/component.h"

class FoodItem;

class LunchBoxNutrition : public Component {
    TIFFIN_COMPONENT(LunchBoxNutrition)

    int32_t calories = 0;

    int32_t Calories() const { return calories; }

    void OnFoodItemAdded(FoodItem* item);
    void OnFoodItemRemoved(FoodItem* item);

protected:
    void OnActivate() override;
};
