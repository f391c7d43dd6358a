/*
 * Turns box and game state events into animator states, and separately places the virtual cameras
 * of the box-bound views. The two paths share only the view references: the event handlers choose
 * which state plays, while FrameBox writes each view's pose and lens and plays nothing. A new
 * framing therefore changes where a view stands, not which state is playing.
 */
#include "presentation/camera_switcher.h"

#include "flow/events/box_events.h"
#include "flow/events/flow_events.h"
#include "platform/animator.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/virtual_camera.h"
#include "presentation/device_type_checker.h"

void CameraSwitcher::VisitFields(FieldVisitor& v) {
    v.Field("placefood_Vcam", placefood_Vcam);
    v.Field("placefoodIpad_Vcam", placefoodIpad_Vcam);
    v.Field("winBoxClose_Vcam", winBoxClose_Vcam);
}

void CameraSwitcher::OnActivate() {
    Listen<&CameraSwitcher::OnLunchBoxStateChanged>(LunchBoxEvents::s_OnStateChanged_event);
    Listen<&CameraSwitcher::OnGameStateChanged>(GameManagerEvents::s_OnStateChanged_event);
}

void CameraSwitcher::OnFirstFrame() { animator = gameObject().GetComponent<Animator>(); }

void CameraSwitcher::Play(const char* state) {
    // A box may change state before the rig's first frame; the animator is on the same object.
    if (!animator) animator = gameObject().GetComponent<Animator>();
    if (animator) animator->Play(state);
}

void CameraSwitcher::OnLunchBoxStateChanged(LunchBoxState state) {
    switch (state) {
        case LunchBoxState::Opened:
            // Asked anew on every box: the screen is what it is now.
            if (DeviceTypeChecker::GetDeviceType() == ENUM_Device_Type::Tablet) {
                // Only the tablet branch touches the enabled flags, and it does so before the
                // state plays; a phone just plays its state.
                if (placefood_Vcam) placefood_Vcam->SetEnabled(false);
                if (placefoodIpad_Vcam) placefoodIpad_Vcam->SetEnabled(true);
                Play("PlaceFoodIpad");
            } else {
                Play("PlaceFood");
            }
            break;
        case LunchBoxState::Close: Play("WinBoxClose"); break;
        // Any other box state leaves the last played view as it is.
        default: break;
    }
}

void CameraSwitcher::OnGameStateChanged(GameState state) {
    if (state == GameState::ShowCaseLunchBoxes) Play("ShowCase");
}

void CameraSwitcher::FrameBox(const BoxView& phone, const BoxView& tablet, const BoxView& closed, float fieldOfView) {
    const auto frame = [&](const Ref<VirtualCamera>& view, const BoxView& pose) {
        // A view left unset in the scene is skipped on its own, so the remaining ones are still
        // framed.
        if (!view) return;
        view->transform().SetRotation(pose.rotation);
        view->transform().SetPosition(pose.position);
        view->fieldOfView = fieldOfView;  // none (0): the view keeps the camera's own
    };
    frame(placefood_Vcam, phone);
    frame(placefoodIpad_Vcam, tablet);
    frame(winBoxClose_Vcam, closed);
}
