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
    Ref<VirtualCamera> winBoxClose_Vcam;  // the closed-box view
    Ref<Animator> animator;  // on the same object, found on the first frame

    void OnLunchBoxStateChanged(LunchBoxState state);
    void OnGameStateChanged(GameState state);
    // Where one box-bound view stands.
    struct BoxView {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // Frames the box-bound views for the box in play: the phone's and the tablet's placing views
    // and the closed-box view, with the vertical `fieldOfView` (0: the views keep the camera's own
    // lens).
    void FrameBox(const BoxView& phone, const BoxView& tablet, const BoxView& closed, float fieldOfView);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void Play(const char* state);
};
