#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/keep_clear.h"
#include "platform/ui/safe_area.h"

namespace ui_layout {

UiFrame CanvasFrame(const Canvas& canvas) { return {canvas.pixelRect(), glm::vec2(canvas.scaleFactor()), canvas.scaleFactor()}; }

namespace {
// Where this rect's pivot would sit with anchoredPosition zero.
glm::vec2 AnchorReference(const ScreenRect& parent, const RectTransform& rt) {
    const glm::vec2 lo = parent.min + parent.size() * rt.anchorMin;
    const glm::vec2 hi = parent.min + parent.size() * rt.anchorMax;
    return lo + (hi - lo) * rt.pivot;
}
}  // namespace

UiFrame ChildSpace(const UiFrame& parent, const GameObject& object) {
    const GameObject* owner = object.parent();
    const SafeContent* content = owner ? owner->GetComponent<SafeContent>() : nullptr;
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (!content || !rt || rt->anchorMin != rt->anchorMax) return parent;
    const SafeContent::Frame frame = content->ContentFrame(parent.rect, parent.unit.y);
    return {frame.rect, parent.unit * frame.shrink, parent.rest * frame.shrink};
}

UiFrame ChildFrame(const UiFrame& outer, const GameObject& object) {
    const UiFrame parent = ChildSpace(outer, object);
    const RectTransform* rt = object.GetComponent<RectTransform>();
    ScreenRect rect = parent.rect;
    glm::vec2 pivot{0.5f, 0.5f};
    if (rt) {
        const glm::vec2 spanned = parent.rect.size() * (rt->anchorMax - rt->anchorMin);
        const glm::vec2 size = spanned + rt->sizeDelta * parent.unit;
        const glm::vec2 pivotAt = AnchorReference(parent.rect, *rt) + rt->anchoredPosition * parent.unit;
        rect.min = pivotAt - size * rt->pivot;
        rect.max = rect.min + size;
        pivot = rt->pivot;
    }
    const glm::vec2 scale(object.transform().localScale());
    if (scale != glm::vec2(1.0f)) {
        const glm::vec2 pivotAt = rect.min + rect.size() * pivot;
        rect.min = pivotAt + (rect.min - pivotAt) * scale;
        rect.max = pivotAt + (rect.max - pivotAt) * scale;
    }
    glm::vec2 unit = parent.unit * scale;
    float rest = parent.rest;
    if (const KeepClear* clear = object.GetComponent<KeepClear>()) {
        const KeepClear::Placed placed = clear->Place(rect, parent.unit.y);
        rect = placed.rect;
        unit *= placed.scale;
        rest *= placed.scale;
    }
    if (object.GetComponent<SafeArea>()) {
        const ScreenRect safe = ScreenInsets::SafeRect();
        rect.min = glm::max(rect.min, safe.min);
        rect.max = glm::max(glm::min(rect.max, safe.max), rect.min);
    }
    return {rect, unit, rest};
}

namespace {
// The frame of `object`, laid out from `root`'s canvas frame (or the whole screen at unit scale
// when `root` is null) down through its parents. Recursion keeps the walk off the heap: it is
// taken several times a frame by whatever follows the pointer or reads a widget's place.
UiFrame FrameFrom(const GameObject& object, const GameObject* root) {
    if (&object == root) return CanvasFrame(*root->GetComponent<Canvas>());
    const GameObject* parent = object.parent();
    const UiFrame outer = parent ? FrameFrom(*parent, root) : UiFrame{{glm::vec2(0.0f), Screen::size()}, glm::vec2(1.0f), 1.0f};
    return ChildFrame(outer, object);
}
}  // namespace

UiFrame FrameOf(const GameObject& object) {
    // From the outermost canvas (or the top of the tree) down to the object.
    const GameObject* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<Canvas>()) root = o;
    return FrameFrom(object, root);
}

}  // namespace ui_layout

ScreenRect RectTransform::screenRect() const { return ui_layout::FrameOf(gameObject()).rect; }

glm::vec2 RectTransform::screenPosition() const {
    const ScreenRect r = screenRect();
    // Holds for a scaled rect too, because scaling keeps the pivot at the same fraction of it.
    return r.min + r.size() * pivot;
}

void RectTransform::SetScreenPosition(glm::vec2 pixels) {
    const GameObject* parent = gameObject().parent();
    SetScreenPosition(pixels, parent ? ui_layout::FrameOf(*parent) : UiFrame{});
}

void RectTransform::SetScreenPosition(glm::vec2 pixels, const UiFrame& parentFrame) {
    const GameObject* parent = gameObject().parent();
    const bool isCanvas = gameObject().GetComponent<Canvas>() != nullptr;
    const UiFrame frame = parent && !isCanvas ? ui_layout::ChildSpace(parentFrame, gameObject())
                                              : UiFrame{{glm::vec2(0.0f), Screen::size()}, glm::vec2(1.0f), 1.0f};
    // The pivot moves by anchoredPosition * unit; this object's own scale does not move its pivot.
    const glm::vec2 reference = [&] {
        const glm::vec2 lo = frame.rect.min + frame.rect.size() * anchorMin;
        const glm::vec2 hi = frame.rect.min + frame.rect.size() * anchorMax;
        return lo + (hi - lo) * pivot;
    }();
    // A parent shrunk to nothing (a pop-in at scale 0) has no position to solve for on that axis.
    for (int axis = 0; axis < 2; ++axis)
        if (frame.unit[axis] != 0.0f) anchoredPosition[axis] = (pixels[axis] - reference[axis]) / frame.unit[axis];
}

void RectTransform::VisitFields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}
