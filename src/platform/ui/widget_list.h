#pragma once
// What the interface shows right now, in drawing order (bottom first): for the window's
// renderer, for the event system's hit test, and for the autoplay bot, which finds buttons the
// way a player does, by what is on screen.
#include <vector>

#include "platform/ui/rect.h"

class Button;
class Canvas;
class GameObject;
class Image;
class TextLabel;

struct ShownWidget {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;  // the root canvas it is drawn on
    ScreenRect rect;  // pixels
    Image* image = nullptr;  // each null when absent or switched off
    TextLabel* text = nullptr;
    Button* button = nullptr;
    bool takesTouches = false;  // a press here stops at this widget
};

// Root canvases by sort order (equal orders by creation), each walked in hierarchy order, so
// later children draw over earlier ones and over their parent. Only active objects and enabled
// components and canvases appear.
std::vector<ShownWidget> ShownWidgets();
