#pragma once
// Free placement: for food laid on the box floor rather than on slots, a coloured marker (a
// PlacementProjection) follows the finger over the floor. This manager picks the marker of the
// selected food's type from its table, shows it while the finger is over the floor, keeps its root
// at height 0 under the finger and turns it along the drag (one of eight directions, pointing back
// the way the finger came) unless the food locks its rotation.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "flow/events/box_events.h"
#include "flow/events/placing_events.h"
#include "placing/placement_projections_data.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class FoodItem;

class PlacementProjections : public Component {
    TIFFIN_COMPONENT(PlacementProjections)

    glm::vec4 m_GreenColor{0.2f, 0.85f, 0.35f, 0.6f};
    glm::vec4 m_RedColor{0.95f, 0.2f, 0.2f, 0.6f};
    std::vector<PlacementProjectionsData> m_PPsData;
    Ref<GameObject> m_Transformer;  // the moving root the projection objects sit under
    std::vector<glm::vec3> m_positions;  // the root's drag trail, for the drag direction

    // How far the root must move before its trail records a new position.
    static constexpr float kTrailStep = 0.175f;

    const glm::vec4& GreenColor() const { return m_GreenColor; }
    const glm::vec4& RedColor() const { return m_RedColor; }
    GameObject* SelectedPP_Gobj() const;
    FoodItem* SelectedPP_FoodItem() const;

    // Event handlers, subscribed in this order while active.
    void CheckAndSet_PP(FoodItem* selectedFoodItem);
    void EnableAndMove_PP(glm::vec3 placementPos);
    void Disable_PP();
    void ResetSelectedProjections();
    void OnLunchBoxCompleted();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void HideSelected();

    Ref<GameObject> m_SelectedPP_Gobj;
    Ref<FoodItem> m_SelectedPP_FoodItem;
};
