#pragma once
// The regular levels' only look under the pointer: turns the input events into ray casts and
// publishes what they hit. A tap and release over a set selects it (or unselects the selected
// one) unless the press scrolled; a drag over the shelf scrolls it; a tap on the lid of a closed
// box opens it (behind an interstitial from the second mini-level on); while the pointer is held
// it reports the box floor, the placement point, the food item and the perfection region under it.
//
// Layer masks are lists of layer names, resolved at each cast.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class Camera;
class FieldVisitor;
class GameObject;
class LunchBox;
class PerfectionChecker;
struct RaycastHit;

class FoodPlacerRaycast : public Component, public FoodPlacerRaycastEvents {
    TIFFIN_COMPONENT(FoodPlacerRaycast)

    float m_RayDistance = 15.0f;
    std::vector<std::string> m_LunchBox_layer;
    std::vector<std::string> m_ThreeDScrollBar_layer;
    std::vector<std::string> m_PlacementPoint_layer;
    std::vector<std::string> m_PerfectionChecker_layer;
    std::vector<std::string> m_FoodItem_layer;
    std::vector<std::string> m_FoodItemSet_layer;
    Ref<GameObject> handImage;  // screen-space hand that follows the pointer
    Ref<PerfectionChecker> perfectionChecker_ref;  // the region last hit
    // Pointer positions of the current press; more than one means the press scrolled.
    std::vector<glm::vec3> m_ScrollPos;
    float m_ScrollOffset = 0.125f;  // world units the pointer must move before a new position counts
    float m_ScroolSpeed = 10.0f;  // shelf speed per unit of drag value per second
    // The main camera until the shelf is first hit, then the shelf's own camera.
    Ref<Camera> ScrollBarCamera;

    // The world point under the pointer on the plane through this object that faces the main camera.
    glm::vec3 GetWorldSnapPos() const;
    bool HasScrolled() const { return m_ScrollPos.size() > 1; }
    // Whether the shelf ray still has a shelf's own camera to take over from the main one.
    bool ShelfCameraToTake() const;

    // Input handlers, subscribed in this order while active.
    void Raycast_ToPlaceFoodItems();
    void Raycast_ToSelectFoodItemSet();
    void InitialScrollTap();
    void Raycast_ToScrollThreeDScrollBar(float mouseX);
    void ClearScrollPos();
    void Raycast_ToControlLunchBox();
    void Raycast_PlacementPoints();
    void Raycast_PerfectionChecker();
    void Raycast_FoodItems();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    bool Cast(const Camera* camera, const std::vector<std::string>& layers, RaycastHit& hit) const;
    void RecordScrollPos();
    void OpenBox(LunchBox& box);

    // A box whose "openBox" interstitial is under way: further lid taps on it wait for that one.
    Ref<LunchBox> m_OpeningBox;
};

// Tags a scene object; no data, no behaviour.
class FoodArrangerRaycast : public Component {
    TIFFIN_COMPONENT(FoodArrangerRaycast)
};
