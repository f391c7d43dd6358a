#pragma once
// The showcase's queue of finished boxes. Boxes arrive one by one (in showing order); the first
// shows a frame later, waiting. Each tap on a free place point sends the next box: it flies there
// (critically damped), turns into place, lands and opens, and the following box shows 0.25 s after
// it was sent. A second after the tap that sent the last box the placer is done, and the game
// moves to DayCompleted 6 s later.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "box/lunch_box.h"
#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"
#include "platform/smooth_damp.h"

class FieldVisitor;
class LunchBoxPlacePoint;

enum class LuncBoxPlacerState : int32_t { none = 0, Placing = 1, AllBoxesPlaced = 2 };
TIFFIN_ENUM_NAMES(LuncBoxPlacerState, none, Placing, AllBoxesPlaced)

class LunchBoxPlacer : public Component {
    TIFFIN_COMPONENT(LunchBoxPlacer)

    LuncBoxPlacerState state = LuncBoxPlacerState::none;
    LuncBoxPlacerState State = LuncBoxPlacerState::none;
    std::vector<Ref<LunchBox>> lunchBoxes;  // in the order received, which is the order sent
    glm::vec3 velocityRef{0.0f};
    float m_PlacingDampTime = 0.2f;
    float m_PlacingRotationLerp = 5.0f;
    float m_PlacingStopDist = 0.01f;
    int index = 0;  // the next box to send
    Ref<LunchBox> PlacingLunchBox;  // the box in flight

    void SetLuncboxes(LunchBox* lunchBox);
    void SetPlacePointForLunchBox(LunchBoxPlacePoint* point);
    void ChangeState(LuncBoxPlacerState s);

    bool BoxLeftToSend() const { return index < static_cast<int>(lunchBoxes.size()); }

    // Where a box at `point` rests, turned: the point's own local rotation, or (inverse) facing
    // from the world's origin towards the point.
    static glm::quat RestingRotation(const LunchBoxPlacePoint& point, bool inverse);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    Routine EnableInitialLunchBox();
    Routine EnableNextLunchBoxes();
    Routine CheckForAllBoxesPlaced();
    void PlaceLunchBox();

    int m_placingNumber = 0;  // the flying box's place in the day's order, from 1
};

// The rotation whose forward axis is `forward` and whose up is as near `up` as it can be;
// identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});
