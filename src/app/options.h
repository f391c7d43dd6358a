#pragma once
// What the command line asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/enum_names.h"
#include "platform/log.h"

enum class AdsMode { Off, Instant, Simulated };
TIFFIN_ENUM_TEXTS(AdsMode, (Off, "off"), (Instant, "instant"), (Simulated, "simulated"))

// A screen to play or picture: size in pixels and pixel density (--screen 1080x2340@440).
struct ScreenSpec {
    int width = 0;
    int height = 0;
    float dpi = 0.0f;
};
// Reads "WxH@DPI"; an empty optional (and `why`) when the text is no sensible screen.
std::optional<ScreenSpec> ParseScreenSpec(const std::string& text, std::string* why = nullptr);

struct RunOptions {
    bool headless = false;
    std::optional<int64_t> frames;  // stop after N frames
    std::string dataDir;
    std::string assetsDir;
    uint32_t seed = 1;
    std::string tracePath;
    AdsMode ads = AdsMode::Instant;
    LogType logLevel = LogType::Warning;
    bool autoplay = false;
    std::optional<int> days;  // stop when this many days are finished
    // The window's own options.
    std::string screenshotPath;  // --screenshot FILE: a PNG of the last frame
    double screenshotEvery = 0.0;  // --screenshot-every SECONDS DIR: one PNG per SECONDS of game time
    std::string screenshotDir;
    bool mute = false;  // --mute
    bool devKeys = false;  // --dev-keys: developer keyboard shortcuts act
    std::optional<ScreenSpec> screen;  // --screen WxH@DPI: the screen the game sees, headless or windowed
    std::string recordPath;  // --record FILE: every input of the run, to replay it
    std::string replayPath;  // --replay FILE: play a recorded run back
    // The save a replay starts from (what the recorded run found): replaces whatever the data
    // directory holds before the game starts.
    std::optional<std::vector<std::pair<std::string, int>>> startSave;
    std::shared_ptr<const struct Tape> tape;  // the recording a replay plays (read and checked)
};

// Exit codes of the tiffin command.
namespace exit_code {
constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kAssets = 3;
constexpr int kStorage = 4;
}  // namespace exit_code

std::string DefaultDataDir();
// A new, empty folder for a replay's save; empty if none can be made.
std::string ReplayDataDir();
std::string DefaultAssetsDir(const char* argv0);
