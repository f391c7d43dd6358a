#pragma once
// Moves the camera between the views of a day by playing the camera rig's animator states: the
// placing view when a box has opened (a separate one on tablets), the closed-box view when it
// closes, the showcase view when the showcase begins. Which virtual camera each state makes live,
// and how the brain blends to it, is the rig's content.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "flow/events/game_state.h"
#include "flow/events/lunch_box_state.h"
#include "platform/component.h"
#include "platform/ref.h"

class Animator;
class FieldVisitor;
class VirtualCamera;

class CameraSwitcher : public Component {
    TIFFIN_COMPONENT(CameraSwitcher)

    Ref<VirtualCamera> placefood_Vcam;
    Ref<VirtualCamera> placefoodIpad_Vcam;
    // The closed-box view, framed with the placing views but a little closer to the box.
    Ref<VirtualCamera> winBoxClose_Vcam;
    float closedBoxCloser = 0.5f;  // world units along the view
    Ref<Animator> animator;  // on the same object, found on the first frame

    void OnLunchBoxStateChanged(LunchBoxState state);
    void OnGameStateChanged(GameState state);
    // Frames the box-bound views for the box coming into play: the camera's `position` and
    // `rotation` and its vertical `fieldOfView` (0: the views keep the camera's own lens).
    void FrameBox(glm::vec3 position, glm::quat rotation, float fieldOfView);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;

private:
    void Play(const char* state);
};
