/*
 * Chooses, shows and moves the slot marker in answer to events. A selection stores the matching
 * row's marker and hides it, point hits then show it and move the root, and a release or an
 * emptied set hides it with the choice kept. An unselection or a completed box drops the choice
 * too. The markers read their colours from this manager.
 */
#include "placing/placement_projectors.h"

#include "box/food_item.h"
#include "platform/fields.h"
#include "platform/game_object.h"

namespace {
// Disable_PP is overloaded, so the casts name which version an event gets; the same constants
// serve subscribing and unsubscribing.
constexpr auto kDisable = static_cast<void (PlacementProjectors::*)()>(&PlacementProjectors::Disable_PP);
constexpr auto kDisableOnSelection = static_cast<void (PlacementProjectors::*)(FoodItem*)>(&PlacementProjectors::Disable_PP);
}  // namespace

void PlacementProjectors::VisitFields(FieldVisitor& v) {
    v.Field("m_GreenColor", m_GreenColor);
    v.Field("m_RedColor", m_RedColor);
    v.Records("m_PPsData", m_PPsData);
    v.Field("m_Transformer", m_Transformer);
}

void PlacementProjectors::OnActivate() {
    FoodPlacerEvents::s_SelectedFoodItem_event.Subscribe<&PlacementProjectors::CheckAndSet_PP>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Subscribe<kDisable>(this);
    FoodItemSetEvents::s_FoodItemSet_UnSelected_event.Subscribe<&PlacementProjectors::ResetSelectedProjections>(this);
    // Comes after CheckAndSet_PP on the same event so that it hides the newly chosen marker; the
    // other way round it would act on the earlier choice.
    FoodPlacerEvents::s_SelectedFoodItem_event.Subscribe<kDisableOnSelection>(this);
    FoodPlacerRaycastEvents::s_OnPlacementPoint_Pos_event.Subscribe<&PlacementProjectors::EnableAndMove_PP>(this);
    LunchBoxEvents::s_OnLunchBoxCompleted_event.Subscribe<&PlacementProjectors::OLunchBoxCompletd>(this);
    FoodItemSetEvents::s_FoodItemSet_Empty_event.Subscribe<kDisable>(this);
}

void PlacementProjectors::OnDeactivate() {
    FoodPlacerEvents::s_SelectedFoodItem_event.Unsubscribe<&PlacementProjectors::CheckAndSet_PP>(this);
    PlayerInputEvents::s_OnUserReleasedInp_event.Unsubscribe<kDisable>(this);
    FoodItemSetEvents::s_FoodItemSet_UnSelected_event.Unsubscribe<&PlacementProjectors::ResetSelectedProjections>(this);
    FoodPlacerEvents::s_SelectedFoodItem_event.Unsubscribe<kDisableOnSelection>(this);
    FoodPlacerRaycastEvents::s_OnPlacementPoint_Pos_event.Unsubscribe<&PlacementProjectors::EnableAndMove_PP>(this);
    LunchBoxEvents::s_OnLunchBoxCompleted_event.Unsubscribe<&PlacementProjectors::OLunchBoxCompletd>(this);
    FoodItemSetEvents::s_FoodItemSet_Empty_event.Unsubscribe<kDisable>(this);
}

GameObject* PlacementProjectors::SelectedPP_Gobj() const { return m_SelectedPP_Gobj.Get(); }
FoodItem* PlacementProjectors::SelectedPP_FoodItem() const { return m_SelectedPP_FoodItem.Get(); }

void PlacementProjectors::CheckAndSet_PP(FoodItem* selectedFoodItem) {
    if (selectedFoodItem == nullptr) return;
    for (const PlacementProjectionsData& row : m_PPsData) {
        // There is no stop at the first match: a later row of the same type replaces it. Without a
        // match the earlier choice stays.
        if (row.FoodItemType != selectedFoodItem->Data().Type) continue;
        m_SelectedPP_Gobj = row.PP_Gobj;
        m_SelectedPP_FoodItem = selectedFoodItem;
    }
}

void PlacementProjectors::EnableAndMove_PP(glm::vec3 placePos) {
    if (GameObject* projector = m_SelectedPP_Gobj.Get(); projector && !projector->activeSelf()) projector->SetActive(true);
    // The root follows the points even with no projector chosen.
    if (GameObject* root = m_Transformer.Get()) root->transform().SetPosition(placePos);
}

void PlacementProjectors::Disable_PP() {
    if (GameObject* projector = m_SelectedPP_Gobj.Get()) projector->SetActive(false);
}

void PlacementProjectors::Disable_PP(FoodItem*) { Disable_PP(); }

void PlacementProjectors::ResetSelectedProjections() {
    // Hide while the reference is still there; resetting first would leave the marker showing.
    Disable_PP();
    m_SelectedPP_Gobj.Reset();
    m_SelectedPP_FoodItem.Reset();
}

void PlacementProjectors::OLunchBoxCompletd() { ResetSelectedProjections(); }
