#pragma once
#include "platform/sdl/sdl_only.h"
// A short buzz where the device has something to buzz: a phone's vibration motor or a game
// controller's rumble through SDL, the browser's navigator.vibrate. Elsewhere (a desktop) nothing.
class Haptics {
public:
    Haptics();
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    bool available() const;
    // `strength` 0..1 for `seconds` (held to 10..500 ms: a buzz, never a long shake).
    void Buzz(float strength, float seconds);
    // Buzzes asked of the device since it opened (for tests: a desktop has none to give).
    int askedCount() const { return m_asked; }
    int buzzCount() const { return m_buzzes; }

private:
    void* m_haptic = nullptr;  // SDL_Haptic
    int m_asked = 0;
    int m_buzzes = 0;
};
