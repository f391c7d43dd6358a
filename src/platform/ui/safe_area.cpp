/*
 * Turns the covered strips into a pixel rectangle, then fits a content box into what that
 * rectangle, the margins and the header leave.
 */
#include "platform/ui/safe_area.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/screen.h"

ScreenRect ScreenInsets::SafeRect() {
    const glm::vec2 size = Screen::size();
    const float bottom = std::min(bottomPoints() * Screen::density(), size.y);
    // Top gets only what bottom left, so the rect never inverts: of 100 pixels, strips of 80 and
    // 40 become 80 and 20.
    const float top = std::min(topPoints() * Screen::density(), size.y - bottom);
    return {{0.0f, bottom}, {size.x, size.y - top}};
}

SafeContent::Frame SafeContent::ContentFrame(const ScreenRect& screen, float unit) const {
    const ScreenRect safe = ScreenInsets::SafeRect();
    ScreenRect room{glm::max(screen.min, safe.min) + margin * unit, glm::min(screen.max, safe.max) - margin * unit};
    // Measured from the screen's own top edge, so a notch and the header overlap instead of adding
    // up.
    room.max.y = std::min(room.max.y, screen.max.y - (top + margin) * unit);
    room.max = glm::max(room.max, room.min);
    const glm::vec2 wanted = size * unit;
    float shrink = 1.0f;
    // The tighter axis decides for both: 1000x1600 wanted in 900x1200 shrinks by 0.75 to 750x1200.
    for (int axis = 0; axis < 2; ++axis)
        if (wanted[axis] > room.size()[axis] && wanted[axis] > 0.0f) shrink = std::min(shrink, room.size()[axis] / wanted[axis]);
    const glm::vec2 half = wanted * shrink * 0.5f;
    const glm::vec2 centre = glm::clamp(screen.center(), room.min + half, glm::max(room.max - half, room.min + half));
    return {{centre - half, centre + half}, shrink};
}

void SafeContent::VisitFields(FieldVisitor& v) {
    v.Field("size", size);
    v.Field("top", top);
    v.Field("margin", margin);
}
