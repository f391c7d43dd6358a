/*
 * Counts and cuts UTF-8 text by finding the bytes that start a character, without decoding it, and
 * sizes a label's text with a readable minimum.
 */
#include "platform/ui/text_label.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/screen.h"

namespace {
// A byte that continues a UTF-8 sequence rather than starting a character.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

size_t CharacterCount(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!Continues(text[i]) || i == 0) ++n;
    return n;
}

std::string_view FirstCharacters(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && Continues(text[i])) continue;
        // Reached at the start of the first character too many: with a limit of 2, one-byte,
        // two-byte and one-byte characters are cut at byte 3. The result still points into the
        // caller's text.
        if (chars++ == maxChars) return text.substr(0, i);
    }
    return text;
}

float TextLabel::PixelSize(float unit, float rest) const {
    // Dividing by the layout's unit leaves only the objects' own scale, so a popup at half scale
    // halves the minimum too.
    const float scaled = rest > 0.0f ? unit / rest : 1.0f;
    return std::max(fontSize * unit, kSmallestPoints * Screen::density() * scaled);
}

void TextLabel::VisitFields(FieldVisitor& v) {
    v.Field("text", m_text);
    v.Field("fontSize", fontSize, Range{1, 1000});
    v.Field("color", color);
    v.Field("alignment", alignment);
    v.Field("raycastTarget", raycastTarget);
    v.Field("outlineColor", outlineColor);
    v.Field("outlineWidth", outlineWidth);
}
