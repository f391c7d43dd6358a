#include "platform/ui/safe_area.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/screen.h"

ScreenRect ScreenInsets::SafeRect() {
    const glm::vec2 size = Screen::size();
    const float bottom = std::min(bottomPoints() * Screen::density(), size.y);
    const float top = std::min(topPoints() * Screen::density(), size.y - bottom);
    return {{0.0f, bottom}, {size.x, size.y - top}};
}

void FitInside::VisitFields(FieldVisitor& v) { v.Field("margin", margin); }
