/*
 * Derives the scale between canvas units and pixels from the current screen on each call, so a
 * resize needs no notification.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "platform/screen.h"

float Canvas::scaleFactor() const {
    const glm::vec2 screen = Screen::size();
    // The logarithms below need positive ratios, so an unset size falls back to one pixel per
    // unit.
    if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // A 2160 x 2340 screen at match 0.5 has logs 1 and 0, giving 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

ScreenRect Canvas::pixelRect() const { return {glm::vec2(0.0f), Screen::size()}; }

glm::vec2 Canvas::size() const { return Screen::size() / scaleFactor(); }

void Canvas::VisitFields(FieldVisitor& v) {
    v.Field("sortOrder", sortOrder);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}
