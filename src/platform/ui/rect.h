#pragma once
// A rectangle on the screen, in pixels, origin at the bottom left (the pointer's frame).
#include <glm/glm.hpp>

struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included: a touch on the border of a button presses it.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const ScreenRect&) const = default;
};
