#pragma once
// A screen-space image that follows the pointer every frame while it is shown (the hand that
// shows where the finger is). It never takes touches itself: it is always under the finger.
#include <glm/vec2.hpp>

#include "platform/component.h"

class PointerImage : public Component {
    TIFFIN_COMPONENT(PointerImage)

    glm::vec2 offset{0.0f, 0.0f};  // canvas units from the pointer to the image's pivot

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override { Follow(); }
    void OnFrame() override { Follow(); }

private:
    void Follow();
};
