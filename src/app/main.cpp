// tiffin: play in a window, run headless, inspect progress, validate assets.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include <CLI/CLI.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "app/stop_signals.h"
#if defined(__EMSCRIPTEN__)
#include "app/windowed.h"
#else
#include "app/window_module.h"
#endif
#include "platform/compat.h"

namespace {

// A whole number from `least` up to what T holds. Checked on the text, so that a number too big
// for T is refused rather than read as T's largest value (a run that never ends).
template <typename T>
CLI::Validator WholeNumber(T least) {
    // The returned text is the verdict: empty means valid, anything else is shown as the error.
    // `least` is captured by copy because the validator outlives this call.
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            T value{};
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            // from_chars reads 12 out of "12x" and stops at the x, so ptr == end is what refuses
            // leftovers. A number past T's range sets ec, and with a least of 1 a plain 0 parses
            // well but fails the last test.
            if (ec == std::errc() && ptr == end && value >= least) return {};
            return "Value " + text + " is not a whole number from " + std::to_string(least) + " to " +
                   std::to_string(std::numeric_limits<T>::max());
        },
        "", "WholeNumber");
}

// A finite number of seconds above zero: NaN, infinities, empty text and junk are refused.
CLI::Validator PositiveSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = compat::from_chars(text.data(), end, value);
            if (ec == std::errc() && ptr == end && std::isfinite(value) && value > 0.0) return {};
            return "Value " + text + " is not a number of seconds above 0";
        },
        "", "PositiveSeconds");
}

// The command line, parsed and run.
int Main(int argc, char** argv) {
    CLI::App cli{"Tiffin: pack lunch boxes."};
    cli.set_version_flag("--version", std::string("tiffin ") + TIFFIN_VERSION);

    RunOptions options;
    options.dataDir = DefaultDataDir();
    options.assetsDir = DefaultAssetsDir(argv[0]);
    int64_t frames = -1;
    std::string logLevel = "warning";
    std::string ads;

    cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_flag("--autoplay", options.autoplay, "Let the bot play, through the real input path");
    int days = -1;
    cli.add_option("--days", days, "Stop when N days are finished")->check(WholeNumber<int>(1));
    cli.add_option("--frames", frames, "Stop after N frames")->check(WholeNumber<int64_t>(0));
    auto* dataOpt = cli.add_option("--data-dir", options.dataDir, "Save file, analytics and logs")->capture_default_str();
    cli.add_option("--assets", options.assetsDir, "Assets directory")->capture_default_str();
    cli.add_option("--seed", options.seed, "Seed of the random generator")->check(WholeNumber<uint32_t>(0));
    cli.add_option("--trace", options.tracePath, "Write a JSON-lines trace to FILE");
    std::map<std::string, AdsMode> adsModes;
    for (const EnumName& mode : NamesOf<AdsMode>()) adsModes.emplace(mode.name, static_cast<AdsMode>(mode.value));
    auto* adsOpt = cli.add_option("--ads", options.ads, "Interstitials: off, instant (headless default) or simulated (window default)")
                       ->transform(CLI::CheckedTransformer(adsModes, CLI::ignore_case));
    cli.add_option("--screenshot", options.screenshotPath, "Write a PNG of the last frame to FILE");
    std::pair<double, std::string> every{0.0, ""};
    cli.add_option("--screenshot-every", every, "Write a PNG every SECONDS of game time into DIR")
        ->type_name("SECONDS DIR")
        ->check(PositiveSeconds().application_index(0));
    cli.add_flag("--mute", options.mute, "No sound (M toggles it in the window)");
    cli.add_flag("--dev-keys", options.devKeys, "Let the developer keyboard shortcuts act");
    std::string screen;
    cli.add_option("--screen", screen, "Play or picture this screen: WIDTHxHEIGHT@DPI, e.g. 1080x2340@440 or 1600x2560@320")
        ->type_name("WxH@DPI")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string why;
                return ParseScreenSpec(text, &why) ? std::string() : why;
            },
            "", "Screen"));
    auto* recordOpt = cli.add_option("--record", options.recordPath, "Record every input of the run to FILE, to replay it");
    cli.add_option("--replay", options.replayPath,
                   "Play back a run recorded with --record, headless or in the window (its save goes to a new folder "
                   "unless --data-dir is given, whose save it replaces)")
        ->excludes(recordOpt);
    cli.add_option("--log-level", logLevel, "debug, info, warning, error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "exception"}));

    auto* progress = cli.add_subcommand("progress", "Print the stored progress as JSON (or --reset it)");
    bool reset = false;
    progress->add_flag("--reset", reset, "Delete every stored key");
    progress->add_option("--data-dir", options.dataDir, "Save data directory");
    progress->add_option("--assets", options.assetsDir, "Assets directory (the names of the rewards in the collection)");

    auto* validate = cli.add_subcommand("validate", "Check every asset file and list every error");
    std::string validateDir;
    validate->add_option("DIR", validateDir, "Assets directory (default: the game's)");
    bool stamp = false;
    validate->add_flag("--stamp", stamp,
                       "If they are valid, leave their stamp beside this binary: its launches then trust them until a file changes");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = cli.exit(e);
        return rc == 0 ? 0 : 2;
    }
    ParseLogLevel(logLevel, options.logLevel);
    if (frames >= 0) options.frames = frames;
    if (!screen.empty()) options.screen = ParseScreenSpec(screen);
    if (days > 0) options.days = days;
    if (every.first > 0) {
        options.screenshotEvery = every.first;
        options.screenshotDir = every.second;
    }

    if (*progress) return RunProgress(options.dataDir, options.assetsDir, reset);
    if (!PrepareReplay(options)) return exit_code::kUsage;
    if (!options.replayPath.empty() && dataOpt->count() == 0) {
        // A replay never touches the player's own save: it plays into a folder of its own.
        const std::string dir = ReplayDataDir();
        if (dir.empty()) {
            std::fprintf(stderr, "tiffin: cannot make a folder for the replay's save; give one with --data-dir\n");
            return exit_code::kStorage;
        }
        std::printf("Replay's save data: %s\n", dir.c_str());
        options.dataDir = dir;
    }
    if (*validate) return RunValidate(validateDir.empty() ? options.assetsDir : validateDir, stamp);
    // Headless runs draw nothing, so a picture asked of one would never be written.
    const bool wantsPictures = !options.screenshotPath.empty() || options.screenshotEvery > 0;
    if (options.headless && wantsPictures) {
        std::fprintf(stderr,
                     "tiffin: --headless draws no picture, so --screenshot and --screenshot-every cannot be written; "
                     "leave out --headless (SDL_VIDEODRIVER=offscreen draws without a screen)\n");
        return 2;
    }
#if defined(__linux__) && !defined(__ANDROID__)
    // A desktop without a display (a server, a container) cannot show the window: say so and run
    // headless rather than play to nobody. SDL_VIDEODRIVER (e.g. offscreen) overrides this.
    const auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (!options.headless && wantsPictures && unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        // The pictures are what was asked for: draw them without a screen.
        std::fprintf(stderr, "No display found: drawing offscreen for the screenshots.\n");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else if (!options.headless && unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "No display found: running headless (add --autoplay to watch the bot play, or set "
                     "SDL_VIDEODRIVER=offscreen to draw without a screen).\n");
        options.headless = true;
    }
#endif
    if (!options.headless && adsOpt->count() == 0) options.ads = AdsMode::Simulated;  // the window's default
#if defined(__EMSCRIPTEN__)
    if (!options.headless) return RunWindowed(options);
#else
    if (!options.headless) return RunWindowModule(options);
#endif
    return RunHeadless(options);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: a stop asked for while the game starts ends it as cleanly as one in play.
    InstallStopSignals();
    // Whatever gets past the runners' own guards ends the run with a message and code 1, not an abort.
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) { std::fprintf(stderr, "tiffin: %s\n", e.what()); } catch (...) {
        std::fprintf(stderr, "tiffin: unexpected failure\n");
    }
    return 1;
}
