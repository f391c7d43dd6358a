#include "app/game_app.h"
#include "publisher/offline_publisher_kit.h"
#include "publisher/pelra_manager.h"

void InstallPublisherKit(const RunOptions& options, const ProjectSettings& settings) {
    OfflineKitConfig config;
    config.dataDir = options.dataDir;
    config.firstInterstitialAfter = settings.firstInterstitialAfter;
    config.minSecondsBetweenInterstitials = settings.minSecondsBetweenInterstitials;
    switch (options.ads) {
        case AdsMode::Off: config.adsMode = OfflineAdsMode::Off; break;
        case AdsMode::Instant: config.adsMode = OfflineAdsMode::Instant; break;
        case AdsMode::Simulated: config.adsMode = OfflineAdsMode::Simulated; break;
    }
    OfflinePublisherKit::Install(config);
}

void UninstallPublisherKit() { OfflinePublisherKit::Reset(); }

void ApplyPublisherLinks(const ProjectSettings& settings) {
    PelraManager* manager = PelraManager::Instance.Get();
    if (!manager) return;
    if (!settings.privacyPolicyLink.empty()) manager->PrivacyPolicyLink = settings.privacyPolicyLink;
    if (!settings.termsOfUseLink.empty()) manager->TermsOfUseLink = settings.termsOfUseLink;
}
