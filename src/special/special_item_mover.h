#pragma once
// Lets the on-screen joystick nudge the hand while it carries an item, inside a rectangle of its
// local x and z (given as positive magnitudes on each side).
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class SpecialItemPlacer;

class SpecialItemMover : public Component {
    TIFFIN_COMPONENT(SpecialItemMover)

    Ref<SpecialItemPlacer> specialItemPlacer_ref;
    float moveSpeed = 5.0f;  // local units per second at full deflection
    float xClamp_Positive = 0.0f;
    float xClamp_Negative = 0.0f;
    float ZClamp_Positive = 0.0f;
    float zClamp_Negative = 0.0f;
    float joystickHorizonal = 0.0f;
    float joystickVertical = 0.0f;

    void SetJoystickValues(float horizontal, float vertical);
    void ResetJoystickValues();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};
