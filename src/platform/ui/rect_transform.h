#pragma once
// Where a widget sits inside its parent's rectangle. Anchors are fractions of the parent's rect
// (equal anchors pin a point, different ones stretch); the pivot is the fraction of this rect
// that anchoredPosition places relative to the anchors; sizeDelta is the size beyond what the
// anchors span. Positions and sizes are canvas units; the object's local scale (x, y) scales the
// rect about its pivot, and its children with it. Rotation is not applied to widgets.
//
// Objects under a canvas without a RectTransform take their parent's rect.
#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

class Canvas;
class GameObject;

// A laid-out rect and the pixels per canvas unit inside it, along x and y; `rest` is the unit the
// layout gives it before any object's own scale (a pop-in's, a punch's) is applied.
struct UiFrame {
    ScreenRect rect;
    glm::vec2 unit{1.0f, 1.0f};
    float rest = 1.0f;
};

class RectTransform : public Component {
    TIFFIN_COMPONENT(RectTransform)

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // This rect on the screen, in pixels, through the parents up to the canvas.
    ScreenRect screenRect() const;
    // The pivot on the screen, in pixels.
    glm::vec2 screenPosition() const;
    // Moves the rect so that its pivot lands on `pixels` (what a pointer-following image does).
    void SetScreenPosition(glm::vec2 pixels);
    // The same, for a caller that has its parent's frame (ui_layout::FrameOf(parent)) already.
    void SetScreenPosition(glm::vec2 pixels, const UiFrame& parentFrame);

    void VisitFields(FieldVisitor& v) override;
};

namespace ui_layout {
// The frame of a root canvas: the whole screen at its scale factor.
UiFrame CanvasFrame(const Canvas& canvas);
// The frame that `object`'s anchors refer to, inside its parent's frame `parent`: the parent's own,
// or, for a child pinned at a point of a SafeContent screen, the box its content is laid out in.
UiFrame ChildSpace(const UiFrame& parent, const GameObject& object);
// The frame of `object` laid out inside its parent's frame.
UiFrame ChildFrame(const UiFrame& parent, const GameObject& object);
// The frame of any object, walking up to the outermost canvas above it (the whole screen at
// unit scale when there is none).
UiFrame FrameOf(const GameObject& object);
}  // namespace ui_layout
