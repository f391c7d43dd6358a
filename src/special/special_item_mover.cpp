/*
 * Stores the latest joystick deflection from the input events and, once per frame, turns it into a
 * local x and z step while the placer on the same object is in PickedItem. The events only write
 * two numbers and OnFrame does the moving, so a stick held still keeps the object moving until the
 * release event zeroes them.
 */
#include "special/special_item_mover.h"

#include "flow/events/placing_events.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "special/special_item_placer.h"

void SpecialItemMover::VisitFields(FieldVisitor& v) {
    v.Field("moveSpeed", moveSpeed);
    v.Field("xClamp_Positive", xClamp_Positive);
    v.Field("xClamp_Negative", xClamp_Negative);
    v.Field("ZClamp_Positive", ZClamp_Positive);
    v.Field("zClamp_Negative", zClamp_Negative);
}

void SpecialItemMover::OnActivate() {
    Listen<&SpecialItemMover::SetJoystickValues>(PlayerInputEvents::s_JoystickInp_event);
    Listen<&SpecialItemMover::ResetJoystickValues>(PlayerInputEvents::s_OnUserReleasedInp_event);
}

void SpecialItemMover::OnFirstFrame() { specialItemPlacer_ref = gameObject().GetComponent<SpecialItemPlacer>(); }

void SpecialItemMover::SetJoystickValues(float horizontal, float vertical) {
    joystickHorizonal = horizontal;
    joystickVertical = vertical;
}

void SpecialItemMover::ResetJoystickValues() {
    joystickHorizonal = 0.0f;
    joystickVertical = 0.0f;
}

void SpecialItemMover::OnFrame() {
    const SpecialItemPlacer* placer = specialItemPlacer_ref.Get();
    if (!placer || placer->State != SpecialItemPlacerState::PickedItem) return;
    const float step = moveSpeed * static_cast<float>(Engine::Get().deltaTime());
    glm::vec3 p = transform().localPosition();
    // Scaled by frame time to keep the speed independent of frame rate: moveSpeed 5 over a 0.02 s
    // frame gives a step of 0.1, and half deflection moves 0.05.
    p += glm::vec3(joystickHorizonal * step, 0.0f, joystickVertical * step);
    if (p.x > xClamp_Positive) p.x = xClamp_Positive;
    // The negative limits are negated here, so a zClamp_Negative of 2 stops z at -2.
    if (p.x < -xClamp_Negative) p.x = -xClamp_Negative;
    if (p.z > ZClamp_Positive) p.z = ZClamp_Positive;
    if (p.z < -zClamp_Negative) p.z = -zClamp_Negative;
    transform().SetLocalPosition(p);
}
