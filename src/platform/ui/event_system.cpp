/*
 * Hit-tests the pointer against the shown widgets and remembers the pressed button between pointer
 * down and pointer up, when the click is decided.
 */
#include "platform/ui/event_system.h"

#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/widget_list.h"

EventSystem* EventSystem::current() { return Engine::Get().FindObjectOfType<EventSystem>(); }

GameObject* EventSystem::WidgetAt(glm::vec2 pixels) {
    const std::vector<ShownWidget> shown = ShownWidgets();
    // The list is in drawing order, so walking it backwards meets the topmost widget first.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->takesTouches && it->rect.Contains(pixels)) return it->object;
    return nullptr;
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
        // Forgotten before the click runs, so operations started by it see no pressed button, and
        // a release elsewhere also ends the press.
        m_pressed.Reset();
        if (pressed && ButtonAt(p) == pressed) pressed->Click();
    }
}

void EventSystem::OnDeactivate() { m_pressed.Reset(); }
