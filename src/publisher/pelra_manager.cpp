/*
 * Passes the game's requests for ads, analytics, consent and rating on to the static Pelra
 * classes, and turns some of the kit's events into callbacks the game can set. One manager is kept
 * across scene loads; on its first frame it subscribes to the kit's events, starts the kit and
 * then asks for banners. Requests go through thin wrappers that log and forward. Answers come back
 * as a return value, through the callback passed with the request, or through an event handler
 * near the end. Logged exceptions and low-memory notices travel the other way and become crash
 * breadcrumbs.
 */
#include "publisher/pelra_manager.h"

#include "platform/application.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/operations.h"
#include "publisher/json_utils.h"

namespace {
// Returns a plain char pointer, so a caller must begin its concatenation with a std::string; two
// char pointers cannot be added.
const char* BoolText(bool b) { return b ? "True" : "False"; }
}  // namespace

// Binds each wrapper to a text name so that it can be started by name. Wrappers that take a
// callback or a parameter map go through a lambda, because a binding supplies at most the one
// string. The strings are the contract here: renaming a method is harmless, but changing its text
// breaks whatever refers to it.
void PelraManager::VisitOperations(OperationVisitor& v) {
    v.Operation("Setup", this, &PelraManager::Setup);
    v.Operation("IsConnectedToTheInternet", this, &PelraManager::IsConnectedToTheInternet);
    v.Operation("OnBackPressed", this, &PelraManager::OnBackPressed);
    v.Operation("ShowBanners", this, &PelraManager::ShowBanners);
    v.Operation("HideBanners", this, &PelraManager::HideBanners);
    v.Operation("ShowMoreApps", [this] { ShowMoreApps(nullptr); });
    v.Operation("IsMoreAppsReady", this, &PelraManager::IsMoreAppsReady);
    v.Operation<std::string>("LogAppsFlyerEvent", [this](const std::string& eventName) { LogAppsFlyerEvent(eventName, nullptr); });
    v.Operation("ShowRateUsPopup", this, &PelraManager::ShowRateUsPopup);
    v.Operation("ClickRateUsButton", this, &PelraManager::ClickRateUsButton);
    v.Operation("ShowPrivacySettings", [this] { ShowPrivacySettings(nullptr); });
    v.Operation("ShouldShowPrivacySettings", this, &PelraManager::ShouldShowPrivacySettings);
    v.Operation("ShowPrivacyPolicy", this, &PelraManager::ShowPrivacyPolicy);
    v.Operation("ShowTermsOfUse", this, &PelraManager::ShowTermsOfUse);
    v.Operation("SetPrivacyConsent", this, &PelraManager::SetPrivacyConsent);
    v.Operation("ArePersonalizedAdsAccepted", this, &PelraManager::ArePersonalizedAdsAccepted);
    v.Operation("ForgetUser", this, &PelraManager::ForgetUser);
    v.Operation("ShouldShowAgeGate", this, &PelraManager::ShouldShowAgeGate);
    v.Operation("SetAge", this, &PelraManager::SetAge);
    v.Operation("IsRewardAdReady", this, &PelraManager::IsRewardAdReady);
    // The reward decision has nowhere to go from a binding; the kit still needs a handler.
    v.Operation<std::string>("ShowRewardingAd", [this](const std::string& location) { ShowRewardingAd(location, [](bool) {}); });
    // The nullptr becomes an empty std::function, which ShowInterstitialAd tests for before
    // calling.
    v.Operation<std::string>("ShowInterstitialAd", [this](const std::string& location) { ShowInterstitialAd(location, nullptr); });
    v.Operation("AddBreadCrumb", this, &PelraManager::AddBreadCrumb);
}

void PelraManager::VisitFields(FieldVisitor& v) {
    v.Field("PrivacyPolicyLink", PrivacyPolicyLink);
    v.Field("TermsOfUseLink", TermsOfUseLink);
}

// Needs no instance, which is why the ad callbacks can call it without capturing the manager.
// Callers build the text before the flag is read, so switching logging off saves the output but
// not the string work.
void PelraManager::DebugLog(const std::string& text) {
    if (s_debugLogEnabled) Log::Debug(text);
}

// --- lifecycle ------------------------------------------------------------------------------------

void PelraManager::OnCreate() {
    // The first manager claims Instance and any later one removes itself, so code that goes
    // through Instance keeps talking to the same manager.
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        // Only the component goes: the object may carry other managers of the bootstrap scene.
        Engine::Get().Destroy(*this);
        // Leaves before DontDestroyOnLoad; otherwise the duplicate would make its own game object
        // persist as well.
        return;
    }
    Engine::Get().DontDestroyOnLoad(gameObject());
}

void PelraManager::OnActivate() {
    Listen<&PelraManager::OnApplicationFocus>(Application::focusChanged);
    Listen<&PelraManager::OnApplicationPause>(Application::pauseChanged);
    Listen<&PelraManager::OnApplicationQuit>(Application::quitting);
}

void PelraManager::OnFirstFrame() {
    // Subscribing comes first so that an event raised while Setup or ShowBanners runs already
    // finds its handler. ShowBanners comes last because Setup is what starts the services.
    SubscribeToPelraEvents();
    Setup();
    ShowBanners();
}

void PelraManager::OnDeactivate() { DebugLog("OnDeactivate"); }

void PelraManager::OnDestroy() {
    DebugLog("OnDestroy");
    UnsubscribePelraEvents();
}

void PelraManager::SubscribeToPelraEvents() {
    DebugLog("SubscribeToPelraEvents");
    // These subscriptions are tied to the manager's destruction, not to its activation, unlike the
    // ones made with Listen in OnActivate.
    ListenUntilDestroyed<&PelraManager::PelraCore_PauseGameMusicEvent>(PelraCore::PauseGameMusicEvent);
    ListenUntilDestroyed<&PelraManager::PelraCore_OnNewPelraSessionEvent>(PelraCore::OnNewPelraSessionEvent);
    ListenUntilDestroyed<&PelraManager::PelraBanners_OnBannersReadyEvent>(PelraBanners::OnBannersReadyEvent);
    ListenUntilDestroyed<&PelraManager::PelraBanners_OnStatusChangeEvent>(PelraBanners::OnStatusChangeEvent);
    ListenUntilDestroyed<&PelraManager::PelraBanners_OnBannersModalViewShownEvent>(PelraBanners::OnBannersModalViewShownEvent);
    ListenUntilDestroyed<&PelraManager::PelraBanners_OnBannersModalViewClosedEvent>(PelraBanners::OnBannersModalViewClosedEvent);
    ListenUntilDestroyed<&PelraManager::PelraPromotion_ReadyEvent>(PelraPromotion::ReadyEvent);
    ListenUntilDestroyed<&PelraManager::PelraRewardedAds_ReadyEvent>(PelraRewardedAds::ReadyEvent);
    ListenUntilDestroyed<&PelraManager::PelraInterstitials_ReadyEvent>(PelraInterstitials::ReadyEvent);
    ListenUntilDestroyed<&PelraManager::PelraPrivacySettings_OnRemoteConsentModeReadyEvent>(
        PelraPrivacySettings::OnRemoteConsentModeReadyEvent);
    ListenUntilDestroyed<&PelraManager::OnApplicationLowMemory>(Application::lowMemory);
    // The manager's address is the key under which UnsubscribePelraEvents later removes this
    // listener. The lambda holds a raw this, so it must be removed before the manager is gone;
    // OnDestroy sees to that.
    Log::AddListener(this, [this](const std::string& message, const std::string& stackTrace, LogType type) {
        HandleException(message, stackTrace, type);
    });
}

// The kit's events let go of the manager right after OnDestroy (ListenUntilDestroyed).
void PelraManager::UnsubscribePelraEvents() {
    DebugLog("UnsubscribePelraEvents");
    Log::RemoveListener(this);
}

// --- wrappers -------------------------------------------------------------------------------------

void PelraManager::Setup() {
    DebugLog("Setup");
    PelraCore::Setup();
}

bool PelraManager::IsConnectedToTheInternet() {
    // The kit is asked once and the answer kept in a local, so the logged value and the returned
    // one cannot differ. The other query wrappers do the same.
    const bool result = PelraCore::IsConnectedToTheInternet();
    DebugLog(std::string("IsConnectedToTheInternet = ") + BoolText(result));
    return result;
}

// True means the kit used the back press itself, so the caller should not act on it too.
bool PelraManager::OnBackPressed() {
    const bool result = PelraCore::OnBackPressed();
    DebugLog(std::string("OnBackPressed = ") + BoolText(result));
    return result;
}

bool PelraManager::ShowBanners() {
    const bool isSuccess = PelraBanners::Show();
    DebugLog(std::string("ShowBanners -> isSuccess = ") + BoolText(isSuccess));
    return isSuccess;
}

bool PelraManager::HideBanners() {
    const bool isSuccess = PelraBanners::Hide();
    DebugLog(std::string("HideBanner -> isSuccess = ") + BoolText(isSuccess));
    return isSuccess;
}

// The kit closes the promotion at once when none is shown, so onComplete can run before the log
// line below and before the caller sees the return value.
bool PelraManager::ShowMoreApps(std::function<void()> onComplete) {
    const bool isShown = PelraPromotion::ShowStand("stand", std::move(onComplete));
    DebugLog(std::string("ShowMoreApps -> location = stand, isShown = ") + BoolText(isShown));
    return isShown;
}

bool PelraManager::IsMoreAppsReady() {
    const bool result = PelraPromotion::IsReady();
    DebugLog(std::string("IsMoreAppsReady = ") + BoolText(result));
    return result;
}

// eventParams may be null, as it is when started from a binding, and is handed on unchanged. The
// JSON text serves the log only.
void PelraManager::LogAppsFlyerEvent(const std::string& eventName, const PelraMap* eventParams) {
    DebugLog("LogAppsFlyerEvent -> eventName = " + eventName + ", eventParams = " + JsonUtils::ToJsonString(eventParams));
    PelraAppsFlyer::LogEvent(eventName, eventParams);
}

void PelraManager::ShowRateUsPopup() {
    DebugLog("ShowRateUsPopup");
    PelraRateUs::Popup();
}

void PelraManager::ClickRateUsButton() {
    DebugLog("ClickRateUsButton");
    PelraRateUs::Button();
}

void PelraManager::ShowPrivacySettings(std::function<void()> closed) {
    DebugLog("ShowPrivacySettings");
    PelraPrivacySettings::ShowPrivacySettings(std::move(closed));
}

bool PelraManager::ShouldShowPrivacySettings() {
    const ConsentType consent = PelraPrivacySettings::CustomConsentGetConsent();
    DebugLog(std::string("ShouldShowPrivacySettings -> currentConsent = ") + ToString(consent));
    // True for the two values SetPrivacyConsent writes, whether the player agreed or refused. UA,
    // NE and UNKNOWN give false.
    const bool show = consent == ConsentType::NPA || consent == ConsentType::PA;
    DebugLog(show ? "ShouldShowPrivacySettings -> return TRUE" : "ShouldShowPrivacySettings -> return FALSE");
    return show;
}

void PelraManager::ShowPrivacyPolicy() {
    DebugLog("ShowPrivacyPolicy -> URL = " + PrivacyPolicyLink);
    Application::OpenURL(PrivacyPolicyLink);
}

void PelraManager::ShowTermsOfUse() {
    DebugLog("ShowTermsOfUse -> URL = " + TermsOfUseLink);
    Application::OpenURL(TermsOfUseLink);
}

void PelraManager::SetPrivacyConsent(bool gaveConsent) {
    DebugLog(std::string("SetPrivacyConsent -> gaveConsent = ") + BoolText(gaveConsent));
    // A refusal is stored as NPA, not as UNKNOWN, so it still counts as an answer in
    // ShouldShowPrivacySettings while ArePersonalizedAdsAccepted reports false.
    PelraPrivacySettings::CustomConsentSetConsent(gaveConsent ? ConsentType::PA : ConsentType::NPA);
}

bool PelraManager::ArePersonalizedAdsAccepted() {
    // Only PA counts as accepted; a consent that is still UNKNOWN is treated like a refusal.
    const bool result = PelraPrivacySettings::CustomConsentGetConsent() == ConsentType::PA;
    DebugLog(std::string("ArePersonalizedAdsAccepted = ") + BoolText(result));
    return result;
}

void PelraManager::ForgetUser() {
    DebugLog("ForgetUser");
    PelraPrivacySettings::ForgetUser();
}

bool PelraManager::ShouldShowAgeGate() {
    const bool result = PelraPrivacySettings::ShouldShowAgeGate();
    DebugLog(std::string("ShouldShowAgeGate = ") + BoolText(result));
    return result;
}

void PelraManager::SetAge(int age) {
    DebugLog("SetAge -> age = " + std::to_string(age));
    PelraPrivacySettings::SetAge(age);
}

bool PelraManager::IsRewardAdReady() {
    const bool result = PelraRewardedAds::IsReady();
    DebugLog(std::string("IsRewardAdReady = ") + BoolText(result));
    return result;
}

// The handlers capture their own location and callback, never the manager: the kit may call back
// after the manager is gone, and overlapping calls must not mix.
bool PelraManager::ShowRewardingAd(const std::string& location, std::function<void(bool)> onComplete) {
    // The location is copied into the lambda because the caller's reference may be dead by the
    // time the kit answers. When the answer comes at once, its log line appears before the isShown
    // line below.
    const bool isShown = PelraRewardedAds::Show(location, [location, onComplete = std::move(onComplete)](bool shouldReward) {
        DebugLog("ShowRewardingAd -> location = " + location + ", OnResultAction...");
        // Calling an empty std::function throws, so a caller without interest in the reward may
        // pass none.
        if (onComplete) onComplete(shouldReward);
    });
    DebugLog("ShowRewardingAd -> location = " + location + ", isShown = " + BoolText(isShown));
    return isShown;
}

// onContinueAction runs once whether or not an ad appears, so the game should continue from the
// callback and not also from a false result. With the offline kit's ads off, for example, Show
// returns false and the callback has its run at once; continuing on the false as well would
// advance the game twice.
bool PelraManager::ShowInterstitialAd(const std::string& location, std::function<void()> onContinueAction) {
    const bool isShown = PelraInterstitials::Show(location, [location, onContinueAction = std::move(onContinueAction)] {
        DebugLog("ShowInterstitialAd -> location = " + location + ", OnContinueAction...");
        if (onContinueAction) onContinueAction();
    });
    DebugLog("ShowInterstitialAd -> location = " + location + ", isShown = " + BoolText(isShown));
    return isShown;
}

void PelraManager::AddBreadCrumb(const std::string& log) { PelraCrashTool::AddBreadCrumb("Pelra_Breadcrumb:: " + log); }

// --- kit events -----------------------------------------------------------------------------------

void PelraManager::PelraCore_PauseGameMusicEvent(bool pauseMusic) {
    DebugLog(std::string("PelraCore_PauseGameMusicEvent -> pauseMusic = ") + BoolText(pauseMusic));
    if (pauseMusic) {
        // Set before the callback, so a resume raised from inside it is already recognised as
        // belonging to this pause.
        shoulHandlePauseGameMusic = true;
        DebugLog("PelraCore_PauseGameMusicEvent -> trigger event with TRUE");
        if (OnPauseGameMusic) OnPauseGameMusic(true);
    } else if (shoulHandlePauseGameMusic) {
        DebugLog("PelraCore_PauseGameMusicEvent -> trigger event with FALSE");
        // Cleared before the callback, so a second false raised from inside it is not passed on
        // again.
        shoulHandlePauseGameMusic = false;
        if (OnPauseGameMusic) OnPauseGameMusic(false);
    }
}

// This handler and the four banner handlers below only log; no game callback hangs on them.
void PelraManager::PelraCore_OnNewPelraSessionEvent() { DebugLog("PelraCore_OnNewPelraSessionEvent"); }

void PelraManager::PelraBanners_OnBannersReadyEvent() { DebugLog("PelraBanners_OnBannersReadyEvent"); }

void PelraManager::PelraBanners_OnStatusChangeEvent(int height) {
    // The height doubles as the visibility flag: 0 means hidden, anything above it means shown.
    DebugLog(height > 0 ? "PelraBanners_OnStatusChangeEvent -> Banner Shown" : "PelraBanners_OnStatusChangeEvent -> Banner Hidden");
}

void PelraManager::PelraBanners_OnBannersModalViewShownEvent() { DebugLog("PelraBanners_OnBannersModalViewShownEvent"); }

void PelraManager::PelraBanners_OnBannersModalViewClosedEvent() { DebugLog("PelraBanners_OnBannersModalViewClosedEvent"); }

void PelraManager::PelraPromotion_ReadyEvent(bool isMoreAppsReady) {
    DebugLog(std::string("PelraPromotion_ReadyEvent -> isMoreAppsReady = ") + BoolText(isMoreAppsReady));
    // Only becoming ready is passed on. A false is just logged, so code that must know the
    // promotion is no longer available has to ask IsMoreAppsReady.
    if (isMoreAppsReady && OnMoreAppsReadyEvent) OnMoreAppsReadyEvent();
}

void PelraManager::PelraRewardedAds_ReadyEvent(bool isRVReady) {
    DebugLog(std::string("PelraRewardedAds_ReadyEvent -> isRVReady = ") + BoolText(isRVReady));
    // Same rule as for the promotion: losing readiness is not announced, and IsRewardAdReady gives
    // the current state.
    if (isRVReady && OnRVReadyEvent) OnRVReadyEvent();
}

void PelraManager::PelraInterstitials_ReadyEvent(bool isInterReady) {
    // Interstitial readiness goes no further than the log; ShowInterstitialAd copes with an ad
    // that is not available through its callback.
    DebugLog(std::string("PelraInterstitials_ReadyEvent -> isInterReady = ") + BoolText(isInterReady));
}

void PelraManager::PelraPrivacySettings_OnRemoteConsentModeReadyEvent(ConsentFormType consentFormType) {
    DebugLog(std::string("OnRemoteConsentModeReadyEvent -> consentFormType = ") + ToString(consentFormType));
    // Unlike the ready handlers above, this one also reports the negative case: NONE calls the
    // callback with false, ANY and NO_PURCHASE with true.
    if (OnGDPRConsentFormReadyEvent)
        OnGDPRConsentFormReadyEvent(consentFormType == ConsentFormType::ANY || consentFormType == ConsentFormType::NO_PURCHASE);
}

// --- platform notifications -----------------------------------------------------------------------

void PelraManager::OnApplicationLowMemory() { AddBreadCrumb("OnApplicationLowMemory..."); }

void PelraManager::HandleException(const std::string& message, const std::string& stackTrace, LogType type) {
    // Log listeners get messages of other types too, and only exceptions become breadcrumbs. The
    // test also prevents a loop: if the kit's own debug line about the breadcrumb comes back to
    // this listener, it stops here.
    if (type != LogType::Exception) return;
    AddBreadCrumb("HandleException:: Exception = " + message + ", stackTrace = " + stackTrace + ", type = " + ToString(type));
}

// The focus, pause and quit handlers leave a trace in the debug log and change no state.
void PelraManager::OnApplicationFocus(bool hasFocus) { DebugLog(std::string("OnApplicationFocus -> hasFocus = ") + BoolText(hasFocus)); }

void PelraManager::OnApplicationPause(bool pauseStatus) {
    DebugLog(std::string("OnApplicationPause -> pauseStatus = ") + BoolText(pauseStatus));
}

void PelraManager::OnApplicationQuit() { DebugLog("OnApplicationQuit"); }
