/*
 * Wraps label, button and image calls so that an unset reference is skipped. MoveTo copies a
 * screen position between two UI rectangles and otherwise falls back to the transform position.
 */
#include "ui/screen_widgets.h"

#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace screen_widgets {

void SetText(const Ref<TextLabel>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

void SetInteractable(const Ref<Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

void MoveTo(const Ref<Image>& image, const Ref<Image>& marker) {
    if (!image || !marker) return;
    GameObject& moved = image->gameObject();
    const GameObject& target = marker->gameObject();
    RectTransform* movedRect = moved.GetComponent<RectTransform>();
    const RectTransform* targetRect = target.GetComponent<RectTransform>();
    // One rectangle is not enough: both sides must be read and written in the same kind of
    // position.
    if (movedRect && targetRect) movedRect->SetScreenPosition(targetRect->screenPosition());
    else moved.transform().SetPosition(target.transform().position());
}

}  // namespace screen_widgets
