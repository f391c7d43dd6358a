#pragma once
// Slot placement: for food that goes on placement slots, a coloured marker (a PlacementProjector)
// snaps to the placement point under the finger. This manager picks the marker of the selected
// food's type from its table, shows it while the finger is over a point and moves its root there;
// between points the marker stays where it was. A selection leaves the marker chosen but hidden.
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

class PlacementProjectors : public Component {
    TIFFIN_COMPONENT(PlacementProjectors)

    glm::vec4 m_GreenColor{0.2f, 0.85f, 0.35f, 0.6f};
    glm::vec4 m_RedColor{0.95f, 0.2f, 0.2f, 0.6f};
    std::vector<PlacementProjectionsData> m_PPsData;
    Ref<GameObject> m_Transformer;  // the moving root the projector objects sit under

    const glm::vec4& GreenColor() const { return m_GreenColor; }
    const glm::vec4& RedColor() const { return m_RedColor; }
    GameObject* SelectedPP_Gobj() const;
    FoodItem* SelectedPP_FoodItem() const;

    // Event handlers, subscribed in this order while active.
    void CheckAndSet_PP(FoodItem* selectedFoodItem);
    void Disable_PP();
    void ResetSelectedProjections();
    void Disable_PP(FoodItem* ignored);  // the second handler of a selection
    void EnableAndMove_PP(glm::vec3 placePos);
    void OLunchBoxCompletd();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    Ref<GameObject> m_SelectedPP_Gobj;
    Ref<FoodItem> m_SelectedPP_FoodItem;
};
