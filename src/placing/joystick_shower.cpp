/*
 * Sets the joystick's visible flag from the mini-level's type on WaitingForInput and Playing;
 * other states leave it alone, and an object without a Joystick is skipped.
 */
#include "placing/joystick_shower.h"

#include "platform/game_object.h"
#include "platform/joystick.h"

void JoystickShower::OnActivate() { Listen<&JoystickShower::OnMiniLvlState>(MiniLevelEvents::s_OnStateChanged_event); }

void JoystickShower::OnMiniLvlState(MiniLevelState state, MiniLevelType type) {
    if (state != MiniLevelState::WaitingForInput && state != MiniLevelState::Playing) return;
    if (Joystick* joystick = gameObject().GetComponent<Joystick>()) joystick->visible = type == MiniLevelType::SpecialLevel;
}
