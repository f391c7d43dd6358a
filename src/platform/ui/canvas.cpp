/*
 * Works out how many pixels a canvas unit takes and, from that, the screen's size in units. The
 * result is kept until the screen or a setting differs from the remembered one.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "platform/screen.h"

float Canvas::scaleFactor() const {
    const glm::vec2 screen = Screen::size();
    ScaleMemo& memo = m_scaleMemo;
    if (!memo.valid || memo.screen != screen || memo.reference != referenceResolution || memo.match != matchWidthOrHeight)
        memo = {screen, referenceResolution, matchWidthOrHeight, ScaleFactorFor(screen, referenceResolution, matchWidthOrHeight), true};
    return memo.scale;
}

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight) {
    // A zero or negative side has no usable logarithm; 1 also keeps size() from dividing by zero.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // On 2160 x 2340 against 1080 x 2340 the logs are 1 and 0, so a match of 0.5 gives 2^0.5,
    // about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

ScreenRect Canvas::pixelRect() const { return {glm::vec2(0.0f), Screen::size()}; }

glm::vec2 Canvas::size() const { return Screen::size() / scaleFactor(); }

void Canvas::VisitFields(FieldVisitor& v) {
    v.Field("sortOrder", sortOrder);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}
