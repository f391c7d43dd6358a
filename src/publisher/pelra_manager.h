#pragma once
// The game's single point of contact with the publisher's services kit: wraps the kit's calls
// (one debug line each), turns some kit events into its own callbacks, and forwards low-memory
// warnings and exceptions to the crash tool as breadcrumbs. Lives in the bootstrap scene and
// survives scene loads; a second manager gives up its component.
#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/log.h"
#include "platform/ref.h"
#include "publisher/pelra_kit.h"
#include "publisher/pelra_value.h"

class PelraManager : public Component {
    TIFFIN_COMPONENT(PelraManager)

public:
    // The registered manager; empty until one is created, and again once it is destroyed.
    static inline Ref<PelraManager> Instance;

    // The manager's debug lines go nowhere unless this is on (tests and debugging turn it on).
    static void SetDebugLogEnabled(bool enabled) { s_debugLogEnabled = enabled; }
    static bool DebugLogEnabled() { return s_debugLogEnabled; }

    // Set by whoever wants to hear; unset callbacks are skipped.
    std::function<void(bool)> OnGDPRConsentFormReadyEvent;
    std::function<void(bool)> OnPauseGameMusic;
    std::function<void()> OnMoreAppsReadyEvent;
    std::function<void()> OnRVReadyEvent;

    std::string PrivacyPolicyLink = "https://tiffin.games/privacy";
    std::string TermsOfUseLink = "https://tiffin.games/terms";

    // A pause request has been passed on and its resume has not yet.
    bool shoulHandlePauseGameMusic = false;

    void VisitFields(FieldVisitor& v) override;
    // The wrappers that interface bindings may call (privacy, rate-us, more-apps buttons...).
    // Callbacks cannot be written in data: bound calls go without them.
    void VisitOperations(OperationVisitor& v) override;

    // --- wrappers of the kit ---
    void Setup();
    bool IsConnectedToTheInternet();
    bool OnBackPressed();
    bool ShowBanners();
    bool HideBanners();
    bool ShowMoreApps(std::function<void()> onComplete);
    bool IsMoreAppsReady();
    void LogAppsFlyerEvent(const std::string& eventName, const PelraMap* eventParams);
    void LogAppsFlyerEvent(const std::string& eventName, const PelraMap& eventParams) { LogAppsFlyerEvent(eventName, &eventParams); }
    void ShowRateUsPopup();
    void ClickRateUsButton();
    void ShowPrivacySettings(std::function<void()> closed);
    bool ShouldShowPrivacySettings();
    void ShowPrivacyPolicy();
    void ShowTermsOfUse();
    void SetPrivacyConsent(bool gaveConsent);
    bool ArePersonalizedAdsAccepted();
    void ForgetUser();
    bool ShouldShowAgeGate();
    void SetAge(int age);
    bool IsRewardAdReady();
    bool ShowRewardingAd(const std::string& location, std::function<void(bool)> onComplete);
    bool ShowInterstitialAd(const std::string& location, std::function<void()> onContinueAction);
    void AddBreadCrumb(const std::string& log);

    void SubscribeToPelraEvents();
    void UnsubscribePelraEvents();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    static void DebugLog(const std::string& text);

    // Kit events.
    void PelraCore_PauseGameMusicEvent(bool pauseMusic);
    void PelraCore_OnNewPelraSessionEvent();
    void PelraBanners_OnBannersReadyEvent();
    void PelraBanners_OnStatusChangeEvent(int height);
    void PelraBanners_OnBannersModalViewShownEvent();
    void PelraBanners_OnBannersModalViewClosedEvent();
    void PelraPromotion_ReadyEvent(bool isMoreAppsReady);
    void PelraRewardedAds_ReadyEvent(bool isRVReady);
    void PelraInterstitials_ReadyEvent(bool isInterReady);
    void PelraPrivacySettings_OnRemoteConsentModeReadyEvent(ConsentFormType consentFormType);

    // Platform notifications.
    void OnApplicationLowMemory();
    void HandleException(const std::string& message, const std::string& stackTrace, LogType type);
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationPause(bool pauseStatus);
    void OnApplicationQuit();

    static inline bool s_debugLogEnabled = false;
};
