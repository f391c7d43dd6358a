#pragma once
// Turns the primary pointer and the on-screen joystick into the game's input events. Nothing else
// reads the pointer buttons: placing, selecting, scrolling and dragging all listen to these events.
// While an interstitial is playing the pointer events stay quiet, so no touch reaches the game
// underneath the advertisement; the joystick and drag values still flow.
#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class Joystick;

class PlayerInput : public Component, public PlayerInputEvents {
    TIFFIN_COMPONENT(PlayerInput)

    // Read every frame; without it no drag value reaches the food shelf.
    Ref<Joystick> m_Joystick;
    // This frame's values after the changed-value filter. The horizontal one is written by both
    // the joystick step and the mouse step, which also share the last value that passed.
    float m_joystickInpHorizontal = 0.0f;
    float m_joystickInpVertical = 0.0f;
    float m_LastValueHorizontal = 0.0f;
    float m_LastValueVertical = 0.0f;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    static bool InterAdPlaying();
    // Passes `raw` when it differs from the last value that passed, else reports 0.
    static float Filter(float raw, float& lastValue);
};

// Tags the player's scene object; no data, no behaviour.
class Player : public Component {
    TIFFIN_COMPONENT(Player)
};
