#include "app/options.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char* ToString(AdsMode m) {
    switch (m) {
        case AdsMode::Off: return "off";
        case AdsMode::Instant: return "instant";
        case AdsMode::Simulated: return "simulated";
    }
    return "unknown";
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tiffin").string();
    if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local" / "share" / "tiffin").string();
    return "tiffin-data";
}

std::string DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("TIFFIN_ASSETS"); env && *env) return env;
    std::error_code ec;
    // An installed game keeps its assets beside the binary; a build tree uses the sources'.
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "share" / "tiffin" / "assets"})
            if (fs::is_regular_file(candidate / "project.json", ec)) return candidate.string();
    }
    (void)argv0;
    return TIFFIN_SOURCE_ASSETS;
}
