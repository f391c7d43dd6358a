/*
 * Switches slot objects on and off in answer to events: a selected or removed item shows the slots
 * of its footprint, an emptied set or a reload hides them all. The list it walks is filled on the
 * first frame, so earlier events change nothing.
 */
#include "box/placements_handler.h"

#include "box/food_item.h"
#include "box/placement.h"
#include "flow/events/box_events.h"
#include "flow/events/placing_events.h"
#include "platform/game_object.h"

void PlacementsHandler::OnActivate() {
    Listen<&PlacementsHandler::CheckAndEnablePlacements>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<&PlacementsHandler::CheckAndEnablePlacements>(LunchBoxEvents::s_FoodItemRemoved_event);
    Listen<&PlacementsHandler::DisableAllPlacements>(FoodItemSetEvents::s_FoodItemSet_Empty_event);
    Listen<&PlacementsHandler::ResetAllPlacements>(FoodPlacerEvents::s_ReloadButtonClicked_event);
}

void PlacementsHandler::OnFirstFrame() {
    allPlacements.clear();
    for (Placement* p : gameObject().GetComponentsInChildren<Placement>()) allPlacements.emplace_back(p);
    // Slots stay hidden until food is in hand.
    DisableAllPlacements();
}

void PlacementsHandler::CheckAndEnablePlacements(FoodItem* item) {
    const PlacementType wanted = item ? item->Data().RequiredPlacementType : PlacementType::none;
    // The test of item is needed besides the type: without it, a null item would show slots whose
    // type is none.
    for (const Ref<Placement>& p : allPlacements)
        if (p) p->gameObject().SetActive(item && p->Type() == wanted);
}

void PlacementsHandler::DisableAllPlacements() {
    for (const Ref<Placement>& p : allPlacements)
        if (p) p->gameObject().SetActive(false);
}

void PlacementsHandler::ResetAllPlacements() {
    for (const Ref<Placement>& p : allPlacements) {
        if (!p) continue;
        // ChangeState touches only state and highlight, so the registered items must be cleared
        // separately.
        p->ResetStackable();
        p->ChangeState(PlacementState::NotUsed);
    }
    // Reload leaves nothing in hand, so no slot may stay on show for the food held before it.
    DisableAllPlacements();
}
