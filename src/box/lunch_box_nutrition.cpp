/*
 * Keeps a running total from the box's added and removed events while the component is active.
 */
#include "box/lunch_box_nutrition.h"

#include "box/food_item.h"
#include "flow/events/box_events.h"

void LunchBoxNutrition::OnActivate() {
    LunchBoxEvents::s_FoodItemAdded_event.Subscribe<&LunchBoxNutrition::OnFoodItemAdded>(this);
    LunchBoxEvents::s_FoodItemRemoved_event.Subscribe<&LunchBoxNutrition::OnFoodItemRemoved>(this);
}

void LunchBoxNutrition::OnDeactivate() {
    LunchBoxEvents::s_FoodItemAdded_event.Unsubscribe<&LunchBoxNutrition::OnFoodItemAdded>(this);
    LunchBoxEvents::s_FoodItemRemoved_event.Unsubscribe<&LunchBoxNutrition::OnFoodItemRemoved>(this);
}

void LunchBoxNutrition::OnFoodItemAdded(FoodItem* item) {
    if (item) calories += item->Data().Calories;
}

// The box raises this before destroying the item, so its data is still readable; adding 250 and
// undoing it returns to the earlier total.
void LunchBoxNutrition::OnFoodItemRemoved(FoodItem* item) {
    if (item) calories -= item->Data().Calories;
}
