#pragma once
// A line (or lines) of text on a canvas, drawn inside the object's rect.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "platform/component.h"

enum class TextAlignment : int32_t { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
const char* ToString(TextAlignment a);

class TextLabel : public Component {
    TIFFIN_COMPONENT(TextLabel)

    float fontSize = 36.0f;  // canvas units
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    TextAlignment alignment = TextAlignment::Center;
    // Text does not take touches unless asked to, so labels on and over buttons never swallow a
    // press.
    bool raycastTarget = false;
    // A ring of `outlineColor` around the glyphs, `outlineWidth` canvas units wide (0: none), so that
    // text over a busy scene stays readable.
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;

    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string m_text;
};
