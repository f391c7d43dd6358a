/*
 * Decides whether an address may be opened and, if so, passes it to the system browser or, when
 * headless, just records it. RefusalReason holds the whole rule: IsOpenableURL turns its answer
 * into a bool, and OpenURL acts on it before doing anything else. The headless flag, the
 * developer-key flag and the last accepted address are process-wide state, so a value set by one
 * caller is seen by all the others.
 */
#include "platform/application.h"

#include <cstring>

#include "platform/log.h"
#include "platform/system_browser.h"

namespace {

bool g_headless = true;
bool g_devKeys = false;
std::string g_lastOpenedURL;

constexpr std::string_view kScheme = "https://";
constexpr size_t kMaxURLLength = 2048;
constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxLabelLength = 63;

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters an address may carry unencoded; everything else must be percent-encoded.
bool IsURLChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    // strchr also matches the string's terminating zero, so a NUL character has to be ruled out
    // separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsValidHost(std::string_view host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    size_t start = 0;
    // The bound is <= so that a trailing dot still yields one last, empty label: for "a." start
    // becomes 2, equal to the size, and the host is refused. Without a trailing dot, start ends at
    // size + 1 and the loop stops.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > kMaxLabelLength) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-') return false;
        start = end + 1;
    }
    return true;
}

bool IsValidPort(std::string_view port) {
    // Five digits at most keep the value at or below 99999, so it cannot overflow. Leading zeros
    // pass: "00080" counts as 80.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Why `url` may not be opened, or nullptr when it may.
const char* RefusalReason(std::string_view url) {
    if (url.size() > kMaxURLLength) return "too long";
    for (char c : url) {
        // Plain char may be signed; as unsigned, bytes from 0x80 up compare above 0x7f instead of
        // as negative numbers.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return "contains whitespace, control or non-ASCII characters";
    }
    if (url.size() < kScheme.size() || !EqualsIgnoreCase(url.substr(0, kScheme.size()), kScheme)) return "not an https address";
    for (size_t i = 0; i < url.size(); ++i) {
        if (!IsURLChar(url[i])) return "contains characters that must be encoded";
        // Both hex digits must lie inside the address: with "%4" at the very end, i + 2 equals the
        // size and it is refused.
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) return "malformed percent-encoding";
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User names in the authority are a classic disguise ("https://bank.example@evil.example").
    if (authority.find('@') != std::string_view::npos) return "user information in the address";
    // The first colon ends the host, so a bracketed IPv6 address such as "[::1]" leaves "[" as
    // host and is refused. A colon with nothing after it fails as an empty port.
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (!IsValidHost(host)) return "malformed host";
    if (colon != std::string_view::npos && !IsValidPort(authority.substr(colon + 1))) return "malformed port";
    return nullptr;
}

// The address as it may appear in a log line: printable ASCII only, bounded.
std::string Printable(std::string_view url) {
    constexpr size_t kShown = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kShown; ++i) {
        const auto u = static_cast<unsigned char>(url[i]);
        out += (u < 0x20 || u >= 0x7f) ? '?' : url[i];
    }
    if (url.size() > kShown) out += "...";
    return out;
}

}  // namespace

bool Application::IsOpenableURL(std::string_view url) { return RefusalReason(url) == nullptr; }

bool Application::OpenURL(const std::string& url) {
    if (const char* reason = RefusalReason(url)) {
        // A refused address can hold control characters or be very long, hence Printable; accepted
        // ones are logged as they are, since the check has limited both.
        Log::Warning(std::string("Application.OpenURL refused (") + reason + "): " + Printable(url));
        return false;
    }
    if (g_headless) {
        g_lastOpenedURL = url;
        Log::Info("Application.OpenURL (headless) " + url);
        return true;
    }
    // If the browser cannot be started, the last opened address keeps its earlier value.
    if (!OpenInSystemBrowser(url)) return false;
    g_lastOpenedURL = url;
    Log::Info("Application.OpenURL " + url);
    return true;
}

void Application::SetHeadless(bool headless) { g_headless = headless; }
bool Application::IsHeadless() { return g_headless; }
void Application::SetDevKeys(bool enabled) { g_devKeys = enabled; }
bool Application::DevKeys() { return g_devKeys; }
const std::string& Application::LastOpenedURL() { return g_lastOpenedURL; }
void Application::ClearLastOpenedURL() { g_lastOpenedURL.clear(); }
