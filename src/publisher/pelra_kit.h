#pragma once
// The publisher's services kit as the game calls it: advertisements, analytics, privacy consent,
// promotion, rate-us and crash breadcrumbs. The calls go to the installed kit (today the offline
// kit, publisher/offline_publisher_kit.h); every callback runs on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/enum_names.h"
#include "platform/event.h"
#include "publisher/pelra_value.h"

// A kit event: a static event that the kit can empty again when it is reset (tests install a fresh
// kit for each case and must not inherit listeners of objects that are gone).
template <class... Args>
class PelraEvent {
public:
    explicit PelraEvent(const char* name) : m_name(name) { m_event.emplace(name); }

    template <auto Handler, class C>
    void Subscribe(C* object) {
        m_event->template Subscribe<Handler>(object);
    }
    template <auto Handler, class C>
    void Unsubscribe(C* object) {
        m_event->template Unsubscribe<Handler>(object);
    }
    template <auto Handler, class C>
    [[nodiscard]] Subscription Listen(C* object) {
        return m_event->template Listen<Handler>(object);
    }

    void Raise(Args... args) { m_event->Raise(args...); }
    size_t ListenerCount() const { return m_event->ListenerCount(); }
    const char* Name() const { return m_name; }

    // Drops every listener. Never call it from inside a raise of this event.
    void Clear() { m_event.emplace(m_name); }

private:
    const char* m_name;
    std::optional<Event<Args...>> m_event;
};

enum class ConsentType : int32_t { UA = 0, NPA = 1, PA = 2, NE = 3, UNKNOWN = 4 };
TIFFIN_ENUM_NAMES(ConsentType, UA, NPA, PA, NE, UNKNOWN)
enum class ConsentFormType : int32_t { NONE = 0, ANY = 1, NO_PURCHASE = 2 };
TIFFIN_ENUM_NAMES(ConsentFormType, NONE, ANY, NO_PURCHASE)

class PelraCore {
public:
    static void Setup();  // starts the services; later calls do nothing
    static bool IsConnectedToTheInternet();
    static bool OnBackPressed();  // true when the kit handled the back button itself

    static inline PelraEvent<bool> PauseGameMusicEvent{"PelraCore.PauseGameMusicEvent"};
    static inline PelraEvent<> OnNewPelraSessionEvent{"PelraCore.OnNewPelraSessionEvent"};
};

class PelraBanners {
public:
    static bool Show();
    static bool Hide();

    static inline PelraEvent<> OnBannersReadyEvent{"PelraBanners.OnBannersReadyEvent"};
    static inline PelraEvent<int> OnStatusChangeEvent{"PelraBanners.OnStatusChangeEvent"};  // height, 0 hidden
    static inline PelraEvent<> OnBannersModalViewShownEvent{"PelraBanners.OnBannersModalViewShownEvent"};
    static inline PelraEvent<> OnBannersModalViewClosedEvent{"PelraBanners.OnBannersModalViewClosedEvent"};
};

class PelraInterstitials {
public:
    // `closed` runs exactly once: when the advertisement closes, or at once when none is shown.
    static bool Show(const std::string& location, std::function<void()> closed);

    static inline PelraEvent<bool> ReadyEvent{"PelraInterstitials.ReadyEvent"};
};

class PelraRewardedAds {
public:
    static bool IsReady();
    // `result` runs once with the reward decision.
    static bool Show(const std::string& location, std::function<void(bool shouldReward)> result);

    static inline PelraEvent<bool> ReadyEvent{"PelraRewardedAds.ReadyEvent"};
};

class PelraPromotion {
public:
    static bool IsReady();
    // `closed` runs once, when the promotion closes (at once when none is shown).
    static bool ShowStand(const std::string& location, std::function<void()> closed);

    static inline PelraEvent<bool> ReadyEvent{"PelraPromotion.ReadyEvent"};
};

class PelraRateUs {
public:
    static void Popup();
    static void Button();
};

class PelraPrivacySettings {
public:
    static void ShowPrivacySettings(std::function<void()> closed);
    static ConsentType CustomConsentGetConsent();
    static void CustomConsentSetConsent(ConsentType consent);
    static void ForgetUser();
    static bool ShouldShowAgeGate();
    static void SetAge(int age);

    static inline PelraEvent<ConsentFormType> OnRemoteConsentModeReadyEvent{"PelraPrivacySettings.OnRemoteConsentModeReadyEvent"};
};

class PelraAppsFlyer {
public:
    static void LogEvent(const std::string& eventName, const PelraMap* eventParams);
    static void LogEvent(const std::string& eventName, const PelraMap& eventParams) { LogEvent(eventName, &eventParams); }
};

class PelraCrashTool {
public:
    static void AddBreadCrumb(const std::string& crumb);
};

class PelraAnalyticsService {
public:
    static void MissionStarted(int missionId, const PelraMap* params);
    static void MissionStarted(int missionId, const PelraMap& params) { MissionStarted(missionId, &params); }
    static void MissionCompleted(int missionId, const PelraMap* params);
    static void MissionCompleted(int missionId, const PelraMap& params) { MissionCompleted(missionId, &params); }
};
