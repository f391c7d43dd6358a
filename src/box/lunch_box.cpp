/*
 * Drives a lunch box through its states and keeps the list of food inside it. Requests go through
 * ChangeState to DelayChangeState, the routine that sets State, tells listeners and starts the lid
 * animation and effects. The lid clips call back by operation name to finish opening or to hide
 * the food after closing. Placing, undo and reload events edit foodItems, while two finishing
 * routines, one for used-up food sets and one for completed placements, close the box step by step
 * by waiting on State.
 */
#include "box/lunch_box.h"

#include <algorithm>
#include <string_view>

#include "box/food_item.h"
#include "box/placement.h"
#include "flow/events/placing_events.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/operations.h"
#include "platform/physics.h"

namespace {

// The effects are optional scene references, so an unset one is simply skipped.
void PlayIfSet(const Ref<FeedbackPlayer>& feedback) {
    if (feedback) feedback->PlayFeedbacks();
}

}  // namespace

void LunchBox::VisitFields(FieldVisitor& v) {
    v.Field("foodItems_Holder", foodItems_Holder);
    v.Field("tapToOpen_Gobj", tapToOpen_Gobj);
    v.Field("boxOpened_FB", boxOpened_FB);
    v.Field("boxClosed_FB", boxClosed_FB);
    v.Field("boxFinished_FB", boxFinished_FB);
    v.Field("boxShowcased_FB", boxShowcased_FB);
}

void LunchBox::VisitOperations(OperationVisitor& v) {
    v.Operation("OnOpenStartAnimEvent", [this] { OnOpenStartAnimEvent(); });
    v.Operation("OnOpendAnimEvent", [this] { OnOpendAnimEvent(); });
    v.Operation("OnCloseAnimEvent", [this] { OnCloseAnimEvent(); });
}

void LunchBox::OnActivate() {
    Listen<&LunchBox::AddItems>(FoodPlacerEvents::s_FoodItemSpawned_event);
    Listen<&LunchBox::RemoveItems>(FoodPlacerEvents::s_UndoButtonClicked_event);
    Listen<&LunchBox::RemoveAllFoodItems>(FoodPlacerEvents::s_ReloadButtonClicked_event);
    Listen<&LunchBox::OnEmptyFoodSets>(LevelFoodSettingEvents::s_FoodSetsEmpty_event);
    Listen<&LunchBox::OnAllPlacementsCompleted>(InsideBoxPlacementCollidersEvents::s_AllPlacementsCompleted_event);
}

void LunchBox::OnFirstFrame() {
    animator = gameObject().GetComponent<Animator>();
    // A box finished before this run only waits to be shown.
    if (State == LunchBoxState::none) ChangeState(LunchBoxState::StartClosed, 0.0f);
}

void LunchBox::ChangeState(LunchBoxState state, float delay) { StartRoutine(DelayChangeState(state, delay)); }

Routine LunchBox::DelayChangeState(LunchBoxState state, float delay) {
    co_await Wait(delay);
    // Compared after the wait, against the state at that moment: of two pending requests for
    // Close, the second to land does nothing, so the clip and its events do not repeat.
    if (State == state) co_return;
    // Written before the event, so a listener that reads State sees the new value.
    State = state;
    s_OnStateChanged_event.Raise(state);
    switch (state) {
        case LunchBoxState::StartClosed:
            if (tapToOpen_Gobj) tapToOpen_Gobj->SetActive(true);
            break;
        case LunchBoxState::Open:
            if (tapToOpen_Gobj) tapToOpen_Gobj->SetActive(false);
            if (animator) animator->SetTrigger("OPEN");
            PlayIfSet(boxOpened_FB);
            break;
        case LunchBoxState::Close:
            if (animator) animator->SetTrigger("CLOSE");
            PlayIfSet(boxClosed_FB);
            break;
        case LunchBoxState::FinishClosed: s_OnLunchBoxCompleted_event.Raise(); break;
        case LunchBoxState::none:
        case LunchBoxState::Opened: break;
    }
}

// Matches on the type name, so the box needs no include of the driver's class.
Component* LunchBox::FindLayerDriver() const {
    for (Component* c : gameObject().GetComponentsInChildren<Component>())
        if (std::string_view(c->TypeName()) == kLayerDriverType) return c;
    return nullptr;
}

void LunchBox::OnOpenStartAnimEvent() {
    if (Component* driver = FindLayerDriver()) driver->gameObject().SetActive(true);
}

// The same open clip ends in two situations. During play it makes the box Opened; at its place
// point it starts the showcase reaction and leaves State as it is. In the other showcase states
// the callback does nothing.
void LunchBox::OnOpendAnimEvent() {
    if (PlaceState == LunchBoxShowCaseState::NoPlacePoint) ChangeState(LunchBoxState::Opened, 0.0f);
    if (PlaceState == LunchBoxShowCaseState::Placed) StartRoutine(DelayShowcased());
}

// The items stay in foodItems while hidden, which is how ShowFoodAtRest finds them again.
void LunchBox::OnCloseAnimEvent() {
    // Hidden, not destroyed: the finished box keeps its food for the showcase.
    for (const Ref<FoodItem>& item : foodItems)
        if (item) item->gameObject().SetActive(false);
    if (Component* driver = FindLayerDriver()) driver->gameObject().SetActive(false);
}

int LunchBox::ShowFoodAtRest() {
    int shown = 0;
    for (const Ref<FoodItem>& item : foodItems) {
        // References can outlive their items, so empty ones are skipped and not counted.
        if (!item) continue;
        // Kinematic before it wakes: the body takes the pose the item had when the box closed,
        // carried along with the box, and nothing makes it fall or slide from there.
        if (Rigidbody* body = item->gameObject().GetComponent<Rigidbody>()) body->SetKinematic(true);
        item->gameObject().SetActive(true);
        ++shown;
    }
    return shown;
}

Routine LunchBox::DelayShowcased() {
    co_await Wait(0.75);
    if (BoxPlacePoint) BoxPlacePoint->InvokeOperation(kOpenReactionOperation);
    PlayIfSet(boxShowcased_FB);
}

void LunchBox::SetLunchBoxPlacePoint(Component* placePoint) { BoxPlacePoint = placePoint; }

void LunchBox::ChangeShowCaseState(LunchBoxShowCaseState state) {
    if (PlaceState != state) PlaceState = state;
}

void LunchBox::AddItems(FoodItem* item) {
    // A repeated announcement of the same item stops here, so it is listed once and its calories
    // are added once.
    if (!item || std::find(foodItems.begin(), foodItems.end(), item) != foodItems.end()) return;
    foodItems.emplace_back(item);
    // Keeping the world pose leaves the food where it was dropped, wherever the holder stands.
    if (foodItems_Holder) item->gameObject().SetParentKeepingWorldPose(foodItems_Holder.Get());
    s_FoodItemAdded_event.Raise(item);
}

// Takes back one item per call, the latest to arrive. The order matters: the slot is released and
// the removal announced while the item still exists, because listeners read its type and calories;
// only then is it unlisted and destroyed.
void LunchBox::RemoveItems() {
    if (foodItems.empty()) return;
    FoodItem* item = foodItems.back().Get();
    if (!item) {  // already gone with its scene: nothing to take back
        foodItems.pop_back();
        return;
    }
    // Free-laid food has no placement, so there is no slot to release.
    if (Placement* placement = item->MyPlacement.Get()) placement->ChangeState(PlacementState::NotUsed);
    s_FoodItemRemoved_event.Raise(item);
    // Listeners may have touched the list; take out exactly this item.
    if (auto it = std::find(foodItems.begin(), foodItems.end(), item); it != foodItems.end()) foodItems.erase(it);
    Engine::Get().Destroy(item->gameObject());
}

// Raises no removal event per item; the food sets refill through their own listener for the same
// reload event.
void LunchBox::RemoveAllFoodItems() {
    for (const Ref<FoodItem>& item : foodItems)
        if (item) Engine::Get().Destroy(item->gameObject());
    foodItems.clear();
}

void LunchBox::OnEmptyFoodSets() {
    ChangeState(LunchBoxState::Close, 0.0f);
    StartRoutine(FinsihBox());
}

Routine LunchBox::FinsihBox() {
    // The Close request lands later in its own routine, so this waits for the state itself. Asking
    // for FinishClosed at once would start its 1 s before the box had begun to close.
    co_await WaitUntil([this] { return State == LunchBoxState::Close; });
    ChangeState(LunchBoxState::FinishClosed, 1.0f);
    co_await WaitUntil([this] { return State == LunchBoxState::FinishClosed; });
    PlayIfSet(boxFinished_FB);
}

void LunchBox::OnAllPlacementsCompleted() { StartRoutine(FinishBoxSpecialLvl()); }

// The waits add up: the box closes about 3.5 s after the last placement is completed (2.5 + 1) and
// is finished about 1 s later, at 4.5 s.
Routine LunchBox::FinishBoxSpecialLvl() {
    co_await Wait(2.5);
    ChangeState(LunchBoxState::Close, 1.0f);
    co_await WaitUntil([this] { return State == LunchBoxState::Close; });
    ChangeState(LunchBoxState::FinishClosed, 1.0f);
    co_await WaitUntil([this] { return State == LunchBoxState::FinishClosed; });
    PlayIfSet(boxFinished_FB);
}
