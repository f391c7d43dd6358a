#pragma once
// Turns pointer presses into button clicks, as a touch screen does. On the frame the pointer
// goes down, the topmost widget under it that takes touches (a button, an image, a text label
// that asks for it) is found; if it belongs to an interactable button (its own object or an
// ancestor's), that button is pressed. On the frame the pointer goes up over the same button,
// and it is still interactable, it is clicked. A widget on top that is not part of a button
// swallows the press, so a popup shields what is beneath it.
//
// Top means: canvases by sort order (equal orders by creation), then hierarchy order within a
// canvas, later children on top of earlier ones and of their parent. Inactive objects, disabled
// components and switched-off canvases are never hit (see ShownWidgets). Only the first active
// EventSystem acts, so a second one in a loaded scene does not click twice.
#include <glm/vec2.hpp>

#include "platform/component.h"

class Button;
class GameObject;

class EventSystem : public Component {
    TIFFIN_COMPONENT(EventSystem)

    static EventSystem* current();

    // The topmost widget that takes touches at `pixels`, or null.
    static GameObject* WidgetAt(glm::vec2 pixels);
    // The button a press at `pixels` would press, or null (nothing, covered, or not interactable).
    static Button* ButtonAt(glm::vec2 pixels);
    // Whether the pointer is over the interface (for input that should not reach the world).
    static bool IsPointerOverWidget(glm::vec2 pixels) { return WidgetAt(pixels) != nullptr; }

    // The button being held down, if any.
    Button* pressedButton() const;

protected:
    void OnFrame() override;
    void OnDeactivate() override;

private:
    Ref<Button> m_pressed;
};
