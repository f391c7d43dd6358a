#pragma once
// Events of food selection and placing: input, the food shelf, the food offer, the ray casts,
// the food placer and the projections that ask it to lay food.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/event.h"

class FoodItem;
class FoodItemSet;
class Placement;
class PlacementPoint;

struct PlayerInputEvents {
    using FingerGesture = Event<>;
    using JoystickInput = Event<float, float>;  // horizontal, vertical
    using MouseInput = Event<float>;  // horizontal drag

    static inline FingerGesture s_OnUserTapInp_event{"PlayerInput.s_OnUserTapInp_event"};
    static inline FingerGesture s_OnUserTapandHoldingInp_event{"PlayerInput.s_OnUserTapandHoldingInp_event"};
    // Raised from the physics step, so slot requests line up with the simulation.
    static inline FingerGesture s_OnUserTapandHoldingInp_FixedUpdate_event{"PlayerInput.s_OnUserTapandHoldingInp_FixedUpdate_event"};
    static inline FingerGesture s_OnUserTapandHoldingInp_LateUpdate_event{"PlayerInput.s_OnUserTapandHoldingInp_LateUpdate_event"};
    static inline FingerGesture s_OnUserReleasedInp_event{"PlayerInput.s_OnUserReleasedInp_event"};
    static inline JoystickInput s_JoystickInp_event{"PlayerInput.s_JoystickInp_event"};
    static inline MouseInput s_OnMouseXDrag_event{"PlayerInput.s_OnMouseXDrag_event"};
};

struct FoodItemSetEvents {
    // Every set listens and unselects itself before the new one marks itself selected.
    static inline Event<> s_FoodItemSet_Selected_event{"FoodItemSet.s_FoodItemSet_Selected_event"};
    static inline Event<> s_FoodItemSet_UnSelected_event{"FoodItemSet.s_FoodItemSet_UnSelected_event"};
    static inline Event<> s_FoodItemSet_Empty_event{"FoodItemSet.s_FoodItemSet_Empty_event"};
    static inline Event<FoodItemSet*> s_FoodItemSet_NumOfFoods_Empty_event{"FoodItemSet.s_FoodItemSet_NumOfFoods_Empty_event"};
};

struct LevelFoodSettingEvents {
    static inline Event<> s_FoodSetsEmpty_event{"LevelFoodSetting.s_FoodSetsEmpty_event"};
};

struct FoodPlacerEvents {
    // The selected set's first model.
    static inline Event<FoodItem*> s_SelectedFoodItem_event{"FoodPlacer.s_SelectedFoodItem_event"};
    static inline Event<> s_UndoButtonClicked_event{"FoodPlacer.s_UndoButtonClicked_event"};
    static inline Event<> s_ReloadButtonClicked_event{"FoodPlacer.s_ReloadButtonClicked_event"};
    static inline Event<FoodItem*> s_FoodItemSpawned_event{"FoodPlacer.s_FoodItemSpawned_event"};
    // World position of the placement slot just used.
    static inline Event<glm::vec3> s_FoodSpwanedPoint_event{"FoodPlacer.s_FoodSpwanedPoint_event"};
};

struct FoodPlacerRaycastEvents {
    using LunchBoxInsideGroundHit = Event<glm::vec3>;  // snap position on the box floor
    using FoodItemSetSelected = Event<FoodItemSet*>;

    static inline LunchBoxInsideGroundHit s_OnLunchBoxInsideGround_Hit_event{"FoodPlacerRaycast.s_OnLunchBoxInsideGround_Hit_event"};
    static inline FoodItemSetSelected s_OnFoodItemSet_Selected_event{"FoodPlacerRaycast.s_OnFoodItemSet_Selected_event"};
    static inline FoodItemSetSelected s_OnFoodItemSet_UnSelected_event{"FoodPlacerRaycast.s_OnFoodItemSet_UnSelected_event"};
    static inline Event<glm::vec3> s_OnPlacementPoint_Pos_event{"FoodPlacerRaycast.s_OnPlacementPoint_Pos_event"};
    static inline Event<PlacementPoint*> s_OnPlacementPoint_hit_event{"FoodPlacerRaycast.s_OnPlacementPoint_hit_event"};
    static inline Event<FoodItem*> s_FoodItem_Hit_event{"FoodPlacerRaycast.s_FoodItem_Hit_event"};
    static inline Event<> s_ScrollStarted_event{"FoodPlacerRaycast.s_ScrollStarted_event"};
};

struct PlacementProjectionEvents {
    using PlaceFoodItem = Event<glm::vec3, glm::quat>;  // world position, world rotation

    static inline PlaceFoodItem s_OnPlaceFoodItem_event{"PlacementProjection.s_OnPlaceFoodItem_event"};
};

struct PlacementProjectorEvents {
    using PlaceFoodItem = Event<Placement*, glm::quat>;  // slot to fill, rotation

    static inline PlaceFoodItem s_OnPlaceFoodItem_event{"PlacementProjector.s_OnPlaceFoodItem_event"};
};
