/*
 * Names the text alignments and exposes the label's settings to field visitors, including the
 * private text.
 */
#include "platform/ui/text_label.h"

#include "platform/fields.h"

const char* ToString(TextAlignment a) {
    switch (a) {
        case TextAlignment::TopLeft: return "TopLeft";
        case TextAlignment::Top: return "Top";
        case TextAlignment::TopRight: return "TopRight";
        case TextAlignment::Left: return "Left";
        case TextAlignment::Center: return "Center";
        case TextAlignment::Right: return "Right";
        case TextAlignment::BottomLeft: return "BottomLeft";
        case TextAlignment::Bottom: return "Bottom";
        case TextAlignment::BottomRight: return "BottomRight";
    }
    // Only a value outside the enumerators gets here, so a caller must handle null before using
    // the name as a string.
    return nullptr;
}

void TextLabel::VisitFields(FieldVisitor& v) {
    // Visited by reference to the member itself, so a visitor that writes it does not go through
    // SetText().
    v.Field("text", m_text);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
    v.Field("alignment", alignment);
    v.Field("raycastTarget", raycastTarget);
    v.Field("outlineColor", outlineColor);
    v.Field("outlineWidth", outlineWidth);
}
