// The autoplay bot in a special box. Like a player it looks at the outlines the box shows and the
// items lying beside it, presses on an item whose kind an outline asks for, watches the aim under
// the hand and steers it onto that outline, holds until the item flies in, then lets go.
#include <algorithm>

#include "app/autoplay_bot.h"
#include "box/lunch_box.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui/event_system.h"
#include "special/inside_box_placement_colliders.h"
#include "special/placement_collider.h"
#include "special/special_item.h"
#include "special/special_item_placer.h"

namespace {

constexpr int kPickFrames = 6;  // a press that has not picked the item by then missed it
constexpr int kMaxCarryFrames = 60 * 8;  // carried this long without landing: let go and look again
constexpr float kSteerGain = 0.8f;  // share of the on-screen gap closed each step
constexpr int kSettleFrames = 3;  // frames per step: one to move, two to settle
constexpr float kMaxSteerPixels = 45.0f;

SpecialItemType KindOf(const PlacementCollider& outline) {
    const SpecialItemMarker* marker = outline.gameObject().GetComponent<SpecialItemMarker>();
    return marker ? marker->Type() : SpecialItemType::none;
}

int CodeOf(const Component& c) {
    const PlacementLayerCode* code = c.gameObject().GetComponent<PlacementLayerCode>();
    return code ? code->LayerCode().Code : 0;
}

// The outlines the box shows now that still wait for an item, in the order the box lists them.
std::vector<PlacementCollider*> OpenOutlines(const LunchBox& box) {
    std::vector<PlacementCollider*> out;
    for (PlacementCollider* o : box.gameObject().GetComponentsInChildren<PlacementCollider>())
        if (o->State != PlacementColliderState::ItemPlaced) out.push_back(o);
    return out;
}

std::vector<SpecialItem*> LyingItems() {
    std::vector<SpecialItem*> out;
    for (SpecialItem* item : Engine::Get().FindObjectsOfType<SpecialItem>())
        if (item->State == SpecialItemState::Unpicked) out.push_back(item);
    return out;
}

glm::vec3 Centre(const GameObject& o) {
    if (const auto* c = o.GetComponent<BoxCollider>()) return o.transform().TransformPoint(c->center);
    return o.transform().position();
}

}  // namespace

bool AutoplayBot::IsSpecialBox(const LunchBox& box) {
    if (m_kindOf != &box) {
        m_kindOf = &box;
        m_kindSpecial = box.gameObject().GetComponentInChildren<InsideBoxPlacementColliders>(true) != nullptr;
    }
    return m_kindSpecial;
}

bool AutoplayBot::PlaySpecialBox(LunchBox& box, InputState& next) {
    SpecialItemPlacer* hand = Engine::Get().FindObjectOfType<SpecialItemPlacer>();
    if (!hand) return false;
    const SpecialItem* item = m_specialItem ? m_specialItem->GetComponent<SpecialItem>() : nullptr;
    const PlacementCollider* target = m_specialTarget ? m_specialTarget->GetComponent<PlacementCollider>() : nullptr;

    if (m_held) {
        ++m_carryFrames;
        const bool landed = item && (item->State == SpecialItemState::Placing || item->State == SpecialItemState::Placed);
        const bool missed = !item || (item->State == SpecialItemState::Unpicked && m_carryFrames > kPickFrames);
        if (landed || missed || m_carryFrames > kMaxCarryFrames || !target || !target->gameObject().activeInHierarchy()) {
            Release(next);
            m_specialItem.Reset();
            m_specialTarget.Reset();
            Wait(landed ? 8 : 20);
            return true;
        }
        if (item->State != SpecialItemState::Picked) return true;
        // A moving finger also nudges the hand (the drag reads as the stick): move, then hold still
        // until the hand has settled under the finger, and judge only then.
        if (m_carryFrames % kSettleFrames != 0) return true;
        // Steer what the player sees, the item in the hand, over the outline on the screen.
        const glm::vec3 goal = target->transform().position();
        glm::vec2 from, to;
        if (!ToScreen(item->VisibleCentre(), from) || !ToScreen(goal, to)) return true;
        glm::vec2 step = (to - from) * kSteerGain;
        if (const float len = glm::length(step); len > kMaxSteerPixels) step *= kMaxSteerPixels / len;
        MoveTo(m_pointer + step, next);
        return true;
    }

    // Choose: the first open outline that an item of its own kind can fill, else one that any item
    // of its layer can.
    const std::vector<PlacementCollider*> outlines = OpenOutlines(box);
    const std::vector<SpecialItem*> items = LyingItems();
    SpecialItem* pick = nullptr;
    PlacementCollider* goal = nullptr;
    for (int pass = 0; pass < 2 && !pick; ++pass)
        for (PlacementCollider* o : outlines) {
            const auto fits = [&](const SpecialItem* i) { return pass == 0 ? i->Type() == KindOf(*o) : CodeOf(*i) == CodeOf(*o); };
            if (auto it = std::find_if(items.begin(), items.end(), fits); it != items.end()) {
                pick = *it;
                goal = o;
                break;
            }
        }
    if (!pick) return false;  // between layers, or the items are still on their way back
    glm::vec2 at;
    if (!ToScreen(Centre(pick->gameObject()), at) || EventSystem::IsPointerOverWidget(at)) return false;
    Press(at, next);
    m_specialItem = &pick->gameObject();
    m_specialTarget = &goal->gameObject();
    m_carryFrames = 0;
    return true;
}
