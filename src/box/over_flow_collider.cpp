/*
 * Keeps a list of settled food inside the overflow volume and shows or hides the warning to match.
 * Trigger callbacks and the undo event only edit the list and start EnableRedHighlight; that
 * routine alone switches the mesh, text and effect, after a short wait.
 */
#include "box/over_flow_collider.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "box/food_item.h"
#include "flow/events/tags_and_layers.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"

void OverFlowCollider::VisitFields(FieldVisitor& v) {
    v.Field("overflowText_Gobj", overflowText_Gobj);
    v.Field("overflow_FB", overflow_FB);
}

void OverFlowCollider::OnActivate() { Listen<&OverFlowCollider::RemoveItems>(LunchBoxEvents::s_FoodItemRemoved_event); }

void OverFlowCollider::OnDeactivate() { calledOnce = false; }

void OverFlowCollider::OnFirstFrame() { m_MeshRenderer = gameObject().GetComponent<MeshRenderer>(); }

void OverFlowCollider::OnTriggerStay(Collider& other) {
    // Food still falling is not judged until it has settled.
    if (other.gameObject().layer() != Layers::NameToLayer(TagsAndLayers::FoodItem_layer)) return;
    // The collider may sit on a child object, so the item is looked up through its parents.
    FoodItem* item = other.gameObject().GetComponentInParent<FoodItem>();
    if (!item || item->State != FoodItemState::Placed) return;
    // Food is dropped into the box from above the rim and falls through the volume on its way
    // down; only food that has come to rest in it sticks out of the box.
    if (const Rigidbody* body = item->gameObject().GetComponent<Rigidbody>(); body && glm::length(body->velocity()) > kRestSpeed) return;
    // Stay is reported again and again while the food remains inside; this check keeps it to one
    // entry and one routine per item.
    if (std::find(m_OverFlowedItems.begin(), m_OverFlowedItems.end(), item) != m_OverFlowedItems.end()) return;
    m_OverFlowedItems.emplace_back(item);
    StartRoutine(EnableRedHighlight(0.25f));
}

void OverFlowCollider::OnTriggerExit(Collider& other) {
    FoodItem* item = other.gameObject().GetComponentInParent<FoodItem>();
    auto it = std::find(m_OverFlowedItems.begin(), m_OverFlowedItems.end(), item);
    if (!item || it == m_OverFlowedItems.end()) return;
    m_OverFlowedItems.erase(it);
    StartRoutine(EnableRedHighlight(0.125f));
}

// Undo destroys the item right after this event, so it is dropped from the list here without
// waiting for a trigger exit. Items that were never listed pass through harmlessly.
void OverFlowCollider::RemoveItems(FoodItem* item) {
    if (auto it = std::find(m_OverFlowedItems.begin(), m_OverFlowedItems.end(), item); it != m_OverFlowedItems.end())
        m_OverFlowedItems.erase(it);
    if (m_OverFlowedItems.empty()) StartRoutine(EnableRedHighlight(0.1f));
}

Routine OverFlowCollider::EnableRedHighlight(float delay) {
    co_await Wait(delay);
    calledOnce = false;
    // The list is read after the wait, so brief contact shows nothing: food listed at 0 s that
    // leaves at 0.1 s is gone from the list when the first routine wakes at 0.25 s.
    if (!m_OverFlowedItems.empty()) {
        if (m_MeshRenderer) m_MeshRenderer->SetEnabled(true);
        if (overflowText_Gobj) overflowText_Gobj->SetActive(true);
        if (!calledOnce) {
            if (overflow_FB) overflow_FB->PlayFeedbacks();
            FoodOverflow = true;
            calledOnce = true;
        }
        // Raised by each routine that wakes to a non-empty list, so listeners can hear it several
        // times during one overflow.
        s_Overflowing_event.Raise();
    }
    if (m_OverFlowedItems.empty()) {
        if (m_MeshRenderer) m_MeshRenderer->SetEnabled(false);
        FoodOverflow = false;
        if (overflowText_Gobj) overflowText_Gobj->SetActive(false);
    }
}
