/*
 * Moves a special item through its states and carries out what each one brings. OnFirstFrame
 * records the start pose and home, then enters Unpicked. ChangeState raises the item's own event
 * first, which SpecialItemTransforms uses to set the size, and then changes parent, collider or
 * score. The outline has to be set before Placed, because the landing copies its scale.
 */
#include "special/special_item.h"

#include "platform/render/mesh_renderer.h"

#include "flow/counters.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "special/placement_collider.h"

void SpecialItem::VisitFields(FieldVisitor& v) { v.Field("type", type); }

void SpecialItem::OnFirstFrame() {
    collider = gameObject().GetComponent<Collider>();
    if (SpecialItemsSetting* home = gameObject().GetComponentInParent<SpecialItemsSetting>()) Parent = &home->gameObject();
    unpickedStartPosition = transform().position();
    unpickedStartRotation = transform().rotation();
    // Comes last, since entering Unpicked already uses Parent; State starts as none, so this first
    // change is not dropped.
    ChangeState(SpecialItemState::Unpicked);
}

void SpecialItem::ChangeState(SpecialItemState newState) {
    if (newState == State) return;
    State = state = newState;
    Log::Info("SpecialItem " + gameObject().Path() + " " + ToString(newState));
    OnStateChanged_event.Raise(newState);
    switch (newState) {
        case SpecialItemState::Unpicked:
        case SpecialItemState::ReplaceToStart:
            if (GameObject* home = Parent.Get()) gameObject().SetParentKeepingWorldPose(home);
            break;
        case SpecialItemState::Placing:
            if (Collider* c = collider.Get()) c->SetTrigger(true);
            break;
        case SpecialItemState::Placed:
            // Set again, so an item that reaches Placed without Placing ends the same way.
            if (Collider* c = collider.Get()) c->SetTrigger(true);
            if (::PlacementCollider* outline = PlacementCollider.Get()) transform().SetLocalScale(outline->transform().localScale());
            // An item that lands scores as food does (food scores as the box takes it).
            if (ScoreManager::HasInstance()) ScoreManager::Instance()->UpdateScore(ScoreManager::GainSmall_Score);
            break;
        case SpecialItemState::none:
        case SpecialItemState::Picked: break;
    }
}

void SpecialItem::SetPlacementCollider(::PlacementCollider* placementCollider) {
    PlacementCollider = placementCollider;
    // Null only forgets the outline; the collider of an earlier one stays off.
    if (!placementCollider) return;
    if (Collider* c = placementCollider->gameObject().GetComponent<Collider>()) c->SetEnabled(false);
}

void SpecialItemTransforms::VisitFields(FieldVisitor& v) {
    v.Field("unpickedScale", unpickedScale);
    v.Field("pickedScale", pickedScale);
}

void SpecialItemTransforms::OnActivate() {
    specialItem_ref = gameObject().GetComponent<SpecialItem>();
    // For the item's first Unpicked to set the size, this has to be listening before the item's
    // OnFirstFrame runs.
    if (SpecialItem* item = specialItem_ref.Get()) Listen<&SpecialItemTransforms::OnItemStateChanged>(item->OnStateChanged_event);
}

void SpecialItemTransforms::OnItemStateChanged(SpecialItemState s) {
    // Placing and Placed are left out: the item keeps its carried size until the landing copies
    // the outline's.
    if (s == SpecialItemState::Picked) transform().SetLocalScale(pickedScale);
    else if (s == SpecialItemState::Unpicked) transform().SetLocalScale(unpickedScale);
}

void Yoffset::OnFirstFrame() {
    glm::vec3 p = transform().localPosition();
    p.y = Engine::Get().random().Range(0.0f, 0.125f);
    transform().SetLocalPosition(p);
}

void SpecialItemMarker::VisitFields(FieldVisitor& v) { v.Field("type", type); }

glm::vec3 SpecialItem::VisibleCentre() const {
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>()) {
        if (!r->enabled()) continue;
        const Bounds b = r->bounds();
        // The first shown mesh sets both corners, since starting from zero would draw the world
        // origin into the box. Meshes spanning 0..1 and 2..4 on one axis give 0..4 and the centre
        // 2.
        lo = any ? glm::min(lo, b.min) : b.min;
        hi = any ? glm::max(hi, b.max) : b.max;
        any = true;
    }
    return any ? (lo + hi) * 0.5f : transform().position();
}
