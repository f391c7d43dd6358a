#pragma once
// The root of an overlay interface: it covers the whole screen, and its widgets are laid out in
// canvas units of a reference phone (1080 x 2340 portrait) scaled to the real screen. The scale
// blends between matching the width (0) and the height (1) in log space, so a screen twice as
// wide and half as tall keeps the same scale at 0.5. Higher sort orders draw, and take touches,
// on top.
//
// A Canvas below another canvas is not a second overlay: it lays out like any other child of
// the outer one.
#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

class Canvas : public Component {
    TIFFIN_COMPONENT(Canvas)

    static constexpr glm::vec2 kReferenceResolution{1080.0f, 2340.0f};

    int sortOrder = 0;
    glm::vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 0.5f;

    // Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    // Pixels per canvas unit of a canvas with `reference` and `match` on a screen of `screen` pixels.
    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);
    // The whole screen, in pixels.
    ScreenRect pixelRect() const;
    // The screen's size in canvas units.
    glm::vec2 size() const;

    void VisitFields(FieldVisitor& v) override;

private:
    // The last scale worked out and what it was worked out from: every widget's layout asks for
    // it, and the screen and the settings change far less often than once a frame.
    struct ScaleMemo {
        glm::vec2 screen{0.0f};
        glm::vec2 reference{0.0f};
        float match = -1.0f;
        float scale = 1.0f;
        bool valid = false;
    };
    mutable ScaleMemo m_scaleMemo;
};
