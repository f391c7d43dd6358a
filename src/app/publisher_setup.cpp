/*
 * Turns the run options and project settings into the offline publisher kit's configuration, and
 * couples that kit with the input layer both ways: the kit asks whether a pointer is down, the
 * input asks whether an interstitial is showing. Installing and uninstalling belong together,
 * since the input cover calls into the kit. The links are set separately, on a manager that may be
 * absent.
 */
#include "app/game_app.h"
#include "platform/input.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_manager.h"

void InstallPublisherKit(const RunOptions& options, const ProjectSettings& settings) {
    OfflineKitConfig config;
    config.dataDir = options.dataDir;
    config.firstInterstitialAfter = settings.firstInterstitialAfter;
    config.minSecondsBetweenInterstitials = settings.minSecondsBetweenInterstitials;
    config.interstitialLocations = settings.interstitialLocations;
    // None comes up under a finger that is still packing.
    config.pointerDown = [] { return Input::GetMouseButton(0) || Input::GetMouseButtonDown(0); };
    switch (options.ads) {
        case AdsMode::Off: config.adsMode = OfflineAdsMode::Off; break;
        case AdsMode::Instant: config.adsMode = OfflineAdsMode::Instant; break;
        case AdsMode::Simulated: config.adsMode = OfflineAdsMode::Simulated; break;
    }
    OfflinePublisherKit::Install(config);
    // An interstitial on screen takes every press that starts while it shows.
    Input::SetCover([](glm::vec2) { return OfflinePublisherKit::IsInterstitialShowing(); });
}

void UninstallPublisherKit() {
    // The cover goes first, so that input no longer asks a kit that has been reset.
    Input::SetCover(nullptr);
    OfflinePublisherKit::Reset();
}

void ApplyPublisherLinks(const ProjectSettings& settings) {
    PelraManager* manager = PelraManager::Instance.Get();
    if (!manager) return;
    // An empty setting leaves the manager's own link as it stands.
    if (!settings.privacyPolicyLink.empty()) manager->PrivacyPolicyLink = settings.privacyPolicyLink;
    if (!settings.termsOfUseLink.empty()) manager->TermsOfUseLink = settings.termsOfUseLink;
}
