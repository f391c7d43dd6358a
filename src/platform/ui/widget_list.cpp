/*
 * Flattens the canvases into one list, bottom widget first. Each root canvas starts a recursive
 * walk that carries the frame down, so a child's rect is computed from its parent's without
 * climbing the tree again. The list is rebuilt on each call and holds raw pointers, so it should
 * not outlive changes to the scene.
 */
#include "platform/ui/widget_list.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace {

template <class T>
T* Enabled(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

void Walk(GameObject& o, const Canvas& canvas, const UiFrame& frame, bool followsPointer, std::vector<ShownWidget>& out) {
    // The pointer image (and whatever hangs below it) is always under the finger; it must never
    // take the press.
    followsPointer = followsPointer || o.GetComponent<PointerImage>() != nullptr;
    ShownWidget w{&o, &canvas, frame.rect, Enabled<Image>(o), Enabled<TextLabel>(o), Enabled<Button>(o), false};
    if (w.image || w.text || w.button) {
        // An enabled button takes touches even with no image or text, and even when it is not
        // interactable, so it still covers what lies beneath.
        w.takesTouches = !followsPointer && (w.button || (w.image && w.image->raycastTarget) || (w.text && w.text->raycastTarget));
        // Added before the children are walked, which puts a parent beneath its descendants.
        out.push_back(w);
    }
    for (const auto& child : o.children())
        if (child->activeInHierarchy()) Walk(*child, canvas, ui_layout::ChildFrame(frame, *child), followsPointer, out);
}

bool IsRootCanvas(const Canvas& c) {
    const GameObject* parent = c.gameObject().parent();
    // The search starts at the parent, so the canvas does not find itself.
    return !parent || !parent->GetComponentInParent<Canvas>();
}

}  // namespace

std::vector<ShownWidget> ShownWidgets() {
    std::vector<Canvas*> canvases = Engine::Get().FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* c) { return !IsRootCanvas(*c); });
    // The sort must be stable: canvases with equal orders keep the order in which the engine
    // listed them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<ShownWidget> out;
    for (Canvas* c : canvases) Walk(c->gameObject(), *c, ui_layout::CanvasFrame(*c), false, out);
    return out;
}
