#pragma once
// The free-placement marker of one food type (a child of PlacementProjections' root, with a mesh
// renderer on it or on a child, a trigger volume and a FoodItem whose data is the projected food). It decides when
// food is laid and asks the food placer for it:
//   drag:     the first item once the marker has moved more than 0.01 from where the press began,
//             then one more every SpawnOffset of movement;
//   tap:      one item on release when the marker never moved 0.01;
//   TapAndReleaseToPlaceOnly food: nothing while dragging, one item on each release.
// While it touches a wall or a divider of the box it is red and lays nothing.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/render/material_property_block.h"

class Collider;
class FoodItem;
class MeshRenderer;
class PlacementProjections;

class PlacementProjection : public Component, public PlacementProjectionEvents {
    TIFFIN_COMPONENT(PlacementProjection)

    bool bordersTouching = false;
    MaterialPropertyBlock mpb;
    Ref<MeshRenderer> meshRenderer;  // taken when it becomes active: its own, or its first child's
    Ref<PlacementProjections> pps_ref;  // the manager among its ancestors
    Ref<FoodItem> foodItem;  // on the same object: the projected food
    std::vector<glm::vec3> postions;  // the drag's start, then every spot this drag laid food

    // Distance from the drag's start beyond which the first item is laid.
    static constexpr float kFirstItemDistance = 0.01f;

    MaterialPropertyBlock& MPB() { return mpb; }
    void ChangeMaterialColor(const glm::vec4& materialColor);

    // Event handlers, subscribed in this order while active.
    void SendPlacementEvent_OnDrag();
    void SendPlacementEvent_OnRelease();
    void ResetPositions();

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Place();
    // Whether the marker's footprint lies over a slot's cells: free food laid there would block
    // the slot and could leave the box impossible to finish.
    bool OverSlotArea() const;
    void ShowOverSlotArea(bool over);
    bool m_overSlotArea = false;
    static int s_PPColor();  // the "_Color" property, looked up once
};
