#pragma once
// What the platform covers of the screen (the publisher's banner along the bottom edge, a notch
// along the top), and two layout helpers that keep widgets clear of it and of the header:
// - SafeArea: an object whose rect is its laid-out rect less the covered strips;
// - SafeContent: on a screen that covers its parent, the children pinned at a point (equal
//   anchors) are laid out in a box of `size` canvas units about the screen's middle, shrunk
//   (never grown) to fit the uncovered screen less `top` canvas units under the top edge (where
//   the header is) and `margin` on every side, and moved as little as needed to lie inside it.
//   Its children that stretch (a dimmer, a backdrop) still cover the whole screen.
// Both are part of the layout (ui_layout): they hold on the frame the screen changes.
#include <glm/vec2.hpp>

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

class SafeContent : public Component {
    TIFFIN_COMPONENT(SafeContent)

    glm::vec2 size{1000.0f, 1600.0f};  // canvas units: what the content needs
    float top = 0.0f;  // canvas units kept free under the top edge
    float margin = 20.0f;  // canvas units kept free on every side

    // The frame that children pinned at a point are laid out in, within `screen` (the frame of
    // this component's object).
    struct Frame {
        ScreenRect rect;
        float shrink;
    };
    Frame ContentFrame(const ScreenRect& screen, float unit) const;

    void VisitFields(FieldVisitor& v) override;
};
