#pragma once
// Shows the on-screen joystick's pad only where the player steers with it: in special levels. In a
// regular level the joystick still reads the pointer (it carries the shelf's drag) but its ring
// must not appear over the shelf.
#include "flow/events/flow_events.h"
#include "flow/events/mini_level_types.h"
#include "platform/component.h"

class JoystickShower : public Component {
    TIFFIN_COMPONENT(JoystickShower)

    void OnMiniLvlState(MiniLevelState state, MiniLevelType type);

protected:
    void OnActivate() override;
};
