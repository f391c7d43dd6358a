/*
 * Turns the pointer into a stick deflection, worked out at most once per frame. The getters and
 * the per-frame hook all go through Refresh, which captures a press inside the pad, measures the
 * drag from an origin and returns to zero on release. The first caller in a frame does the work
 * and later ones reuse the stored value.
 */
#include "platform/joystick.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace {

glm::vec2 ClampToUnitCircle(glm::vec2 v) {
    const float length = glm::length(v);
    // With a radius of 150, a drag of (300, 0) arrives as (2, 0) and leaves as (1, 0); (0.5, 0) is
    // kept, and a zero vector is never divided.
    return length > 1.0f ? v / length : v;
}

}  // namespace

bool Joystick::Contains(glm::vec2 p) const {
    if (mode == JoystickMode::Fixed) return glm::distance(p, center) <= radius;
    const glm::vec2 lo = areaPosition * Screen::size();
    const glm::vec2 hi = (areaPosition + areaSize) * Screen::size();
    return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y;
}

void Joystick::Refresh() {
    if (!isActiveAndEnabled()) return;
    Engine* engine = Engine::TryGet();
    const int64_t frame = engine ? engine->frameCount() : 0;
    if (frame == m_refreshedFrame) return;
    m_refreshedFrame = frame;

    const InputState& in = Input::State();
    if (in.pointerDown && Contains(in.pointerPosition)) {
        m_captured = true;
        m_origin = mode == JoystickMode::Fixed ? center : in.pointerPosition;
    }
    if (!m_captured) return;
    // A zero radius is a slip in the scene data; read it as a one-pixel pad rather than divide by 0.
    m_value = ClampToUnitCircle((in.pointerPosition - m_origin) / std::max(radius, 1.0f));
    // A press and release within one frame is captured above and let go here, leaving no
    // deflection.
    if (in.pointerUp || !in.pointerHeld) {
        m_captured = false;
        m_value = glm::vec2(0.0f);
    }
}

glm::vec2 Joystick::Direction() {
    Refresh();
    return m_value;
}

void Joystick::SetValue(float horizontal, float vertical) {
    Refresh();  // so this frame's pointer does not overwrite the value later in the frame
    m_value = ClampToUnitCircle({horizontal, vertical});
}

bool Joystick::IsPressed() {
    Refresh();
    return m_captured;
}

glm::vec2 Joystick::PadCenter() {
    Refresh();
    // After a release a floating pad stays at its last press point.
    return m_captured || mode == JoystickMode::Floating ? m_origin : center;
}

void Joystick::OnDeactivate() {
    m_captured = false;
    m_value = glm::vec2(0.0f);
}

void Joystick::VisitFields(FieldVisitor& v) {
    v.Field("visible", visible);
    v.Field("mode", mode);
    v.Field("areaPosition", areaPosition);
    v.Field("areaSize", areaSize);
    v.Field("center", center);
    v.Field("radius", radius, kPositive);
}
