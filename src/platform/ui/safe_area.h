#pragma once
// What the platform covers of the screen (the publisher's banner along the bottom edge, a notch
// along the top), and two layout helpers that keep widgets clear of it:
// - SafeArea: an object whose rect is its laid-out rect less the covered strips;
// - FitInside: an object laid out at its authored size, then shrunk (never grown) about its
//   centre and moved as little as needed to lie whole inside its parent's rect, less `margin`
//   canvas units on every side. Its children shrink with it.
// Both are part of the layout (ui_layout::ChildFrame): they hold on the frame the screen changes.
#include "platform/component.h"
#include "platform/ui/rect.h"

class FieldVisitor;

class ScreenInsets {
public:
    // In points (1/160 inch): the platform reports banners in points.
    static float bottomPoints() { return Data().bottom; }
    static float topPoints() { return Data().top; }
    static void SetBottomPoints(float points) { Data().bottom = points > 0.0f ? points : 0.0f; }
    static void SetTopPoints(float points) { Data().top = points > 0.0f ? points : 0.0f; }
    static void Reset() { Data() = {}; }
    // The uncovered part of the screen, in pixels.
    static ScreenRect SafeRect();

private:
    struct Values {
        float bottom = 0.0f, top = 0.0f;
    };
    static Values& Data() {
        static Values v;
        return v;
    }
};

class SafeArea : public Component {
    TIFFIN_COMPONENT(SafeArea)
};

class FitInside : public Component {
    TIFFIN_COMPONENT(FitInside)

    float margin = 0.0f;  // canvas units kept free on every side of the parent's rect

    void VisitFields(FieldVisitor& v) override;
};
