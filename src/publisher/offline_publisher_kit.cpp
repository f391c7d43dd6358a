/*
 * Answers the game's publisher calls locally: advertisements are skipped, closed at once or held
 * for a set time, and analytics go to the log and a file of JSON lines. The static classes work on
 * one Kit, made by Install or by the first call that needs it. In simulated mode Show stores the
 * advertisement with its callback, the driver component ticks the kit each frame, and Tick closes
 * it when its time is up and runs the callbacks. Banner calls move the bottom screen inset and
 * raise a status event. Listeners must subscribe after Install, which clears the kit's events.
 */
#include "publisher/offline_publisher_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/compat.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/safe_area.h"
#include "publisher/pelra_kit.h"

namespace {

constexpr double kTimeEpsilon = 1e-6;  // the engine's own slack for deadlines
constexpr int kBannerHeight = 50;  // points; what a phone banner takes
constexpr size_t kMaxBreadcrumbs = 100;

const char* BoolText(bool b) { return b ? "true" : "false"; }

std::string FormatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// Without an engine the time is 0, so kit calls made before it runs still get a usable number.
double GameTime() {
    const Engine* engine = Engine::TryGet();
    return engine ? engine->time() : 0.0;
}

// --- analytics lines ------------------------------------------------------------------------------

// Floats go through their shortest text so that 0.1f is written as 0.1, not 0.10000000149011612.
nlohmann::ordered_json FloatJson(float f) {
    // JSON has no way to write infinity or NaN, so these become null.
    if (!std::isfinite(f)) return nullptr;
    char buf[64];
    const auto res = compat::to_chars(buf, buf + sizeof buf, f);
    double d = 0.0;
    compat::from_chars(buf, res.ptr, d);
    return d;
}

// Declared ahead because maps and values nest in each other: the visitor below needs it before its
// body appears.
nlohmann::ordered_json ToJson(const PelraMap& map);

nlohmann::ordered_json ToJson(const PelraValue& value) {
    // The overload is picked by the stored type, so a bool is written as true or false and an int
    // as a number, never as text.
    struct Visitor {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(const std::string& s) const { return s; }
        nlohmann::ordered_json operator()(int i) const { return i; }
        nlohmann::ordered_json operator()(float f) const { return FloatJson(f); }
        nlohmann::ordered_json operator()(bool b) const { return b; }
        nlohmann::ordered_json operator()(const PelraMap& m) const { return ToJson(m); }
        nlohmann::ordered_json operator()(const PelraArray& a) const {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const PelraValue& v : a) out.push_back(ToJson(v));
            return out;
        }
    };
    return std::visit(Visitor{}, value.storage());
}

nlohmann::ordered_json ToJson(const PelraMap& map) {
    // Starting from an explicit object makes an empty map come out as {} rather than null. Keys
    // keep the order in which the map is walked.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map) out[key] = ToJson(value);
    return out;
}

// Absent parameters are written as null, which keeps them apart from an empty map's {}.
nlohmann::ordered_json ParamsJson(const PelraMap* params) { return params ? ToJson(*params) : nullptr; }

// Parameters come from game code and may carry any bytes; invalid UTF-8 is replaced, not thrown.
std::string Dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace); }

// --- the kit --------------------------------------------------------------------------------------

class OfflineAdDriver;

// closesAt is engine time, not the pacing clock, which the configuration may replace.
struct PendingInterstitial {
    std::string location;
    double closesAt = 0.0;
    std::function<void()> closed;
};

// Everything one installed kit remembers. Reset destroys it whole, so consent, age, breadcrumbs
// and pacing start afresh with the next kit.
struct Kit {
    OfflineKitConfig config;
    bool setUp = false;
    bool bannerVisible = false;
    ConsentType consent = ConsentType::UNKNOWN;
    std::optional<int> age;
    std::vector<std::string> breadcrumbs;

    // At most one advertisement is pending; having a value here is what "showing" means throughout
    // the kit.
    std::optional<PendingInterstitial> interstitial;
    // Callbacks of requests made while one showed: not shown, and run when that one closes, so
    // that none of them lifts the game's gate while the advertisement is still on screen.
    std::vector<std::function<void()>> waitingForClose;
    Ref<OfflineAdDriver> driver;
    std::optional<double> lastClosedAt;  // on the pacing clock

    // Used for pacing only. A configured clock wins over engine time, so the waits between
    // advertisements can run on a different clock from the one that closes them.
    double Now() const { return config.clock ? config.clock() : GameTime(); }
    // Why a request at `location` now is refused; empty when an interstitial may show.
    std::string Refusal(const std::string& location) const {
        // The checks run from location to finger to pacing, and the first that fails gives the
        // reason. An empty list of locations permits every one.
        const auto& allowed = config.interstitialLocations;
        if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), location) == allowed.end()) return " (not a break)";
        if (config.pointerDown && config.pointerDown()) return " (the player's finger is down)";
        const double now = Now();
        // The slack lets a time that falls short only by rounding pass: with a wait of 30 s,
        // 29.9999995 already counts as 30.
        if (now + kTimeEpsilon < config.firstInterstitialAfter)
            return " (paced: none in the first " + FormatSeconds(config.firstInterstitialAfter) + " s)";
        // No gap applies until something has closed. With a minimum of 60 s and a close at 100, a
        // request at 130 is refused with "30.0 s since the last one".
        if (lastClosedAt && now - *lastClosedAt + kTimeEpsilon < config.minSecondsBetweenInterstitials)
            return " (paced: " + FormatSeconds(now - *lastClosedAt) + " s since the last one)";
        return {};
    }

    std::ofstream analytics;
    bool analyticsFailed = false;

    std::filesystem::path AnalyticsPath() const {
        return config.dataDir.empty() ? std::filesystem::path() : config.dataDir / "analytics.jsonl";
    }

    void AppendAnalytics(const nlohmann::ordered_json& line) {
        if (config.dataDir.empty() || analyticsFailed) return;
        const std::filesystem::path path = AnalyticsPath();
        // The file is opened with the first line written, and in append mode, so lines from
        // earlier runs stay. A folder that cannot be made does not throw; it shows up as a failed
        // open below.
        if (!analytics.is_open()) {
            std::error_code ec;
            std::filesystem::create_directories(config.dataDir, ec);
            analytics.open(path, std::ios::out | std::ios::app | std::ios::binary);
        }
        if (analytics.is_open()) {
            analytics << Dump(line) << '\n';
            // Flushing each line hands it over at once, and lets the check below notice a failed
            // write with the line that caused it.
            analytics.flush();
        }
        if (!analytics.is_open() || !analytics.good()) {
            // One error, then the game goes on without analytics.
            analyticsFailed = true;
            analytics.close();
            Log::Error("Analytics: cannot write " + path.string() + "; analytics are off for this run");
        }
    }

    void Tick();
    void DropInterstitial(const char* why);
};

std::unique_ptr<Kit> g_kit;

// Gives the kit in use, creating one with default settings if none is installed, so no caller has
// to check for null. Code that must not create a kit tests g_kit directly.
Kit& CurrentKit() {
    if (!g_kit) {
        g_kit = std::make_unique<Kit>();
        Log::Debug("OfflinePublisherKit installed with defaults (ads instant, no analytics file)");
    }
    return *g_kit;
}

// Closes simulated interstitials from the frame loop, so that their callbacks run on the main thread
// in a frame of their own. Lives on a persistent object created with the first simulated ad.
class OfflineAdDriver : public Component {
    TIFFIN_COMPONENT(OfflineAdDriver)

protected:
    void OnFrame() override {
        // A driver left from an earlier kit may still get a frame before its object is gone; the
        // comparison keeps it from ticking the new kit.
        if (g_kit && g_kit->driver.Get() == this) g_kit->Tick();
    }
    void OnDestroy() override {
        // The engine is going away (or someone removed us): nothing can close the ad any more.
        if (g_kit && g_kit->driver.Get() == this) g_kit->DropInterstitial("its driver was destroyed");
    }
};

void Kit::Tick() {
    if (!interstitial || GameTime() + kTimeEpsilon < interstitial->closesAt) return;
    // Clear first: the callback may ask for the next advertisement.
    PendingInterstitial done = std::move(*interstitial);
    // Emptying the optional also lets a Show made inside a callback start a new advertisement
    // instead of being queued behind the finished one.
    interstitial.reset();
    // Set before the callbacks run, so a request made inside one is already paced against this
    // close.
    lastClosedAt = Now();
    // The list is moved to a local because a callback may queue new requests; those belong to the
    // next advertisement and must not change the list being walked.
    std::vector<std::function<void()>> waiting = std::move(waitingForClose);
    waitingForClose.clear();
    Log::Debug("PelraInterstitials closed location=" + done.location);
    // The advertisement's own callback comes first, then the waiting ones in the order they were
    // asked for. From here on only locals are read.
    if (done.closed) done.closed();
    for (const auto& callback : waiting) callback();
}

// Unlike Tick, this discards the callbacks without running them and leaves lastClosedAt as it was,
// so a dropped advertisement does not count for pacing.
void Kit::DropInterstitial(const char* why) {
    if (!interstitial) return;
    Log::Debug("PelraInterstitials dropped location=" + interstitial->location + ": " + why);
    interstitial.reset();
    waitingForClose.clear();
}

// `closed` comes by reference and is moved from only on success. When there is no engine and the
// result is false, the caller still holds the callback and can run it itself.
bool StartSimulatedInterstitial(Kit& kit, const std::string& location, std::function<void()>& closed) {
    Engine* engine = Engine::TryGet();
    if (!engine) return false;
    if (!kit.driver) {
        GameObject& go = engine->CreateObject("OfflinePublisherKit");
        engine->DontDestroyOnLoad(go);
        kit.driver = &go.AddComponent<OfflineAdDriver>();
    }
    // The closing time is fixed here, so a later change of the configured length affects only the
    // next advertisement. With 0 seconds it closes at the driver's next tick.
    kit.interstitial = PendingInterstitial{location, engine->time() + kit.config.interstitialSeconds, std::move(closed)};
    return true;
}

// These events are static and outlive any kit; without clearing them, listeners from before a
// reset would be called by the next kit.
void ClearKitEvents() {
    PelraCore::PauseGameMusicEvent.Clear();
    PelraCore::OnNewPelraSessionEvent.Clear();
    PelraBanners::OnBannersReadyEvent.Clear();
    PelraBanners::OnStatusChangeEvent.Clear();
    PelraBanners::OnBannersModalViewShownEvent.Clear();
    PelraBanners::OnBannersModalViewClosedEvent.Clear();
    PelraInterstitials::ReadyEvent.Clear();
    PelraRewardedAds::ReadyEvent.Clear();
    PelraPromotion::ReadyEvent.Clear();
    PelraPrivacySettings::OnRemoteConsentModeReadyEvent.Clear();
}

}  // namespace

// --- OfflinePublisherKit --------------------------------------------------------------------------

void OfflinePublisherKit::Install(OfflineKitConfig config) {
    // Drops the old kit and its listeners before the new one exists, so nothing from the former
    // configuration carries over.
    Reset();
    ScreenInsets::SetBottomPoints(0.0f);  // no banner until one is shown
    g_kit = std::make_unique<Kit>();
    g_kit->config = std::move(config);
    // No path here: the trace carries every log line and must not depend on where the data lives.
    Log::Debug(std::string("OfflinePublisherKit installed ads=") + ToString(g_kit->config.adsMode) +
               " analytics=" + (g_kit->config.dataDir.empty() ? "off" : "on"));
}

void OfflinePublisherKit::Reset() {
    if (g_kit) {
        g_kit->DropInterstitial("the kit was reset");
        // The advertisement is already dropped at this point, so the driver's OnDestroy has
        // nothing left to drop, whether it runs now or after the kit is gone.
        if (OfflineAdDriver* driver = g_kit->driver.Get(); driver && Engine::TryGet()) Engine::TryGet()->Destroy(driver->gameObject());
        g_kit.reset();
    }
    // Done even when no kit was installed, since listeners may have subscribed before the first
    // call created one.
    ClearKitEvents();
}

bool OfflinePublisherKit::IsInstalled() { return g_kit != nullptr; }

const OfflineKitConfig& OfflinePublisherKit::Config() { return CurrentKit().config; }

// Negative lengths become 0. An advertisement already showing keeps its closing time.
void OfflinePublisherKit::SetInterstitialSeconds(double seconds) { CurrentKit().config.interstitialSeconds = std::max(0.0, seconds); }

void OfflinePublisherKit::SetPacing(double firstInterstitialAfter, double minSecondsBetweenInterstitials) {
    OfflineKitConfig& config = CurrentKit().config;
    // Negative waits become 0, which switches that rule off. Refusal reads both values on each
    // request, so a change counts from the next one.
    config.firstInterstitialAfter = std::max(0.0, firstInterstitialAfter);
    config.minSecondsBetweenInterstitials = std::max(0.0, minSecondsBetweenInterstitials);
}

void OfflinePublisherKit::SetInterstitialLocations(std::vector<std::string> locations) {
    CurrentKit().config.interstitialLocations = std::move(locations);
}

void OfflinePublisherKit::CloseInterstitial() {
    if (!g_kit || !g_kit->interstitial) return;
    // Only the deadline is moved; the driver's next tick does the closing, so callbacks run from
    // the frame loop and not inside this call. Taking the minimum never lengthens an advertisement
    // that is already due.
    g_kit->interstitial->closesAt = std::min(g_kit->interstitial->closesAt, GameTime());
    Log::Debug("PelraInterstitials closed early by the player location=" + g_kit->interstitial->location);
}

std::optional<ShowingInterstitial> OfflinePublisherKit::CurrentInterstitial() {
    if (!g_kit || !g_kit->interstitial) return std::nullopt;
    // The time left is held at 0 for an advertisement that is due but not yet ticked.
    return ShowingInterstitial{g_kit->interstitial->location, std::max(0.0, g_kit->interstitial->closesAt - GameTime())};
}

bool OfflinePublisherKit::IsBannerVisible() { return g_kit && g_kit->bannerVisible; }

std::filesystem::path OfflinePublisherKit::AnalyticsPath() { return CurrentKit().AnalyticsPath(); }

const std::vector<std::string>& OfflinePublisherKit::Breadcrumbs() { return CurrentKit().breadcrumbs; }

// --- the kit's static classes ---------------------------------------------------------------------

void PelraCore::Setup() {
    Kit& kit = CurrentKit();
    if (kit.setUp) {
        Log::Debug("PelraCore.Setup already set up");
        return;
    }
    // Set before the event is raised, so a listener that calls Setup again returns early instead
    // of raising it a second time.
    kit.setUp = true;
    Log::Debug("PelraCore.Setup");
    OnNewPelraSessionEvent.Raise();
}

bool PelraCore::IsConnectedToTheInternet() {
    // Called for its side effect: the kit exists, and its creation is logged, before this call's
    // own line.
    CurrentKit();
    Log::Debug("PelraCore.IsConnectedToTheInternet result=false");
    return false;  // the offline kit never reaches a back end
}

bool PelraCore::OnBackPressed() {
    CurrentKit();
    Log::Debug("PelraCore.OnBackPressed handled=false");
    return false;
}

bool PelraBanners::Show() {
    Kit& kit = CurrentKit();
    const bool success = kit.config.adsMode != OfflineAdsMode::Off;
    Log::Debug(std::string("PelraBanners.Show success=") + BoolText(success));
    // Showing a visible banner again still succeeds, but the inset and the event change only on
    // the step from hidden to visible.
    if (success && !kit.bannerVisible) {
        kit.bannerVisible = true;
        // The banner covers the bottom of the screen: the interface keeps clear of it.
        ScreenInsets::SetBottomPoints(static_cast<float>(kBannerHeight));
        OnStatusChangeEvent.Raise(kBannerHeight);
    }
    return success;
}

bool PelraBanners::Hide() {
    Kit& kit = CurrentKit();
    Log::Debug("PelraBanners.Hide success=true");
    if (kit.bannerVisible) {
        kit.bannerVisible = false;
        // As in Show, the inset is set before the event, so listeners that lay out again already
        // read the new value.
        ScreenInsets::SetBottomPoints(0.0f);
        OnStatusChangeEvent.Raise(0);
    }
    return true;
}

// `closed` runs before this returns, except in simulated mode when the advertisement starts or is
// queued behind another. A false result therefore does not prove that the callback has already
// run.
bool PelraInterstitials::Show(const std::string& location, std::function<void()> closed) {
    Kit& kit = CurrentKit();
    bool shown = false;
    const char* note = "";
    // Declared outside the switch because `note` may point into its text until the final log line
    // is written.
    std::string refused;
    switch (kit.config.adsMode) {
        case OfflineAdsMode::Off: break;
        case OfflineAdsMode::Instant:
            refused = kit.Refusal(location);
            shown = refused.empty();
            // Shown and closed at once.
            if (shown) kit.lastClosedAt = kit.Now();
            else note = refused.c_str();
            break;
        case OfflineAdsMode::Simulated:
            // Tested before the refusal rules, so a request made while one shows waits for its
            // close even where pacing would have refused it.
            if (kit.interstitial) {
                Log::Debug("PelraInterstitials.Show location=" + location +
                           " shown=false (another is showing; called back when it closes)");
                if (closed) kit.waitingForClose.push_back(std::move(closed));
                return false;
            } else if (refused = kit.Refusal(location); !refused.empty()) {
                note = refused.c_str();
            } else if (StartSimulatedInterstitial(kit, location, closed)) {
                Log::Debug("PelraInterstitials.Show location=" + location +
                           " shown=true seconds=" + std::to_string(kit.config.interstitialSeconds));
                return true;  // `closed` now belongs to the pending advertisement
            } else {
                note = " (no engine running)";
            }
            break;
    }
    Log::Debug("PelraInterstitials.Show location=" + location + " shown=" + BoolText(shown) + note);
    // Reached when nothing is left on screen: ads off, shown instantly, refused, or no engine.
    // Calling back here lets a caller that waits for the close carry on.
    if (closed) closed();
    return shown;
}

bool PelraRewardedAds::IsReady() {
    CurrentKit();
    Log::Debug("PelraRewardedAds.IsReady result=false");
    return false;
}

bool PelraRewardedAds::Show(const std::string& location, std::function<void(bool)> result) {
    CurrentKit();
    Log::Debug("PelraRewardedAds.Show location=" + location + " shown=false reward=false");
    // The callback gets false, so a caller that grants a reward on true grants none.
    if (result) result(false);
    return false;
}

bool PelraPromotion::IsReady() {
    CurrentKit();
    Log::Debug("PelraPromotion.IsReady result=false");
    return false;
}

bool PelraPromotion::ShowStand(const std::string& location, std::function<void()> closed) {
    CurrentKit();
    Log::Debug("PelraPromotion.ShowStand location=" + location + " shown=false");
    // Nothing was shown, yet the callback still runs, so a flow that waits for the stand to close
    // goes on.
    if (closed) closed();
    return false;
}

void PelraRateUs::Popup() {
    CurrentKit();
    Log::Debug("PelraRateUs.Popup");
}

void PelraRateUs::Button() {
    CurrentKit();
    Log::Debug("PelraRateUs.Button");
}

void PelraPrivacySettings::ShowPrivacySettings(std::function<void()> closed) {
    CurrentKit();
    Log::Debug("PelraPrivacySettings.ShowPrivacySettings (no form offline)");
    if (closed) closed();
}

ConsentType PelraPrivacySettings::CustomConsentGetConsent() {
    const ConsentType consent = CurrentKit().consent;
    Log::Debug(std::string("PelraPrivacySettings.CustomConsentGetConsent consent=") + ToString(consent));
    return consent;
}

void PelraPrivacySettings::CustomConsentSetConsent(ConsentType consent) {
    CurrentKit().consent = consent;
    Log::Debug(std::string("PelraPrivacySettings.CustomConsentSetConsent consent=") + ToString(consent));
}

void PelraPrivacySettings::ForgetUser() {
    Kit& kit = CurrentKit();
    kit.consent = ConsentType::UNKNOWN;
    // With the age gone, ShouldShowAgeGate answers true again.
    kit.age.reset();
    Log::Debug("PelraPrivacySettings.ForgetUser");
}

bool PelraPrivacySettings::ShouldShowAgeGate() {
    // Only whether an age was set matters, not its value: even 0 ends the gate.
    const bool show = !CurrentKit().age.has_value();
    Log::Debug(std::string("PelraPrivacySettings.ShouldShowAgeGate result=") + BoolText(show));
    return show;
}

void PelraPrivacySettings::SetAge(int age) {
    CurrentKit().age = age;
    Log::Debug("PelraPrivacySettings.SetAge age=" + std::to_string(age));
}

void PelraAppsFlyer::LogEvent(const std::string& eventName, const PelraMap* eventParams) {
    Kit& kit = CurrentKit();
    nlohmann::ordered_json line;
    // Rounded to milliseconds: 12.34567 becomes 12346 and then 12.346. The keys are written in the
    // order they are assigned here.
    line["t"] = std::round(GameTime() * 1000.0) / 1000.0;
    line["call"] = "AppsFlyerLogEvent";
    line["eventName"] = eventName;
    line["params"] = ParamsJson(eventParams);
    Log::Debug("PelraAppsFlyer.LogEvent eventName=" + eventName + " params=" + Dump(line["params"]));
    kit.AppendAnalytics(line);
}

void PelraCrashTool::AddBreadCrumb(const std::string& crumb) {
    Kit& kit = CurrentKit();
    // The oldest crumb makes room for the newest: with 100 stored, the next one removes the first
    // and the count stays at 100.
    if (kit.breadcrumbs.size() >= kMaxBreadcrumbs) kit.breadcrumbs.erase(kit.breadcrumbs.begin());
    kit.breadcrumbs.push_back(crumb);
    Log::Debug("PelraCrashTool.AddBreadCrumb " + crumb);
}

namespace {
// Builds the same kind of line as LogEvent, with the mission's number in place of an event name;
// `call` names the method both in the log and in the file.
void LogMission(const char* call, int missionId, const PelraMap* params) {
    Kit& kit = CurrentKit();
    nlohmann::ordered_json line;
    line["t"] = std::round(GameTime() * 1000.0) / 1000.0;
    line["call"] = call;
    line["missionId"] = missionId;
    line["params"] = ParamsJson(params);
    Log::Debug(std::string("PelraAnalyticsService.") + call + " missionId=" + std::to_string(missionId) +
               " params=" + Dump(line["params"]));
    kit.AppendAnalytics(line);
}
}  // namespace

void PelraAnalyticsService::MissionStarted(int missionId, const PelraMap* params) { LogMission("MissionStarted", missionId, params); }

void PelraAnalyticsService::MissionCompleted(int missionId, const PelraMap* params) { LogMission("MissionCompleted", missionId, params); }
