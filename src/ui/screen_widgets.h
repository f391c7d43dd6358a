#pragma once
// Small helpers the screens share for their widgets; each does nothing when the widget is missing,
// so a screen with part of its layout left out still works.
#include <string>

#include "platform/ref.h"

class Button;
class Image;
class TextLabel;

namespace screen_widgets {
void SetText(const Ref<TextLabel>& label, std::string text);
void SetInteractable(const Ref<Button>& button, bool interactable);
// Puts `image` where `marker` is on the screen (their pivots meet).
void MoveTo(const Ref<Image>& image, const Ref<Image>& marker);
}  // namespace screen_widgets
