#pragma once
// The box the player fills in one mini-level: its lifecycle (closed, opening, open for play,
// closing, finished), the lid animation and effects, and the ordered list of the food that
// entered it, which undo and reload take back.
//
//   StartClosed --tap on the lid--> Open --end of the open clip--> Opened
//   --food sets used up--> Close --1 s--> FinishClosed (s_OnLunchBoxCompleted_event)
// The day flow waits on State; every state change goes through a routine, so it never lands inside
// the call that asks for it.
#include <cstdint>
#include <vector>

#include "flow/events/box_events.h"
#include "flow/events/lunch_box_state.h"
#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class Animator;
class FeedbackPlayer;
class FieldVisitor;
class FoodItem;
class OperationVisitor;

// The box's progress in the day-end showcase.
enum class LunchBoxShowCaseState : int32_t {
    NoPlacePoint = 0,  // being played
    AddedPlacePoint = 1,
    Placing = 2,
    Placed = 3,  // arrived at its place point
    Showcased = 4,
};
TIFFIN_ENUM_NAMES(LunchBoxShowCaseState, NoPlacePoint, AddedPlacePoint, Placing, Placed, Showcased)

class LunchBox : public Component, public LunchBoxEvents {
    TIFFIN_COMPONENT(LunchBox)

    // The special-level layer driver the lid callbacks switch on and off, found by this type name
    // among the box and its active descendants; a regular box has none.
    static constexpr const char* kLayerDriverType = "InsideBoxPlacementColliders";
    // Operation the box calls on its place point 0.75 s after opening there; the place point hands
    // it to the character standing at it.
    static constexpr const char* kOpenReactionOperation = "LunchBoxOpenReaction";

    Ref<GameObject> foodItems_Holder;  // food that enters the box is re-parented here
    std::vector<Ref<FoodItem>> foodItems;  // in order of arrival; undo takes the last
    Ref<Animator> animator;  // the lid, found on the same object on the first frame
    LunchBoxState State = LunchBoxState::none;
    Ref<GameObject> tapToOpen_Gobj;  // shown while StartClosed
    LunchBoxShowCaseState PlaceState = LunchBoxShowCaseState::NoPlacePoint;
    // The showcase place point (a component of the showcase) assigned to this box; empty in play.
    Ref<Component> BoxPlacePoint;
    Ref<FeedbackPlayer> boxOpened_FB;
    Ref<FeedbackPlayer> boxClosed_FB;
    Ref<FeedbackPlayer> boxFinished_FB;
    Ref<FeedbackPlayer> boxShowcased_FB;

    // Starts DelayChangeState and returns at once; several may be pending, each lands on its own.
    void ChangeState(LunchBoxState state, float delay);

    // Lid clip callbacks (bound by name in the lid controller).
    void OnOpenStartAnimEvent();
    void OnOpendAnimEvent();
    void OnCloseAnimEvent();

    void SetLunchBoxPlacePoint(Component* placePoint);
    // A box finished in an earlier run (a day resumed after a restart): it is FinishClosed from
    // the start, without the events of a box closing now, and keeps its lid shut until shown.
    void MarkFinishedBeforeThisRun() { State = LunchBoxState::FinishClosed; }
    // Opening at its showcase desk: the food shows again where it lay when the box closed, held
    // still (no physics moves it any more). Gives how many food items are on show.
    int ShowFoodAtRest();
    void ChangeShowCaseState(LunchBoxShowCaseState state);

    // Event handlers.
    void AddItems(FoodItem* item);
    void RemoveItems();
    void RemoveAllFoodItems();
    void OnEmptyFoodSets();
    void OnAllPlacementsCompleted();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    Routine DelayChangeState(LunchBoxState state, float delay);
    Routine FinsihBox();
    Routine FinishBoxSpecialLvl();
    Routine DelayShowcased();
    Component* FindLayerDriver() const;
};
