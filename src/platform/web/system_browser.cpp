// The browser build: a new tab with no way back to the game's page (noopener). Browsers allow it
// only while handling the player's tap or click; a blocked one is reported like a failed start.
#include "platform/system_browser.h"

#include <emscripten.h>

#include "platform/log.h"

EM_JS(int, tiffin_open_tab, (const char* url), {
    try {
        // With noopener the browser returns null even when the tab opened; only a throw is a refusal.
        window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
        return 1;
    } catch (e) { return 0; }
});

bool OpenInSystemBrowser(const std::string& url) {
    if (tiffin_open_tab(url.c_str())) return true;
    Log::Warning("Application.OpenURL: the browser refused to open a tab");
    return false;
}
