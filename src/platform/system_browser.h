#pragma once
// Hands an address that Application::OpenURL has already checked to the system's browser; false
// (with a warning logged) when that cannot be started. One implementation per platform:
// system_browser.cpp on the desktop, web/system_browser.cpp in the browser build.
#include <string>

bool OpenInSystemBrowser(const std::string& url);
