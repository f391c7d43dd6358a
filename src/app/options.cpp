/*
 * Works out where the game keeps its save and finds its assets, and parses the screen option. The
 * directory lookups go from an explicit environment setting to a fallback, and treat a variable
 * that is set but empty as unset. Failures come back as an empty string or nullopt, leaving the
 * message to the caller.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tiffin").string();
    if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local" / "share" / "tiffin").string();
    return "tiffin-data";
}

std::string ReplayDataDir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    for (unsigned n = 0; n < 1000; ++n) {
        const fs::path dir = base / ("tiffin-replay-" + std::to_string(static_cast<unsigned long>(::getpid())) + "-" + std::to_string(n));
        // An existing folder makes create_directory return false without an error, so the next
        // number is tried and an earlier replay's folder is never reused.
        if (fs::create_directory(dir, ec) && !ec) return dir.string();
    }
    return {};
}

std::string DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("TIFFIN_ASSETS"); env && *env) return env;
    std::error_code ec;
    // An installed game keeps its assets beside the binary; a build tree uses the sources'.
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        // For /usr/bin/tiffin this tries /usr/bin/assets, then /usr/share/tiffin/assets;
        // project.json must be there for a folder to count.
        for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "share" / "tiffin" / "assets"})
            if (fs::is_regular_file(candidate / "project.json", ec)) return candidate.string();
    }
    (void)argv0;
    return TIFFIN_SOURCE_ASSETS;
}

std::optional<ScreenSpec> ParseScreenSpec(const std::string& text, std::string* why) {
    const auto fail = [why](const std::string& reason) -> std::optional<ScreenSpec> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const size_t x = text.find('x'), at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x) return fail("a screen is WIDTHxHEIGHT@DPI, for example 1080x2340@440");
    const auto whole = [](std::string_view part, int& out) {
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // The pointer check refuses trailing characters, so "440dpi" fails instead of reading as
        // 440.
        return !part.empty() && ec == std::errc() && ptr == part.data() + part.size();
    };
    ScreenSpec s;
    const std::string_view all(text);
    int dpi = 0;
    // In "1080x2340@440" x is 4 and at is 9, so the parts are 4 characters from 0, 4 from 5, and
    // the rest from 10.
    if (!whole(all.substr(0, x), s.width) || !whole(all.substr(x + 1, at - x - 1), s.height) || !whole(all.substr(at + 1), dpi))
        return fail("a screen is WIDTHxHEIGHT@DPI in whole numbers, for example 1080x2340@440");
    // Beyond these no phone, tablet or monitor goes, and the renderer's buffers stay sane.
    if (s.width < 64 || s.height < 64 || s.width > 8192 || s.height > 8192) return fail("screen sides go from 64 to 8192 pixels");
    if (dpi < 50 || dpi > 1200) return fail("a pixel density goes from 50 to 1200 dots per inch");
    s.dpi = static_cast<float>(dpi);
    return s;
}
