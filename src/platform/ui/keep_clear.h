#pragma once
// A widget that must not hide what it talks about: a hint card pinned at a point is moved, as
// little as it takes, off the screen rects of the things on `layers` (the active box colliders of
// those layers, as the main camera sees them), and kept in the part of the screen the play
// itself may take: the uncovered screen below `top` canvas units under the top edge (the header
// and the day's buttons), or, on a wide screen, between `leftColumn` and `rightColumn` from
// `besideTop` under the top edge (the target picture stands at the left, the buttons at the
// right). Moves go up or down first and sideways only when no height is free; where the widget
// fits nowhere at its own size it is shrunk, to `smallest` of it at most, and where it fits
// nowhere at all it stays where it was authored. Part of the layout (ui_layout): it holds on
// every frame, wherever the camera has put the things it keeps clear of.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ui/rect.h"

class FieldVisitor;

class KeepClear : public Component {
    TIFFIN_COMPONENT(KeepClear)

    std::vector<std::string> layers;  // the layers of what must stay in sight
    float top = 0.0f;  // canvas units kept free under the top edge
    float besideTop = 0.0f;  // 0: no room beside the columns
    float leftColumn = 0.0f, rightColumn = 0.0f;  // canvas units kept free at the left and the right
    float gap = 16.0f;  // canvas units between the widget and what it keeps clear of
    float smallest = 0.7f;  // of its own size, the least it is shrunk to

    struct Placed {
        ScreenRect rect;
        float scale = 1.0f;  // of its own size, about the rect's pivot
    };
    // Where a widget laid out at `rect`, with `unit` pixels per canvas unit, goes.
    Placed Place(const ScreenRect& rect, float unit) const;
    // The screen rects of what must stay in sight now.
    std::vector<ScreenRect> Obstacles() const;

    void VisitFields(FieldVisitor& v) override;
};
