#include "box/food_item_set.h"
#include "content/component_registry.h"
#include "placing/food_placer_raycast.h"
#include "placing/joystick_shower.h"
#include "placing/level_food_setting.h"
#include "placing/player_input.h"
#include "placing/three_d_scroll_bar.h"

// Input, the food shelf, the food offer and the food placer's ray casts.
void RegisterPlacingShelfComponents(ComponentRegistry& r) {
    r.Register<PlayerInput>();
    r.Register<JoystickShower>();
    r.Register<Player>();
    r.Register<FoodItemSet>();
    r.Register<ThreeDScrollBar>();
    r.Register<ThreeDScrollElement>();
    r.Register<LevelFoodSetting>();
    r.Register<FoodPlacerRaycast>();
    r.Register<FoodArrangerRaycast>();
}
