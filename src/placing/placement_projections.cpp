/*
 * Keeps one chosen marker per selected food and drives the root it sits under. A selection picks
 * the marker, each floor hit shows it and moves and turns the root, and a release or an emptied
 * set hides it but keeps the choice, so the next hit shows it again. Unselecting or completing the
 * box drops the choice, after which floor hits do nothing.
 */
#include "placing/placement_projections.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "box/food_item.h"
#include "platform/fields.h"
#include "platform/game_object.h"

void PlacementProjections::VisitFields(FieldVisitor& v) {
    v.Field("m_GreenColor", m_GreenColor);
    v.Field("m_RedColor", m_RedColor);
    v.Records("m_PPsData", m_PPsData);
    v.Field("m_Transformer", m_Transformer);
}

void PlacementProjections::OnActivate() {
    Listen<&PlacementProjections::CheckAndSet_PP>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<&PlacementProjections::EnableAndMove_PP>(FoodPlacerRaycastEvents::s_OnLunchBoxInsideGround_Hit_event);
    Listen<&PlacementProjections::Disable_PP>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&PlacementProjections::ResetSelectedProjections>(FoodItemSetEvents::s_FoodItemSet_UnSelected_event);
    Listen<&PlacementProjections::OnLunchBoxCompleted>(LunchBoxEvents::s_OnLunchBoxCompleted_event);
    Listen<&PlacementProjections::Disable_PP>(FoodItemSetEvents::s_FoodItemSet_Empty_event);
}

GameObject* PlacementProjections::SelectedPP_Gobj() const { return m_SelectedPP_Gobj.Get(); }
FoodItem* PlacementProjections::SelectedPP_FoodItem() const { return m_SelectedPP_FoodItem.Get(); }

void PlacementProjections::CheckAndSet_PP(FoodItem* selectedFoodItem) {
    if (selectedFoodItem == nullptr) return;
    // The unselection that precedes every selection has already cleared the choice.
    for (const PlacementProjectionsData& row : m_PPsData) {
        // The loop does not stop at a match, so the last row of a type wins. A type without a row
        // leaves no marker chosen.
        if (row.FoodItemType != selectedFoodItem->Data().Type) continue;
        m_SelectedPP_Gobj = row.PP_Gobj;
        m_SelectedPP_FoodItem = selectedFoodItem;
    }
}

void PlacementProjections::EnableAndMove_PP(glm::vec3 placementPos) {
    GameObject* projection = m_SelectedPP_Gobj.Get();
    if (projection == nullptr) return;
    if (!projection->activeSelf()) projection->SetActive(true);
    GameObject* root = m_Transformer.Get();
    if (root == nullptr) return;

    Transform& t = root->transform();
    t.SetPosition({placementPos.x, 0.0f, placementPos.z});
    const glm::vec3 here = t.position();
    // Seeds the trail so that back() below has an element to read.
    if (m_positions.empty()) m_positions.push_back(here);

    const FoodItem* food = m_SelectedPP_FoodItem.Get();
    // Locked food still follows the finger, but keeps the unturned rotation set by Disable_PP.
    if (food && food->Data().LockRotation) return;
    if (glm::distance(here, m_positions.back()) > kTrailStep) m_positions.push_back(here);

    // Back along the way the finger came, snapped to the eight directions of the floor plane.
    const glm::vec3 back = m_positions.back() - here;
    const float length = glm::length(back);
    // When the trail has just recorded this spot the length is 0, so the root keeps its last
    // direction until it moves again.
    if (length <= 0.0f) return;
    const glm::vec3 unit = back / length;
    // Each component rounds to -1, 0 or 1: (-0.9, 0, -0.44) becomes (-1, 0, 0), while (-0.71, 0,
    // -0.71) becomes (-1, 0, -1). The cut at 0.5 lies 30 degrees off an axis, so straight
    // directions cover 60 degrees each and diagonals 30.
    const glm::vec3 snapped{std::nearbyint(unit.x), std::nearbyint(unit.y), std::nearbyint(unit.z)};
    if (snapped == glm::vec3(0.0f)) return;
    t.SetRotation(glm::quatLookAtLH(glm::normalize(snapped), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void PlacementProjections::HideSelected() { SetShown(m_SelectedPP_Gobj, false); }

void PlacementProjections::Disable_PP() {
    HideSelected();
    // Without this the next press would take its first direction from where the last one ended.
    m_positions.clear();
    if (GameObject* root = m_Transformer.Get()) root->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void PlacementProjections::ResetSelectedProjections() {
    HideSelected();
    m_SelectedPP_Gobj.Reset();
    m_SelectedPP_FoodItem.Reset();
}

void PlacementProjections::OnLunchBoxCompleted() { ResetSelectedProjections(); }
