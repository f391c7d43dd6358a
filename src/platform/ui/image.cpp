/*
 * Holds an image's fill amount within 0..1 and cuts its rect down to the filled part.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/fields.h"

namespace {
float Clamp01(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as empty
}  // namespace

void Image::SetFillAmount(float amount) { m_fillAmount = Clamp01(amount); }

// With x from 100 to 300 and a fill of 0.25, origin 1 keeps 250..300; any other origin keeps
// 100..150.
ScreenRect Image::FilledRect(const ScreenRect& rect) const {
    ScreenRect r = rect;
    const glm::vec2 size = rect.size();
    if (fillMethod == ImageFillMethod::Horizontal) {
        if (fillOrigin == 1) r.min.x = rect.max.x - size.x * m_fillAmount;
        else r.max.x = rect.min.x + size.x * m_fillAmount;
    } else if (fillMethod == ImageFillMethod::Vertical) {
        if (fillOrigin == 1) r.min.y = rect.max.y - size.y * m_fillAmount;
        else r.max.y = rect.min.y + size.y * m_fillAmount;
    }
    return r;
}

void Image::VisitFields(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("fillMethod", fillMethod);
    v.Field("fillAmount", m_fillAmount);
    // A visitor gets the member itself and can write it without SetFillAmount, so the range is
    // restored here.
    m_fillAmount = Clamp01(m_fillAmount);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    v.Field("raycastTarget", raycastTarget);
}
