#pragma once
// Our own stand-in for the publisher's services kit, for desktop, headless runs and tests. It logs
// every call at debug level, appends analytics calls to DATA_DIR/analytics.jsonl (one JSON object
// per line), keeps consent and age in memory, and plays interstitials as the ads mode says:
//   off        never shown: Show returns false, the callback runs at once
//   instant    shown and closed at once: Show returns true, the callback runs at once
//   simulated  shown for a few seconds of game time, then closed: the callback runs in a later frame;
//              a request while one shows is not shown, and its callback waits for that one to close
// Like a real network, it paces interstitials: none in the first seconds of a run and none until a
// minimum time has passed since the last one closed. It also shows one only at the locations it is
// given (the breaks between boxes) and never while the player's finger is down. A request that is
// refused is answered "not shown" and its callback runs at once. Every request is logged:
//   PelraInterstitials.Show location=boxFinished shown=false (paced: 12.5 s since the last one)
//   PelraInterstitials.Show location=undo shown=false (not a break)
// Nothing else is ever ready: rewarded ads call back with false, the promotion closes at once.
//
//   OfflineKitConfig config;
//   config.dataDir = dataDir;
//   config.adsMode = OfflineAdsMode::Simulated;
//   OfflinePublisherKit::Install(config);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"

enum class OfflineAdsMode : int32_t { Off = 0, Instant = 1, Simulated = 2 };
TIFFIN_ENUM_TEXTS(OfflineAdsMode, (Off, "off"), (Instant, "instant"), (Simulated, "simulated"))

struct OfflineKitConfig {
    std::filesystem::path dataDir;  // empty: analytics calls are only logged
    OfflineAdsMode adsMode = OfflineAdsMode::Instant;
    double interstitialSeconds = 3.0;  // how long a simulated interstitial stays up
    // Pacing, in seconds of the clock: no interstitial before `firstInterstitialAfter`, and none
    // until `minSecondsBetweenInterstitials` have passed since the last one closed. 0 is no pacing.
    double firstInterstitialAfter = 0.0;
    double minSecondsBetweenInterstitials = 0.0;
    // Where one may show; empty: anywhere. Elsewhere a request is answered "not shown" at once.
    std::vector<std::string> interstitialLocations;
    // Whether the player's finger (or the mouse button) is down now; empty: never asked.
    std::function<bool()> pointerDown;
    // The clock pacing reads; empty: the engine's game time (the same run gives the same answers).
    std::function<double()> clock;
};

// What the window needs to draw a placeholder for the interstitial on screen.
struct ShowingInterstitial {
    std::string location;
    double secondsLeft = 0.0;
};

class OfflinePublisherKit {
public:
    // Replaces the installed kit (as Reset does) with a fresh one.
    static void Install(OfflineKitConfig config);
    // Removes the kit and every listener of the kit's events. A simulated interstitial still up is
    // dropped without its callback: whoever waited for it is being torn down too.
    static void Reset();
    // Calls made with no kit installed install a default one (instant ads, no analytics file).
    static bool IsInstalled();

    static const OfflineKitConfig& Config();
    static void SetInterstitialSeconds(double seconds);
    static void SetPacing(double firstInterstitialAfter, double minSecondsBetweenInterstitials);
    static void SetInterstitialLocations(std::vector<std::string> locations);
    // The player closed the showing interstitial early; it closes in the next frame, and its
    // callback runs then as it would have at the end of the countdown. Nothing when none shows.
    static void CloseInterstitial();

    // The simulated interstitial on screen now, if any.
    static std::optional<ShowingInterstitial> CurrentInterstitial();
    static bool IsInterstitialShowing() { return CurrentInterstitial().has_value(); }
    static bool IsBannerVisible();

    static std::filesystem::path AnalyticsPath();  // empty when there is no data directory
    static const std::vector<std::string>& Breadcrumbs();  // the most recent ones, oldest first
};
