#pragma once
// The screen the game draws on: size in pixels and pixel density. Headless it is settable; the
// window keeps it in step with its drawable size. Default: a phone in portrait.
#include <glm/vec2.hpp>

class Screen {
public:
    static int width() { return Data().width; }
    static int height() { return Data().height; }
    static float dpi() { return Data().dpi; }
    static float density() { return Data().dpi / 160.0f; }  // pixels per point
    static glm::vec2 size() { return {static_cast<float>(Data().width), static_cast<float>(Data().height)}; }
    static void Set(int width, int height, float dpi) { Data() = {width, height, dpi}; }
    static void ResetToDefault() { Data() = {}; }

private:
    struct Values {
        int width = 1080;
        int height = 2340;
        float dpi = 440.0f;
    };
    static Values& Data() {
        static Values v;
        return v;
    }
};
