#pragma once
// A hand image that slides along with the finger while it is held (for filming the game); the
// Space key switches it on and off, with developer keys only.
#include "platform/component.h"

class RectTransform;

class HandMovement : public Component {
    TIFFIN_COMPONENT(HandMovement)

    Ref<RectTransform> HandRect;
    Ref<GameObject> dashText;  // nothing reads it
    Ref<GameObject> hand;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFrame() override;
};
