#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "box/box_filling.h"
#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/lunch_box.h"
#include "box/lunch_box_part.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "content/day_builder.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "ui/settings_screen_ui.h"
#include "ui/win_screen_ui.h"

namespace {

constexpr int kTapHoldFrames = 2;
constexpr int kReleaseAfterLastItemFrames = 12;  // lets the praise check see the whole stroke
constexpr int kDwellFrames = 24;  // how long to wait over a slot before moving on
constexpr float kTrailStep = 0.025f;  // world units the finger moves per frame

LunchBox* ActiveBox() {
    for (LunchBox* b : Engine::Get().FindObjectsOfType<LunchBox>()) return b;
    return nullptr;
}

std::vector<FoodItemSet*> ShelfSets() { return Engine::Get().FindObjectsOfType<FoodItemSet>(); }

// Where the finger goes to touch an object: the middle of its first collider, else its pivot.
glm::vec3 TouchPoint(const GameObject& o) {
    if (const auto* c = o.GetComponent<BoxCollider>()) return o.transform().TransformPoint(c->center);
    return o.transform().position();
}

// A player touches the game only where no widget covers it (a loading screen, a popup).
bool Uncovered(glm::vec2 at) { return !EventSystem::IsPointerOverWidget(at); }

// Every item in the box has dropped and come (nearly) to rest.
bool FoodHasSettled(const LunchBox& box) {
    for (const Ref<FoodItem>& ref : box.foodItems) {
        const FoodItem* item = ref.Get();
        if (!item || !item->isActiveAndEnabled()) continue;
        if (item->State != FoodItemState::Placed) return false;
        if (const Rigidbody* rb = item->gameObject().GetComponent<Rigidbody>(); rb && glm::length(rb->velocity()) > 0.05f) return false;
    }
    return true;
}

constexpr int kMaxSettleFrames = 240;
constexpr int kCalmFrames = 20;  // the food must stay at rest this long

}  // namespace

AutoplayBot::AutoplayBot(Options options) : m_options(options), m_idle(options.giveUpIdleAfterSeconds) {}

void AutoplayBot::GiveUp(std::string reason) {
    m_gaveUp = true;
    m_reason = std::move(reason);
}

bool AutoplayBot::ToScreen(const glm::vec3& world, glm::vec2& screen) {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 p = cam->WorldToScreenPoint(world);
    screen = {p.x, p.y};
    return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(Screen::width()) &&
           p.y <= static_cast<float>(Screen::height());
}

void AutoplayBot::Press(glm::vec2 at, InputState& next) {
    m_pointer = at;
    next.pointerPosition = at;
    next.pointerDown = !m_held;
    next.pointerHeld = true;
    m_held = true;
}

void AutoplayBot::MoveTo(glm::vec2 at, InputState& next) {
    m_pointer = at;
    next.pointerPosition = at;
}

void AutoplayBot::Release(InputState& next) {
    if (!m_held) return;
    next.pointerPosition = m_pointer;
    next.pointerUp = true;
    next.pointerHeld = false;
    m_held = false;
    m_stroke.clear();
    m_trail.clear();
}

bool AutoplayBot::TapScreen(glm::vec2 screen, InputState& next) {
    Press(screen, next);
    m_releaseHold = kTapHoldFrames;
    return true;
}

void AutoplayBot::Poll(int64_t frame, const InputState& previous, InputState& next) {
    (void)frame;
    (void)previous;
    if (m_gaveUp) {
        Release(next);
        return;
    }
    next.pointerPosition = m_pointer;
    if (m_releaseHold > 0) {
        if (--m_releaseHold == 0) Release(next);
        return;
    }
    if (m_waitFrames > 0) {
        --m_waitFrames;
        return;
    }
    Decide(next);
}

void AutoplayBot::Decide(InputState& next) {
    Engine& engine = Engine::Get();

    // The win screen's Next button, once it shows and can be pressed.
    if (WinScreenUI* win = engine.FindObjectOfType<WinScreenUI>()) {
        Button* nextButton = win->m_Next_Button.Get();
        if (nextButton && nextButton->isActiveAndEnabled() && nextButton->interactable) {
            m_idle.Offered(engine.time());
            if (m_held) return Release(next);
            if (const auto* rect = nextButton->gameObject().GetComponent<RectTransform>()) {
                TapScreen(rect->screenRect().center(), next);
                Wait(30);
            }
            return;
        }
    }

    // A Settings screen left open (a stray press on a gear): the bot closes it, as a player would.
    if (SettingsScreenUI* settings = engine.FindObjectOfType<SettingsScreenUI>(); settings && settings->isOpen()) {
        m_idle.Offered(engine.time());
        if (m_held) return Release(next);
        const Button* close = settings->m_Close_Button.Get();
        if (close && close->isActiveAndEnabled())
            if (const auto* rect = close->gameObject().GetComponent<RectTransform>()) {
                TapScreen(rect->screenRect().center(), next);
                Wait(10);
            }
        return;
    }

    if (PressPopupButton(next)) return;
    if (PlayShowcase(next)) return;

    LunchBox* box = ActiveBox();
    if (box && box->State != LunchBoxState::FinishClosed) m_idle.Offered(engine.time());
    if (m_idle.Expired(engine.time())) {
        GiveUp("gave up after " + std::to_string(static_cast<int>(m_idle.limit())) + " s of game time with nothing to do: " +
               (box ? "box " + box->gameObject().name + " " + ToString(box->State) : std::string("no lunch box")) + ", " +
               DescribeWhatIsShown());
        Log::Error("Autoplay " + m_reason);
        Release(next);
        return;
    }
    if (!box) {
        Release(next);
        return;
    }
    if (box != m_box) {
        m_box = box;
        m_boxStarted = engine.time();
        m_usedFloor.clear();
    }
    if (box->State != LunchBoxState::FinishClosed && engine.time() - m_boxStarted > m_options.giveUpAfterSeconds) {
        m_gaveUp = true;
        m_reason = "gave up on box " + box->gameObject().name + " after " + std::to_string(static_cast<int>(m_options.giveUpAfterSeconds)) +
                   " s of game time in state " + ToString(box->State);
        // What the bot saw, for whoever looks into it.
        std::string seen;
        for (FoodItemSet* set : ShelfSets())
            seen += "\n  set " + set->gameObject().Path() + ": " + std::to_string(set->ItemIndex()) + "/" +
                    std::to_string(set->NumberOfFoodItems()) + (set->IsSelected() ? " selected" : "");
        for (Placement* p : box->gameObject().GetComponentsInChildren<Placement>(true))
            seen += "\n  slot " + p->gameObject().name + " " + ToString(p->Type()) + ": " + ToString(p->State) +
                    (p->gameObject().activeSelf() ? " shown" : "");
        for (const Ref<FoodItem>& ref : box->foodItems)
            if (const FoodItem* item = ref.Get()) {
                const glm::vec3 at = item->transform().position();
                seen += "\n  food " + item->gameObject().name + " at " + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
                        std::to_string(at.z);
            }
        Log::Error("Autoplay " + m_reason + seen);
        Release(next);
        return;
    }

    switch (box->State) {
        case LunchBoxState::StartClosed: {
            if (m_held) return Release(next);
            for (LunchBoxPart* part : box->gameObject().GetComponentsInChildren<LunchBoxPart>()) {
                if (part->Part() != LunchBoxParts::LidBody) continue;
                glm::vec2 at;
                if (ToScreen(TouchPoint(part->gameObject()), at) && Uncovered(at)) {
                    TapScreen(at, next);
                    Wait(20);
                }
                return;
            }
            return;
        }
        case LunchBoxState::Opened:
            if (IsSpecialBox(*box)) PlaySpecialBox(*box, next);
            else PlayBox(*box, next);
            return;
        default: Release(next); return;
    }
}

bool AutoplayBot::PlayBox(LunchBox& box, InputState& next) {
    FoodItemSet* target = nullptr;
    for (FoodItemSet* s : ShelfSets())
        if (!s->IsEmpty() && s->MyFoodItem()) {
            target = s;
            break;
        }
    if (!target) {
        // Everything is packed: the box closes by itself.
        if (m_held && m_releaseHold == 0) m_releaseHold = kReleaseAfterLastItemFrames;
        return false;
    }
    if (!target->IsSelected()) {
        if (m_held && m_scrollSteps > 0) return ScrollShelfTowards(target->transform().position(), next);
        if (m_held) {
            Release(next);
            return true;
        }
        // Watch the food land before picking the next set: where it lies decides which slots
        // are still free.
        m_calmFrames = FoodHasSettled(box) ? m_calmFrames + 1 : 0;
        if (m_calmFrames < kCalmFrames && ++m_settleFrames < kMaxSettleFrames) return true;
        m_settleFrames = 0;
        return SelectSet(*target, next);
    }
    const FoodItemData& food = target->MyFoodItem()->Data();
    return food.RequiredPlacementType == PlacementType::none ? LayFreeFood(box, *target, next) : PlaceSlotFood(box, *target, next);
}

bool AutoplayBot::SelectSet(FoodItemSet& set, InputState& next) {
    const glm::vec3 world = TouchPoint(set.gameObject());
    glm::vec2 at;
    const bool visible = ToScreen(world, at);
    Log::Debug("Autoplay: picking " + set.gameObject().Path() + " at screen " + std::to_string(static_cast<int>(at.x)) + "," +
               std::to_string(static_cast<int>(at.y)));
    const float margin = 0.05f * static_cast<float>(Screen::width());
    if (!visible || at.x < margin || at.x > static_cast<float>(Screen::width()) - margin)
        return ScrollShelfTowards(set.transform().position(), next);
    if (!Uncovered(at)) return false;
    TapScreen(at, next);
    Wait(8);
    return true;
}

bool AutoplayBot::ScrollShelfTowards(const glm::vec3& world, InputState& next) {
    // Drag along the shelf, pressing on the shelf itself (the row the sets stand on): the finger
    // goes the way the shelf should move.
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 p = cam->WorldToScreenPoint(world);
    const float w = static_cast<float>(Screen::width());
    const float y = std::clamp(p.y, 0.05f * static_cast<float>(Screen::height()), 0.45f * static_cast<float>(Screen::height()));
    const float direction = p.x > w * 0.5f ? -1.0f : 1.0f;
    if (!m_held) {
        Press({w * 0.5f, y}, next);
        m_scrollSteps = 1;
        return true;
    }
    // Stop once the set has come well into view (or the finger has gone far enough).
    const bool inView = p.z > 0.0f && p.x > 0.25f * w && p.x < 0.75f * w;
    if (inView || ++m_scrollSteps > 40) {
        m_scrollSteps = 0;
        Release(next);
        Wait(4);
        return true;
    }
    MoveTo(m_pointer + glm::vec2(direction * 0.01f * w, 0.0f), next);
    return true;
}

bool AutoplayBot::PlaceSlotFood(LunchBox& box, FoodItemSet& set, InputState& next) {
    const FoodItemData& food = set.MyFoodItem()->Data();
    if (!m_held) {
        // Plan one stroke over every free slot of the footprint (as many as there is food), or,
        // when none is free, onto one slot that still takes food on top.
        const int remaining = set.NumberOfFoodItems() - set.ItemIndex();
        std::vector<SlotState> slots;
        std::vector<const PlacementPoint*> points;
        for (Placement* p : box.gameObject().GetComponentsInChildren<Placement>()) {
            const PlacementPoint* point = p->gameObject().GetComponentInChildren<PlacementPoint>();
            const bool free = p->State == PlacementState::none || p->State == PlacementState::NotUsed;
            slots.push_back({p->Type(), point && free, point && p->State == PlacementState::Used && p->CanBeStacked});
            points.push_back(point);
        }
        m_stroke.clear();
        for (size_t k : ChooseSlots(slots, food.RequiredPlacementType, food.CanStack, remaining))
            m_stroke.push_back(TouchPoint(points[k]->gameObject()));
        if (m_stroke.empty()) {
            Wait(30);  // food may still be settling off a slot
            return false;
        }
        glm::vec2 at;
        if (!ToScreen(m_stroke.front(), at) || !Uncovered(at)) return false;
        Press(at, next);
        m_strokeAt = 0;
        m_dwell = 0;
        m_itemsBefore = set.ItemIndex();
        return true;
    }
    if (set.IsEmpty()) {
        m_releaseHold = kReleaseAfterLastItemFrames;
        return true;
    }
    if (set.ItemIndex() > m_itemsBefore || ++m_dwell > kDwellFrames) {
        m_itemsBefore = set.ItemIndex();
        m_dwell = 0;
        if (++m_strokeAt >= m_stroke.size()) {
            Release(next);
            Wait(6);
            return true;
        }
        glm::vec2 at;
        if (ToScreen(m_stroke[m_strokeAt], at)) MoveTo(at, next);
    }
    return true;
}

bool AutoplayBot::LayFreeFood(LunchBox& box, FoodItemSet& set, InputState& next) {
    const FoodItemData& food = set.MyFoodItem()->Data();
    if (!m_held) {
        // Floor cells that no slot covers (slots show where slot food goes; the rest is free).
        const GameObject* floor = nullptr;
        for (LunchBoxPart* part : box.gameObject().GetComponentsInChildren<LunchBoxPart>())
            if (part->Part() == LunchBoxParts::BoxInsideGround) floor = &part->gameObject();
        if (!floor) return false;
        const glm::vec3 centre = floor->transform().position();
        const glm::vec3 half = floor->transform().lossyScale() * 0.5f;
        const std::vector<Placement*> slots = box.gameObject().GetComponentsInChildren<Placement>(true);
        const auto free = [&](const glm::vec3& p) {
            for (const Placement* s : slots) {
                const glm::vec3 local = p - s->transform().position();
                const glm::vec2 half = FootprintSize(s->Type()) * (kCellSize * 0.5f);
                if (std::abs(local.x) < half.x && std::abs(local.z) < half.y) return false;
            }
            for (const glm::vec3& u : m_usedFloor)
                if (glm::distance(u, p) < 0.3f) return false;
            return true;
        };
        // The first free column of cells, walked away from the player. The floor reaches under
        // the walls; the cells are what lies between them.
        m_trail.clear();
        const float cell = kCellSize;
        const int columns = std::max(1, static_cast<int>(std::lround((2.0f * half.x - 0.14f) / cell)));
        const int rows = std::max(1, static_cast<int>(std::lround((2.0f * half.z - 0.14f) / cell)));
        for (int i = 0; i < columns && m_trail.empty(); ++i)
            for (int j = 0; j < rows; ++j) {
                const glm::vec3 p{centre.x + (i + 0.5f - columns * 0.5f) * cell, 0.0f, centre.z + (j + 0.5f - rows * 0.5f) * cell};
                if (free(p)) m_trail.push_back(p);
                else if (!m_trail.empty()) break;
            }
        if (m_trail.empty()) {
            m_usedFloor.clear();  // every cell had food laid on it: go round again
            Wait(10);
            return false;
        }
        glm::vec2 at;
        if (!ToScreen(m_trail.front(), at) || !Uncovered(at)) return false;
        Press(at, next);
        m_trailAt = 0;
        if (food.TapAndReleaseToPlaceOnly) {
            // Such food is laid one per release: a tap per cell.
            m_usedFloor.push_back(m_trail.front());
            m_releaseHold = kTapHoldFrames;
        }
        return true;
    }
    if (set.IsEmpty()) {
        m_releaseHold = kReleaseAfterLastItemFrames;
        return true;
    }
    // Drag along the trail a little each frame.
    if (m_trailAt + 1 >= m_trail.size()) {
        for (const glm::vec3& p : m_trail) m_usedFloor.push_back(p);
        Release(next);
        Wait(4);
        return true;
    }
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 from = m_trail[m_trailAt], to = m_trail[m_trailAt + 1];
    // Where the finger is now, on the floor, and one step further along the trail.
    const Ray ray = cam->ScreenPointToRay(m_pointer);
    const float t = std::abs(ray.direction.y) > 1e-4f ? -ray.origin.y / ray.direction.y : 0.0f;
    glm::vec3 here = ray.GetPoint(t);
    here.y = 0.0f;
    const glm::vec3 along = glm::normalize(to - from);
    glm::vec3 target = here + along * kTrailStep;
    if (glm::dot(target - from, along) >= glm::length(to - from)) {
        target = to;
        ++m_trailAt;
    }
    glm::vec2 at;
    if (ToScreen(target, at)) MoveTo(at, next);
    return true;
}
