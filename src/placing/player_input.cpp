#include "placing/player_input.h"

#include "flow/game_manager.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/log.h"

void PlayerInput::VisitFields(FieldVisitor& v) {
    v.Field("m_Joystick", m_Joystick);
    v.Field("m_joystickInpHorizontal", m_joystickInpHorizontal);
    v.Field("m_joystickInpVertical", m_joystickInpVertical);
    v.Field("m_LastValueHorizontal", m_LastValueHorizontal);
    v.Field("m_LastValueVertical", m_LastValueVertical);
}

// Without a game manager nothing can be showing an interstitial; reading input must not create one.
bool PlayerInput::InterAdPlaying() {
    return GameManager::HasInstance() && GameManager::Instance()->InterAdState == InterAdState::InterAdStarted;
}

// A value held still is reported once: raw readings 0.4, 0.4, 0.0 after a last value of 0 give
// 0.4, 0, 0. The stored value changes only when a reading passes.
float PlayerInput::Filter(float raw, float& lastValue) {
    if (raw != lastValue) {
        lastValue = raw;
        return raw;
    }
    return 0.0f;
}

void PlayerInput::OnFirstFrame() {
    if (!m_Joystick) Log::Warning("PlayerInput on " + gameObject().Path() + " has no joystick: the shelf cannot be dragged");
}

void PlayerInput::OnFrame() {
    if (Input::GetMouseButtonDown(0)) m_pressShielded = Shielded();
    const bool reaches = PointerReachesGame();
    if (reaches && Input::GetMouseButton(0)) s_OnUserTapandHoldingInp_event.Raise();
    // A press and release in the same frame counts as a tap only.
    if (reaches && Input::GetMouseButtonDown(0)) s_OnUserTapInp_event.Raise();
    else if (reaches && Input::GetMouseButtonUp(0)) s_OnUserReleasedInp_event.Raise();

    // Horizontal: what last frame's mouse step left; vertical: last frame's joystick step.
    s_JoystickInp_event.Raise(m_joystickInpHorizontal, m_joystickInpVertical);

    Joystick* joystick = m_Joystick.Get();
    if (!joystick) return;
    m_joystickInpHorizontal = Filter(joystick->Horizontal(), m_LastValueHorizontal);
    m_joystickInpVertical = Filter(joystick->Vertical(), m_LastValueVertical);

    s_OnMouseXDrag_event.Raise(m_joystickInpHorizontal);

    m_joystickInpHorizontal = Filter(Input::GetAxis("Mouse X"), m_LastValueHorizontal);
}

void PlayerInput::OnPhysicsStep() {
    // The frame's physics steps come before its OnFrame: the press is judged where it goes down.
    if (Input::GetMouseButtonDown(0)) m_pressShielded = Shielded();
    if (Input::GetMouseButton(0) && PointerReachesGame()) s_OnUserTapandHoldingInp_FixedUpdate_event.Raise();
}

void PlayerInput::OnLateFrame() {
    if (Input::GetMouseButton(0) && PointerReachesGame()) s_OnUserTapandHoldingInp_LateUpdate_event.Raise();
}
