#pragma once
#include "platform/component.h"

class Collider;

// A trigger-volume test helper: a placement point inside the volume loses its mesh while it is in.
class TestCollisionCheck : public Component {
    TIFFIN_COMPONENT(TestCollisionCheck)

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
