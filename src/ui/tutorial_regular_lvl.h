#pragma once
// The first time the player selects a taco, a pink juice, a yoghurt or a blackberry set, that
// food's animated hint shows; dropping any food hides it. Each hint shows once per scene.
#include "flow/events/placing_events.h"
#include "platform/component.h"

class Animator;
class FoodItem;

class TutorialRegularLvl : public Component {
    TIFFIN_COMPONENT(TutorialRegularLvl)

    Ref<GameObject> FoodItemSet1;  // taco
    Ref<GameObject> FoodItemSet2;  // pink juice
    Ref<GameObject> FoodItemSet3;  // yoghurt
    Ref<GameObject> FoodItemSet4;  // blackberries
    bool FIS1ApplyOnce = false;
    bool FIS2ApplyOnce = false;
    bool FIS3ApplyOnce = false;
    bool FIS4ApplyOnce = false;
    Ref<Animator> animator;  // on the same object, found on the first frame

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void CheckFoodItemSet(FoodItem* foodItem);
    void DisableTutorail(FoodItem* spawned);
    void HideAll();
};
