/*
 * Chooses the slot marker for the selected food and carries its root from point to point. A
 * selection stores the marker and hides it, and the next reported point position shows it there. A
 * release or an emptied set only hides it, while unselecting or completing the box also forgets
 * it.
 */
#include "placing/placement_projectors.h"

#include "box/food_item.h"
#include "platform/fields.h"
#include "platform/game_object.h"

namespace {
// Disable_PP is overloaded, so its address needs a cast to name the version meant before Listen
// can take it as a template argument.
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
    Listen<&PlacementProjectors::CheckAndSet_PP>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<kDisable>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&PlacementProjectors::ResetSelectedProjections>(FoodItemSetEvents::s_FoodItemSet_UnSelected_event);
    // Comes after CheckAndSet_PP on the same event, so the marker it hides is the newly chosen
    // one.
    Listen<kDisableOnSelection>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<&PlacementProjectors::EnableAndMove_PP>(FoodPlacerRaycastEvents::s_OnPlacementPoint_Pos_event);
    Listen<&PlacementProjectors::OLunchBoxCompletd>(LunchBoxEvents::s_OnLunchBoxCompleted_event);
    Listen<kDisable>(FoodItemSetEvents::s_FoodItemSet_Empty_event);
}

GameObject* PlacementProjectors::SelectedPP_Gobj() const { return m_SelectedPP_Gobj.Get(); }
FoodItem* PlacementProjectors::SelectedPP_FoodItem() const { return m_SelectedPP_FoodItem.Get(); }

void PlacementProjectors::CheckAndSet_PP(FoodItem* selectedFoodItem) {
    // A null selection keeps the stored choice, though the second handler still hides it.
    if (selectedFoodItem == nullptr) return;
    for (const PlacementProjectionsData& row : m_PPsData) {
        // No break follows a match, so with duplicate rows the last one counts.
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

void PlacementProjectors::Disable_PP() { SetShown(m_SelectedPP_Gobj, false); }

void PlacementProjectors::Disable_PP(FoodItem*) { Disable_PP(); }

void PlacementProjectors::ResetSelectedProjections() {
    // Hiding goes through the stored reference, so it has to happen before the reset.
    Disable_PP();
    m_SelectedPP_Gobj.Reset();
    m_SelectedPP_FoodItem.Reset();
}

void PlacementProjectors::OLunchBoxCompletd() { ResetSelectedProjections(); }
