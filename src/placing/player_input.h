#pragma once
// Turns the primary pointer and the on-screen joystick into the game's input events. Nothing else
// reads the pointer buttons: placing, selecting, scrolling and dragging all listen to these events.
// While an interstitial is playing the pointer events stay quiet, so no touch reaches the game
// underneath the advertisement; the joystick and drag values still flow. The same holds for a
// press that goes down while a screen over the game shields it (the Settings panel): the whole
// press, down to its release, belongs to that screen's buttons.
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
    bool m_pressShielded = false;  // the press held now went down while a screen shielded the game

    // A screen over the game (the Settings panel) keeps the presses that start while it shows.
    static void SetShielded(bool shielded) { ShieldedFlag() = shielded; }
    static bool Shielded() { return ShieldedFlag(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    static bool InterAdPlaying();
    static bool& ShieldedFlag() {
        static bool shielded = false;
        return shielded;
    }
    // Whether the pointer's events reach the game this frame.
    bool PointerReachesGame() const { return !InterAdPlaying() && !m_pressShielded; }
    // Passes `raw` when it differs from the last value that passed, else reports 0.
    static float Filter(float raw, float& lastValue);
};

// Tags the player's scene object; no data, no behaviour.
class Player : public Component {
    TIFFIN_COMPONENT(Player)
};
