#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace {

bool TakesTouches(const GameObject& o) {
    if (const Button* b = o.GetComponent<Button>(); b && b->enabled()) return true;
    if (const Image* i = o.GetComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (const TextLabel* t = o.GetComponent<TextLabel>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

// Walks a canvas in drawing order; the last widget containing the point is the top one.
void Visit(const GameObject& o, const UiFrame& frame, glm::vec2 p, const GameObject*& top) {
    if (!o.activeInHierarchy() || o.GetComponent<PointerImage>()) return;
    if (TakesTouches(o) && frame.rect.Contains(p)) top = &o;
    for (const auto& child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        Visit(*child, ui_layout::ChildFrame(frame, *child), p, top);
    }
}

bool IsRootCanvas(const Canvas& c) {
    const GameObject* parent = c.gameObject().parent();
    return !parent || !parent->GetComponentInParent<Canvas>();
}

}  // namespace

EventSystem* EventSystem::current() { return Engine::Get().FindObjectOfType<EventSystem>(); }

GameObject* EventSystem::WidgetAt(glm::vec2 pixels) {
    std::vector<Canvas*> canvases = Engine::Get().FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* c) { return !IsRootCanvas(*c); });
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    const GameObject* top = nullptr;
    for (const Canvas* c : canvases) Visit(c->gameObject(), ui_layout::CanvasFrame(*c), pixels, top);
    return const_cast<GameObject*>(top);
}

Button* EventSystem::ButtonAt(glm::vec2 pixels) {
    GameObject* top = WidgetAt(pixels);
    if (!top) return nullptr;
    Button* button = top->GetComponentInParent<Button>();
    return button && button->IsInteractable() ? button : nullptr;
}

Button* EventSystem::pressedButton() const { return m_pressed.Get(); }

void EventSystem::OnFrame() {
    if (current() != this) return;
    const glm::vec2 p = Input::mousePosition();
    if (Input::GetMouseButtonDown()) m_pressed = ButtonAt(p);
    if (Input::GetMouseButtonUp()) {
        Button* pressed = pressedButton();
        m_pressed.Reset();
        if (pressed && ButtonAt(p) == pressed) pressed->Click();
    }
}

void EventSystem::OnDeactivate() { m_pressed.Reset(); }
