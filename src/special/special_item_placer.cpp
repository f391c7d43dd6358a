/*
 * Moves items through three stages: held in the hand, gliding back to their start pose, or flying
 * to an outline. AddItem fills m_Item, and each hold event then draws that item closer through
 * PickupItem. ReleasePickedItem hands it to rejectedItems, while AddPlacingItems hands it to
 * placingItems; both empty the hand and return to NoItem. OnFrame advances the two lists whatever
 * the state is, so a new item can be held while earlier ones still travel.
 */
#include "special/special_item_placer.h"

#include <algorithm>
#include <cmath>

#include "flow/events/box_events.h"
#include "flow/events/placing_events.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/smooth_damp.h"
#include "special/inside_box_placement_colliders.h"
#include "special/placement_collider.h"
#include "special/special_item.h"

namespace {

float FrameTime() { return static_cast<float>(Engine::Get().deltaTime()); }

void Play(const Ref<FeedbackPlayer>& fb) {
    if (FeedbackPlayer* f = fb.Get()) f->PlayFeedbacks();
}

template <class T>
bool Contains(const std::vector<Ref<T>>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

int SpecialItemPlacer::s_Color() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}

void SpecialItemPlacer::VisitFields(FieldVisitor& v) {
    v.Field("m_PickLerpDuration", m_PickLerpDuration, kSeconds);
    v.Field("m_PickStopDist", m_PickStopDist);
    v.Field("m_ReplaceLerpDuration", m_ReplaceLerpDuration, kSeconds);
    v.Field("m_ReplaceStopDist", m_ReplaceStopDist);
    v.Field("m_PlacingDampTime", m_PlacingDampTime, kSeconds);
    v.Field("m_PlacingRotationLerp", m_PlacingRotationLerp);
    v.Field("m_PlacingStopDist", m_PlacingStopDist);
    v.Field("greenColor", greenColor);
    v.Field("redColor", redColor);
    v.Field("whiteColor", whiteColor);
    v.Field("ThreeDDottedAim_MR", ThreeDDottedAim_MR);
    v.Field("sprite_RR", sprite_RR);
    v.Field("siPicked_FB", siPicked_FB);
    v.Field("siPlaced_FB", siPlaced_FB);
    v.Field("siReturned_FB", siReturned_FB);
    v.Field("siRefused_FB", siRefused_FB);
}

void SpecialItemPlacer::OnActivate() {
    Listen<&SpecialItemPlacer::PickupItem>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
    Listen<&SpecialItemPlacer::ReleasePickedItem>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&SpecialItemPlacer::PlaceItems>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&SpecialItemPlacer::OnLunchBoxCompleted>(LunchBoxEvents::s_OnLunchBoxCompleted_event);
}

// State starts as none, so this counts as a real change and runs the NoItem entry, which hides the
// aim.
void SpecialItemPlacer::OnFirstFrame() { ChangeState(SpecialItemPlacerState::NoItem); }

void SpecialItemPlacer::OnFrame() {
    RepostionItems();
    PlaceItems();
}

void SpecialItemPlacer::ShowAim(bool shown) {
    MeshRenderer* aim = ThreeDDottedAim_MR.Get();
    if (!aim) return;
    aim->gameObject().SetActive(shown);
    // ShowAimWhere moves the aim in world space, so hiding it puts it back under the hand. Until
    // that method has recorded the rest place there is nothing to restore.
    if (!shown && m_aimRestLocal) aim->gameObject().transform().SetLocalPosition(*m_aimRestLocal);
}

void SpecialItemPlacer::ChangeState(SpecialItemPlacerState state) {
    // Entering the current state again does nothing, so the pick feedback and the picked event
    // fire once per pick.
    if (state == State) return;
    m_State = State = state;
    switch (state) {
        case SpecialItemPlacerState::NoItem:
            ShowAim(false);
            UpdateThreeDDottedAim(whiteColor);
            break;
        case SpecialItemPlacerState::PickedItem:
            // The tint can still be green from the last commit, which colours the aim after NoItem
            // was entered, so it is made white before the aim is shown.
            UpdateThreeDDottedAim(whiteColor);
            ShowAim(true);
            Play(siPicked_FB);
            s_SpecialItemPicked_event.Raise();
            break;
        case SpecialItemPlacerState::PlacedItem: ShowAim(false); break;
        case SpecialItemPlacerState::none: break;
    }
}

void SpecialItemPlacer::ShowAimWhere(const Ray& ray) {
    MeshRenderer* aim = ThreeDDottedAim_MR.Get();
    if (!aim) return;
    Transform& t = aim->gameObject().transform();
    // Recorded once, before the first move below; a later reading would give a moved position
    // instead of the authored one.
    if (!m_aimRestLocal) m_aimRestLocal = t.localPosition();
    const float tableY = transform().TransformPoint(*m_aimRestLocal).y;
    if (ray.direction.y > -1e-4f) return;  // a ray that never comes down to the table
    // Distance along the ray to the table height: from y 10 with direction y -0.8 down to a table
    // at y 2, (2 - 10) / -0.8 = 10. The check above also keeps the divisor away from zero.
    const float along = (tableY - ray.origin.y) / ray.direction.y;
    if (along > 0.0f) t.SetPosition(ray.GetPoint(along));
}

void SpecialItemPlacer::UpdateThreeDDottedAim(const glm::vec4& color) {
    mpb.SetColor(s_Color(), color);
    if (MeshRenderer* aim = ThreeDDottedAim_MR.Get()) aim->SetPropertyBlock(mpb);
    if (SpriteRenderer* sprite = sprite_RR.Get()) sprite->color = color;
}

// Parents the item to the hand without a visible jump; PickupItem closes the remaining gap. The
// placer's own state is left alone, so the caller must enter PickedItem itself.
void SpecialItemPlacer::AddItem(SpecialItem* item) {
    if (!item || m_Item) return;
    m_Item = item;
    item->gameObject().SetParentKeepingWorldPose(&gameObject());
    item->ChangeState(SpecialItemState::Picked);
}

void SpecialItemPlacer::PickupItem() {
    SpecialItem* item = m_Item.Get();
    if (!item || Contains(m_PickedItems, item)) return;
    m_MovableItem = item;
    Transform& t = item->transform();
    const glm::vec3 hand = transform().position();
    const glm::vec3 p = t.position();
    // Despite its name, m_PickLerpDuration works as a rate: 10 over a 0.02 s frame closes 0.2 of
    // the remaining gap, so 1 unit becomes 0.8. The clamp stops a long frame from overshooting the
    // hand.
    t.SetPosition(p + (hand - p) * std::clamp(m_PickLerpDuration * FrameTime(), 0.0f, 1.0f));
    if (glm::distance(t.position(), hand) <= m_PickStopDist) {
        t.SetPosition(hand);
        // From now on the early return above skips this item, which follows the hand as its child.
        m_PickedItems.emplace_back(item);
        m_MovableItem.Reset();
    }
}

void SpecialItemPlacer::ReleasePickedItem() {
    SpecialItem* item = m_Item.Get();
    // With an empty hand a release ends here, so no feedback plays for an ordinary tap.
    if (!item || item->State == SpecialItemState::Placing) return;
    item->ChangeState(SpecialItemState::Unpicked);
    rejectedItems.emplace_back(item);
    // The flag picks the sound, so it has to be read before the next line clears it.
    Play(m_overWrongOutline ? siRefused_FB : siReturned_FB);
    m_overWrongOutline = false;
    m_Item.Reset();
    // If the item stayed in this list, PickupItem would skip it the next time it is picked and it
    // would never be drawn to the hand.
    m_PickedItems.clear();
    ChangeState(SpecialItemPlacerState::NoItem);
}

void SpecialItemPlacer::AddPlacingItems(SpecialItem* item) {
    // An item already in flight is not queued again; a second entry would advance it twice in each
    // pass.
    if (!item || Contains(placingItems, item)) return;
    placingItems.emplace_back(item);
    if (SpecialItem* held = m_Item.Get()) {
        held->ChangeState(SpecialItemState::Placed);
        held->gameObject().SetParentKeepingWorldPose(nullptr);  // it flies at the top of the scene
    }
    m_Item.Reset();
    m_PickedItems.clear();
    m_overWrongOutline = false;
    Play(siPlaced_FB);
    // Comes last, once the hand is empty: NoItem is the state in which the pick ray looks for the
    // next item.
    ChangeState(SpecialItemPlacerState::NoItem);
}

// Each pass closes a fraction of the gap to the start pose: a rate of 7.5 over 0.02 s gives k =
// 0.15. Position alone decides arrival, and any rotation still left is then snapped. The index
// advances only when nothing was erased, because an erase shifts the next item into the same slot.
void SpecialItemPlacer::RepostionItems() {
    const float dt = FrameTime();
    for (size_t i = 0; i < rejectedItems.size();) {
        SpecialItem* item = rejectedItems[i].Get();
        if (!item) {
            rejectedItems.erase(rejectedItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Transform& t = item->transform();
        const float k = std::clamp(m_ReplaceLerpDuration * dt, 0.0f, 1.0f);
        t.SetPosition(glm::mix(t.position(), item->unpickedStartPosition, k));
        // A linear blend of two unit quaternions is generally shorter than unit length, so it is
        // normalised before use as a rotation.
        t.SetRotation(glm::normalize(glm::lerp(t.rotation(), item->unpickedStartRotation, k)));
        if (glm::distance(t.position(), item->unpickedStartPosition) < m_ReplaceStopDist) {
            t.SetPosition(item->unpickedStartPosition);
            t.SetRotation(item->unpickedStartRotation);
            rejectedItems.erase(rejectedItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Flies each committed item towards its outline, whose transform is read afresh every pass, so an
// outline that moves is still followed. Position is damped and rotation blended at its own rate;
// reaching m_PlacingStopDist ends both and snaps to the exact pose.
void SpecialItemPlacer::PlaceItems() {
    const float dt = FrameTime();
    for (size_t i = 0; i < placingItems.size();) {
        SpecialItem* item = placingItems[i].Get();
        PlacementCollider* outline = item ? item->PlacementCollider.Get() : nullptr;
        // A switched-off item (its box finished first) is no longer flown and never lands.
        if (!item || !outline || !item->gameObject().activeInHierarchy()) {
            placingItems.erase(placingItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Transform& t = item->transform();
        const Transform& target = outline->transform();
        t.SetPosition(SmoothDamp(t.position(), target.position(), velocityRef, m_PlacingDampTime, dt));
        t.SetRotation(glm::slerp(t.rotation(), target.rotation(), std::clamp(m_PlacingRotationLerp * dt, 0.0f, 1.0f)));
        // The outline is marked from the first pass of the flight, not on landing.
        outline->ChangeState(PlacementColliderState::ItemPlaced);
        if (glm::distance(t.position(), target.position()) <= m_PlacingStopDist) {
            t.SetPosition(target.position());
            t.SetRotation(target.rotation());
            item->ChangeState(SpecialItemState::Placed);
            // Landing is reported to the driver above the outline, if there is one, and only after
            // the item has its final pose and state.
            if (auto* driver = outline->gameObject().GetComponentInParent<InsideBoxPlacementColliders>()) driver->AddPlacedItems(item);
            placingItems.erase(placingItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Switches the flying items off but leaves them in the list; the next PlaceItems pass finds them
// inactive and drops them.
void SpecialItemPlacer::OnLunchBoxCompleted() {
    for (const Ref<SpecialItem>& item : placingItems)
        if (SpecialItem* s = item.Get()) s->gameObject().SetActive(false);
}
