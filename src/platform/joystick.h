#pragma once
// The on-screen joystick: a pointer press that starts inside its area is captured and the drag is
// read as a deflection, offset / radius clamped to the unit circle. Releasing the pointer (or
// deactivating the joystick) returns it to rest.
//
// Two layouts:
//  - Floating (default): the press may start anywhere in `area`, a rectangle in normalized screen
//    coordinates (default: the lower half of the screen, so it fits any phone), and the pad centres
//    itself on the press point.
//  - Fixed: the pad sits at `center` (pixels); a press must start within `radius` of it.
// Values are read from the platform input once per frame, whoever asks first, so readers see this
// frame's pointer however their updates are ordered. The bot and tests may set a value directly;
// it holds until a captured press or a release moves it.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/enum_names.h"

class FieldVisitor;

enum class JoystickMode : int32_t { Floating = 0, Fixed = 1 };
TIFFIN_ENUM_NAMES(JoystickMode, Floating, Fixed)

class Joystick : public Component {
    TIFFIN_COMPONENT(Joystick)

    JoystickMode mode = JoystickMode::Floating;
    glm::vec2 areaPosition{0.0f, 0.0f};  // Floating: bottom-left corner, normalized screen
    glm::vec2 areaSize{1.0f, 0.5f};  // Floating: width and height, normalized screen
    glm::vec2 center{540.0f, 400.0f};  // Fixed: pad centre, pixels
    float radius = 150.0f;  // pixels of drag for full deflection
    // Whether the pad is drawn while it is pressed; it reads the pointer either way.
    bool visible = true;

    float Horizontal() { return Direction().x; }
    float Vertical() { return Direction().y; }
    glm::vec2 Direction();
    // Sets the deflection directly (clamped to the unit circle), as a player's thumb would.
    void SetValue(float horizontal, float vertical);

    // For drawing the pad: whether a press is captured, the pad centre and the handle, in pixels.
    bool IsPressed();
    glm::vec2 PadCenter();
    glm::vec2 HandlePosition() { return PadCenter() + Direction() * radius; }

    // Whether a press at this screen point would be captured.
    bool Contains(glm::vec2 pixels) const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFrame() override { Refresh(); }
    void OnDeactivate() override;

private:
    void Refresh();

    glm::vec2 m_value{0.0f};
    glm::vec2 m_origin{0.0f};
    bool m_captured = false;
    int64_t m_refreshedFrame = -1;
};
