#pragma once
// A picture on a canvas filling the object's rect: a named sprite (or a plain rectangle when
// none) tinted by `color`. A filled image shows only `fillAmount` of itself, cut horizontally,
// vertically or as a clock hand sweeping 90, 180 or 360 degrees: progress bars.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ui/rect.h"

enum class ImageFillMethod : int32_t { None = 0, Horizontal, Vertical, Radial90, Radial180, Radial360 };
TIFFIN_ENUM_NAMES(ImageFillMethod, None, Horizontal, Vertical, Radial90, Radial180, Radial360)

class Image : public Component {
    TIFFIN_COMPONENT(Image)

    std::string sprite;  // "" draws a plain rectangle
    glm::vec4 color{1.0f};
    ImageFillMethod fillMethod = ImageFillMethod::None;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial fills
    // 0..3 for the bottom, left, top and right edge (or corner, for Radial90).
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Images take touches: one over a button keeps the press from reaching it.
    bool raycastTarget = true;

    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1

    // The part of `rect` a horizontal or vertical fill shows; the whole rect for other methods.
    ScreenRect FilledRect(const ScreenRect& rect) const;

    void VisitFields(FieldVisitor& v) override;

private:
    float m_fillAmount = 1.0f;
};
