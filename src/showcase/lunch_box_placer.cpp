/*
 * Queues finished boxes and flies them one at a time to the places the player taps. SetLuncboxes
 * fills the list, SetPlacePointForLunchBox puts the box at index into PlacingLunchBox, and OnFrame
 * moves it until PlaceLunchBox lands it and empties that reference. Boxes before index are sent,
 * the rest wait. The routines read index after their wait, so they see a tap made meanwhile.
 */
#include "showcase/lunch_box_placer.h"

#include <algorithm>
#include <cmath>

#include "box/lunch_box.h"
#include "flow/events/flow_events.h"
#include "flow/game_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "showcase/lunch_box_place_offset.h"
#include "showcase/lunch_box_place_point.h"
#include "special/inside_box_placement_colliders.h"
#include "special/special_item.h"

// Builds three axes at right angles: z along forward, x from up and z, y from those two. A forward
// of (0, 0, 5) gives z (0, 0, 1), x (1, 0, 0) and y (0, 1, 0), which is the identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::length(forward) < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // Here up and z are parallel and their cross product has no length to normalize. With the
    // default up, z (0, 1, 0) and z (0, -1, 0) both get x (1, 0, 0).
    if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(0.0f, 0.0f, -1.0f) * glm::sign(z.y), z);  // straight up or down
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void LunchBoxPlacer::VisitFields(FieldVisitor& v) {
    v.Field("m_PlacingDampTime", m_PlacingDampTime, kSeconds);
    v.Field("m_PlacingRotationLerp", m_PlacingRotationLerp);
    v.Field("m_PlacingStopDist", m_PlacingStopDist);
}

void LunchBoxPlacer::OnActivate() { Listen<&LunchBoxPlacer::SetLuncboxes>(LevelManagerEvents::s_SendLunchBox_event); }

void LunchBoxPlacer::ChangeState(LuncBoxPlacerState s) {
    if (s != State) state = State = s;
}

void LunchBoxPlacer::SetLuncboxes(LunchBox* lunchBox) {
    if (!lunchBox) return;
    if (std::find(lunchBoxes.begin(), lunchBoxes.end(), lunchBox) == lunchBoxes.end()) lunchBoxes.emplace_back(lunchBox);
    StartRoutine(EnableInitialLunchBox());
}

Routine LunchBoxPlacer::EnableInitialLunchBox() {
    co_await NextFrame();
    // Once a box has been sent, index is past 0 and a late arrival must not show the front box
    // again.
    if (index == 0 && !lunchBoxes.empty() && lunchBoxes.front()) lunchBoxes.front()->gameObject().SetActive(true);
}

void LunchBoxPlacer::SetPlacePointForLunchBox(LunchBoxPlacePoint* point) {
    if (point && BoxLeftToSend()) {
        LunchBox* box = lunchBoxes[index].Get();
        if (box && box->PlaceState == LunchBoxShowCaseState::NoPlacePoint) {
            box->SetLunchBoxPlacePoint(point);
            box->gameObject().SetActive(true);
            PlacingLunchBox = box;
            m_placingNumber = index + 1;  // the boxes come in the day's order
            box->ChangeShowCaseState(LunchBoxShowCaseState::AddedPlacePoint);
            // The routine reads index only after its wait, so it finds the value raised below and
            // shows the following box, not this one.
            StartRoutine(EnableNextLunchBoxes());
            ++index;
        }
    }
    StartRoutine(CheckForAllBoxesPlaced());
}

Routine LunchBoxPlacer::EnableNextLunchBoxes() {
    co_await Wait(0.25);
    if (BoxLeftToSend() && lunchBoxes[index]) lunchBoxes[index]->gameObject().SetActive(true);
}

Routine LunchBoxPlacer::CheckForAllBoxesPlaced() {
    co_await NextFrame();
    if (BoxLeftToSend()) co_return;
    co_await Wait(1.0);
    ChangeState(LuncBoxPlacerState::AllBoxesPlaced);
    if (State == LuncBoxPlacerState::AllBoxesPlaced) {
        GameManager::Instance()->ChangeGameState(GameState::DayCompleted, 6.0f);
        // A last box still in flight is reached through PlacingLunchBox, not the list, so it can
        // still land.
        lunchBoxes.clear();
    }
}

glm::quat LunchBoxPlacer::RestingRotation(const LunchBoxPlacePoint& point, bool inverse) {
    return inverse ? LookRotation(point.transform().position()) : point.transform().localRotation();
}

void LunchBoxPlacer::OnFrame() {
    if (PlacingLunchBox) PlaceLunchBox();
}

void LunchBoxPlacer::PlaceLunchBox() {
    LunchBox& box = *PlacingLunchBox;
    auto* point = dynamic_cast<LunchBoxPlacePoint*>(box.BoxPlacePoint.Get());
    const LunchBoxPlaceOffset* offset = box.gameObject().GetComponent<LunchBoxPlaceOffset>();
    // A box without its resting offset, or whose point has gone, cannot be flown (content
    // validation makes sure every box has one).
    if (!point || !offset) return;
    const float dt = static_cast<float>(Engine::Get().deltaTime());
    Transform& t = box.transform();
    const glm::vec3 target = point->transform().position() + offset->Offset();
    const glm::vec3 position = SmoothDamp(t.position(), target, velocityRef, m_PlacingDampTime, dt);
    t.SetPosition(position);
    const glm::quat rotation = RestingRotation(*point, offset->UseInverseRotation());
    // The share of the remaining turn grows with the frame time: 5 * 0.02 s gives a tenth. The
    // clamp keeps a frame longer than 0.2 s from turning past the goal.
    t.SetLocalRotation(glm::normalize(glm::slerp(t.localRotation(), rotation, std::clamp(m_PlacingRotationLerp * dt, 0.0f, 1.0f))));
    if (glm::distance(position, target) >= m_PlacingStopDist) return;

    // Damping and slerp only approach their goals, so the last gap in place and turn is closed at
    // once before the box opens.
    t.SetPosition(target);
    t.SetLocalRotation(offset->UseInverseRotation() ? rotation : point->transform().localRotation());
    box.ChangeShowCaseState(LunchBoxShowCaseState::Placed);
    box.ChangeState(LunchBoxState::Open, 0.0f);
    // A special box shows the items laid on its outlines.
    int shown = box.ShowFoodAtRest();
    if (const auto* driver = box.gameObject().GetComponentInChildren<InsideBoxPlacementColliders>(true))
        for (const Ref<SpecialItem>& item : driver->placedItems) shown += item ? 1 : 0;
    Log::Info("Showcased box " + std::to_string(m_placingNumber) + " with " + std::to_string(shown) + " food items");
    PlacingLunchBox.Reset();
}
