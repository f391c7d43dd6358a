#pragma once
// Holds a fill image for a progress bar; it does nothing by itself.
#include "platform/component.h"

class Image;

class LevelProgressBar : public Component {
    TIFFIN_COMPONENT(LevelProgressBar)

    Ref<Image> fillImage;

    void VisitFields(FieldVisitor& v) override;
};
