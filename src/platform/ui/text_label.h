#pragma once
// A line (or lines) of text on a canvas, drawn inside the object's rect.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/enum_names.h"

enum class TextAlignment : int32_t { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
TIFFIN_ENUM_NAMES(TextAlignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)

// The number of characters (UTF-8 code points; a stray byte counts as one) of `text`.
size_t CharacterCount(std::string_view text);
// `text` up to its first `maxChars` characters, never cut inside one.
std::string_view FirstCharacters(std::string_view text, size_t maxChars);

class TextLabel : public Component {
    TIFFIN_COMPONENT(TextLabel)

    // Past this many characters (code points) a label is drawn cut, with a warning: laying out a
    // longer text could take longer than a frame.
    static constexpr size_t kMaxRenderedChars = 500;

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

    // No text is drawn smaller than this, in points (1/160 inch: about a CSS pixel of a phone's
    // browser), the least a player reads comfortably on a phone held at arm's length.
    static constexpr float kSmallestPoints = 12.0f;
    // The size the text is drawn at, in pixels, in a frame of `unit` pixels per canvas unit that
    // the layout alone makes `rest`: its own size, or, on a dense screen that makes it smaller, the
    // smallest readable size there (from the screen's pixel density), scaled as the objects above
    // it are (a popup popping in grows its text with it).
    float PixelSize(float unit, float rest) const;

    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string m_text;
};
