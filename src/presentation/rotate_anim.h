#pragma once
// Spins its object about one of its own axes: x if set, else y, else z (only the first set axis).
#include "platform/component.h"

class FieldVisitor;

class RotateAnim : public Component {
    TIFFIN_COMPONENT(RotateAnim)

    bool xRot = false;
    bool yRot = false;
    bool zRot = false;
    float rotationSpeed = 0.0f;  // degrees per second

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFrame() override;
};
