#pragma once
// The application as the game sees it: focus, pause, quit and low-memory notifications raised by
// the front end, and opening an address in the system browser.
#include <string>
#include <string_view>

#include "platform/event.h"

class Application {
public:
    // Raised on the main thread by the front end (window, phone shell, or a test).
    static inline Event<bool> focusChanged{"Application.focusChanged"};  // true: focus gained
    static inline Event<bool> pauseChanged{"Application.pauseChanged"};  // true: paused
    static inline Event<> quitting{"Application.quitting"};
    static inline Event<> lowMemory{"Application.lowMemory"};

    static void NotifyFocus(bool hasFocus) { focusChanged.Raise(hasFocus); }
    static void NotifyPause(bool paused) { pauseChanged.Raise(paused); }
    static void NotifyQuitting() { quitting.Raise(); }
    static void NotifyLowMemory() { lowMemory.Raise(); }

    // Opens an https address in the system browser. Anything else (another scheme, whitespace,
    // control characters, a malformed host) is refused with a warning and false. The browser is
    // started with an argument vector, never through a shell.
    static bool OpenURL(const std::string& url);
    // The check OpenURL applies; true for addresses it would open.
    static bool IsOpenableURL(std::string_view url);

    // Headless (the default, so tests and autoplay never start a browser): OpenURL records and logs
    // the address instead. The windowed front end switches it off.
    static void SetHeadless(bool headless);
    static bool IsHeadless();
    // The last address OpenURL accepted (headless or not); empty if none.
    static const std::string& LastOpenedURL();
    static void ClearLastOpenedURL();

    // Developer keyboard shortcuts (popups, bars, effects, video moments) act only when the run was
    // started with --dev-keys, so a player's key press never changes the flow. Off by default.
    static void SetDevKeys(bool enabled);
    static bool DevKeys();
};
