/*
 * Keeps a running calorie total from the box's events, adding an item's calories on arrival and
 * subtracting them on undo.
 */
#include "box/lunch_box_nutrition.h"

#include "box/food_item.h"
#include "flow/events/box_events.h"

void LunchBoxNutrition::OnActivate() {
    Listen<&LunchBoxNutrition::OnFoodItemAdded>(LunchBoxEvents::s_FoodItemAdded_event);
    Listen<&LunchBoxNutrition::OnFoodItemRemoved>(LunchBoxEvents::s_FoodItemRemoved_event);
}

void LunchBoxNutrition::OnFoodItemAdded(FoodItem* item) {
    if (item) calories += item->Data().Calories;
}

// The box raises this before destroying the item, so its record can still be read.
void LunchBoxNutrition::OnFoodItemRemoved(FoodItem* item) {
    if (item) calories -= item->Data().Calories;
}
