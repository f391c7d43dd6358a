/*
 * Runs PelraManager, the component between the game and the Pelra kit, on a real Engine with the
 * offline kit behind it. Adding the component makes it the instance, while its first frame
 * subscribes to the kit and platform events, sets the kit up and shows banners, so most tests
 * begin with a manager that has run one frame. They then raise events or call the manager and
 * compare its debug lines, its callbacks and the kit's breadcrumbs. The expected lines are exact
 * text in exact order, so rewording or moving a log call in the manager breaks them.
 */
#include "publisher/pelra_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/engine.h"
#include "publisher/log_capture.h"
#include "publisher/offline_publisher_kit.h"
#include "support/offline_kit.h"

namespace {

constexpr double kFrame = kHeadlessFrameTime;

OfflineKitConfig Config(OfflineAdsMode mode, double seconds = 3.0, std::filesystem::path dataDir = {}) {
    OfflineKitConfig c;
    c.adsMode = mode;
    c.interstitialSeconds = seconds;
    c.dataDir = std::move(dataDir);
    return c;
}

// Installs a kit for one test and resets every static of the kit afterwards.
struct KitScope {
    // The manager's lines are dropped unless this static switch is on, and most tests here read
    // them.
    explicit KitScope(OfflineKitConfig config = {}) : kit(std::move(config)) { PelraManager::SetDebugLogEnabled(true); }
    // The switch and the last opened URL are static and would carry over into the next test. This
    // body runs before the `kit` member is destroyed.
    ~KitScope() {
        PelraManager::SetDebugLogEnabled(false);
        Application::ClearLastOpenedURL();
    }
    OfflineKitForTest kit;
};

class PelraManagerTest : public testing::Test {
protected:
    // Returns a manager that has not run a frame yet, so it has subscribed to nothing.
    PelraManager& CreateManager(const char* name = "PelraManager") { return engine.CreateObject(name).AddComponent<PelraManager>(); }
    // A manager past its first frame, subscribed to everything.
    PelraManager& StartedManager() {
        PelraManager& m = CreateManager();
        engine.Frame(kFrame);
        return m;
    }
    // The manager's own debug lines (the kit's lines read "PelraCore.Setup ..." and so on).
    std::vector<std::string> ManagerLines() const {
        std::vector<std::string> out;
        for (const std::string& m : log.Messages(LogType::Debug)) {
            const size_t dot = m.find('.'), space = m.find(' ');
            // A kit line names a class and method, so its dot comes before its first space.
            // "PelraCore.Setup ..." is dropped, while "PelraCore_OnNewPelraSessionEvent" has
            // neither dot nor space: both finds give npos, the comparison is false, and the line
            // stays.
            const bool kitLine = m.starts_with("OfflinePublisherKit") || (m.starts_with("Pelra") && dot < space);
            if (!kitLine) out.push_back(m);
        }
        return out;
    }
    // Returned by reference, so each call sees the kit's current list, including breadcrumbs added
    // since the last check.
    static const std::vector<std::string>& Crumbs() { return OfflinePublisherKit::Breadcrumbs(); }

    // Destroyed in reverse: the engine first (managers unsubscribe), then the log, then the kit.
    KitScope kit;
    LogCapture log;
    Engine engine;
};

TEST_F(PelraManagerTest, FirstFrameSubscribesBeforeSettingUpAndShowingBanners) {
    CreateManager();
    // Creating the manager alone writes nothing. The work waits for the first frame.
    EXPECT_TRUE(ManagerLines().empty());
    engine.Frame(kFrame);
    // The session and banner events of the first setup arrive because subscribing came first.
    EXPECT_EQ(ManagerLines(),
              (std::vector<std::string>{"SubscribeToPelraEvents", "Setup", "PelraCore_OnNewPelraSessionEvent",
                                        "PelraBanners_OnStatusChangeEvent -> Banner Shown", "ShowBanners -> isSuccess = True"}));
}

TEST_F(PelraManagerTest, PauseIsPassedOnAndOnlyItsResume) {
    PelraManager& m = StartedManager();
    std::vector<bool> passed;
    m.OnPauseGameMusic = [&](bool pause) { passed.push_back(pause); };

    // A resume counts only after a pause that the manager passed on itself, so this one is dropped
    // and the flag stays false.
    PelraCore::PauseGameMusicEvent.Raise(false);  // no pause before it
    EXPECT_TRUE(passed.empty());
    EXPECT_FALSE(m.shoulHandlePauseGameMusic);

    PelraCore::PauseGameMusicEvent.Raise(true);
    EXPECT_TRUE(m.shoulHandlePauseGameMusic);
    PelraCore::PauseGameMusicEvent.Raise(false);
    // The first resume cleared the flag, so this repeat is dropped. Four events in total give just
    // one `true` and one `false`.
    PelraCore::PauseGameMusicEvent.Raise(false);  // already resumed
    EXPECT_EQ(passed, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m.shoulHandlePauseGameMusic);
    EXPECT_EQ(log.Messages(LogType::Debug, "PelraCore_PauseGameMusicEvent -> trigger"),
              (std::vector<std::string>{"PelraCore_PauseGameMusicEvent -> trigger event with TRUE",
                                        "PelraCore_PauseGameMusicEvent -> trigger event with FALSE"}));
}

TEST_F(PelraManagerTest, ManagerOfALaterSceneLosesItsComponentNotItsObject) {
    // Every scene carries a manager, as a designer copying the bootstrap objects might do.
    engine.scenes().SetBuildList({{0, "Bootstrap", ""}, {1, "Day01", ""}});
    // The builder runs for each scene that loads, so the second scene brings a second manager.
    engine.scenes().SetBuilder([](Scene& scene, const BuildEntry&) { scene.CreateRoot("PelraManager").AddComponent<PelraManager>(); });
    engine.scenes().LoadImmediate(0);
    PelraManager* first = PelraManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    // The manager's object has moved out of the scene it was built in. Loading another scene would
    // otherwise destroy it.
    EXPECT_EQ(first->gameObject().scene(), &engine.scenes().persistentScene());  // survives the load below

    engine.scenes().LoadSceneAsync(1);
    // Two frames are enough for the load to finish and for the extra component to be removed.
    engine.RunFrames(2, kFrame);

    EXPECT_EQ(PelraManager::Instance.Get(), first);
    GameObject* later = engine.scenes().activeScene()->Find("PelraManager");
    ASSERT_NE(later, nullptr);
    // Only the component goes. The object stays, since other components may sit on it.
    EXPECT_EQ(later->GetComponent<PelraManager>(), nullptr);
    EXPECT_FALSE(later->destroyed());
    // With one listener, a pause is handled once even though two managers were created.
    EXPECT_EQ(PelraCore::PauseGameMusicEvent.ListenerCount(), 1u);  // only the first subscribed
}

// Does not use the fixture, because the engine has to be destroyed in the middle of the test,
// while the kit is still installed.
TEST(PelraManagerInstanceTest, ReadsEmptyOnceItsEngineIsGone) {
    KitScope kit;
    {
        Engine engine;
        PelraManager& m = engine.CreateObject("PelraManager").AddComponent<PelraManager>();
        EXPECT_EQ(PelraManager::Instance.Get(), &m);
    }
    // Instance must notice that its component is gone and test as false, not keep the old address.
    EXPECT_FALSE(PelraManager::Instance);
}

TEST_F(PelraManagerTest, ShowInterstitialAdWritesBothLinesAndContinuesOnce) {
    PelraManager& m = StartedManager();
    int continued = 0;
    EXPECT_TRUE(m.ShowInterstitialAd("boxFinished", [&] { ++continued; }));
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(continued, 1);
    // The default kit calls back during Show, so the continuation line comes before the line with
    // the result. Code that relies on the return value having arrived first would not work in this
    // mode.
    EXPECT_EQ(log.Messages(LogType::Debug, "ShowInterstitialAd"),
              (std::vector<std::string>{"ShowInterstitialAd -> location = boxFinished, OnContinueAction...",
                                        "ShowInterstitialAd -> location = boxFinished, isShown = True"}));
    EXPECT_NO_THROW(m.ShowInterstitialAd("undo", nullptr));  // no continuation given: nothing to call
}

TEST_F(PelraManagerTest, OverlappingInterstitialsKeepTheirOwnLocationAndContinuation) {
    // Replaces the kit installed by the fixture before the manager runs its first frame. One
    // second is 60 frames, so the 70 below are enough to close the first.
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated, 1.0));
    PelraManager& m = StartedManager();
    std::vector<std::string> continued;
    EXPECT_TRUE(m.ShowInterstitialAd("boxFinished", [&] { continued.push_back("boxFinished"); }));
    // One at a time: the second is not shown and continues only once the first has closed.
    EXPECT_FALSE(m.ShowInterstitialAd("undo", [&] { continued.push_back("undo"); }));
    EXPECT_TRUE(continued.empty());

    engine.RunFrames(70, kFrame);
    EXPECT_EQ(continued, (std::vector<std::string>{"boxFinished", "undo"}));
    // Here the results come first and the continuations after the close. Each continuation names
    // its own location, so the manager must keep the location per request: one shared field would
    // print "undo" twice.
    EXPECT_EQ(log.Messages(LogType::Debug, "ShowInterstitialAd"),
              (std::vector<std::string>{"ShowInterstitialAd -> location = boxFinished, isShown = True",
                                        "ShowInterstitialAd -> location = undo, isShown = False",
                                        "ShowInterstitialAd -> location = boxFinished, OnContinueAction...",
                                        "ShowInterstitialAd -> location = undo, OnContinueAction..."}));
}

TEST_F(PelraManagerTest, ShowRewardingAdReportsNoReward) {
    PelraManager& m = StartedManager();
    std::vector<bool> results;
    // The result is false in both senses: nothing is shown, and the handler is told there is no
    // reward. It is called during the request, as the order of the two lines shows.
    EXPECT_FALSE(m.ShowRewardingAd("coins", [&](bool reward) { results.push_back(reward); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(log.Messages(LogType::Debug, "ShowRewardingAd"),
              (std::vector<std::string>{"ShowRewardingAd -> location = coins, OnResultAction...",
                                        "ShowRewardingAd -> location = coins, isShown = False"}));
    EXPECT_NO_THROW(m.ShowRewardingAd("coins", nullptr));  // a missing handler is skipped, not called
}

TEST_F(PelraManagerTest, OnlyExceptionsBecomeBreadcrumbs) {
    StartedManager();
    // Errors, warnings and plain messages pass through the same log but must leave no breadcrumb.
    // Only the exception type does.
    Log::Error("not an exception");
    Log::Warning("nor this");
    Log::Info("nor this");
    EXPECT_TRUE(Crumbs().empty());

    Log::Exception("boom", "at LunchBox.Close");
    ASSERT_EQ(Crumbs().size(), 1u);
    EXPECT_EQ(Crumbs().back(), "Pelra_Breadcrumb:: HandleException:: Exception = boom, stackTrace = at LunchBox.Close, type = Exception");
}

// Throws from its frame method, to follow a failure from the engine through the log to a
// breadcrumb.
struct ThrowsOnFrame : public Component {
    TIFFIN_COMPONENT(ThrowsOnFrame)
protected:
    void OnFrame() override { throw std::runtime_error("kaput"); }
};

TEST_F(PelraManagerTest, AnExceptionEscapingAComponentIsReported) {
    StartedManager();
    engine.CreateObject("Faulty").AddComponent<ThrowsOnFrame>();
    // The engine catches the exception and logs it. If it left Frame, the test would end here.
    engine.Frame(kFrame);
    ASSERT_FALSE(Crumbs().empty());
    // Looks for parts of the text only: the message and the name of the object, without fixing the
    // rest of the engine's wording.
    EXPECT_NE(Crumbs().back().find("kaput"), std::string::npos);
    EXPECT_NE(Crumbs().back().find("Faulty"), std::string::npos);  // where it happened
}

TEST_F(PelraManagerTest, LowMemoryLeavesABreadcrumb) {
    StartedManager();
    Application::NotifyLowMemory();
    EXPECT_EQ(Crumbs(), std::vector<std::string>{"Pelra_Breadcrumb:: OnApplicationLowMemory..."});
}

TEST_F(PelraManagerTest, DestructionRemovesEveryHandler) {
    // One reader for each event the manager listens to, and the index is printed when a check
    // fails. An event newly subscribed to in the manager needs its own entry here, or a forgotten
    // unsubscribe goes unnoticed.
    const std::vector<std::function<size_t()>> counts = {
        [] { return PelraCore::PauseGameMusicEvent.ListenerCount(); },
        [] { return PelraCore::OnNewPelraSessionEvent.ListenerCount(); },
        [] { return PelraBanners::OnBannersReadyEvent.ListenerCount(); },
        [] { return PelraBanners::OnStatusChangeEvent.ListenerCount(); },
        [] { return PelraBanners::OnBannersModalViewShownEvent.ListenerCount(); },
        [] { return PelraBanners::OnBannersModalViewClosedEvent.ListenerCount(); },
        [] { return PelraPromotion::ReadyEvent.ListenerCount(); },
        [] { return PelraRewardedAds::ReadyEvent.ListenerCount(); },
        [] { return PelraInterstitials::ReadyEvent.ListenerCount(); },
        [] { return PelraPrivacySettings::OnRemoteConsentModeReadyEvent.ListenerCount(); },
        [] { return Application::lowMemory.ListenerCount(); },
        [] { return Application::focusChanged.ListenerCount(); },
        [] { return Application::pauseChanged.ListenerCount(); },
        [] { return Application::quitting.ListenerCount(); },
    };
    // The engine or the kit may have listeners of their own, so the checks compare with these
    // starting counts and not with zero.
    std::vector<size_t> before;
    for (const auto& c : counts) before.push_back(c());

    PelraManager& m = StartedManager();
    // Exactly one more for each event: none is missed and none is subscribed twice.
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i](), before[i] + 1) << "event " << i;

    engine.Destroy(m);
    // A frame runs before the counts are read, so the test does not require the handlers to be
    // gone the moment Destroy returns.
    engine.Frame(kFrame);
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i](), before[i]) << "event " << i;
    // The log handler has no count in the list above, so its removal is checked by its effect:
    // this exception must leave no breadcrumb.
    Log::Exception("after the manager is gone");
    EXPECT_TRUE(Crumbs().empty());
    const std::vector<std::string> lines = ManagerLines();
    // The first frame wrote five lines, so there are always three to take from the end. The order
    // shows that the events are released last, from within the destruction.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"OnDeactivate", "OnDestroy", "UnsubscribePelraEvents"}));
}

TEST_F(PelraManagerTest, PlatformNotificationsWriteTheirLines) {
    StartedManager();
    Application::NotifyFocus(false);
    Application::NotifyPause(true);
    Application::NotifyQuitting();
    const std::vector<std::string> lines = ManagerLines();
    // Only the last three lines are compared, which leaves out what the first frame wrote.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"OnApplicationFocus -> hasFocus = False", "OnApplicationPause -> pauseStatus = True",
                                        "OnApplicationQuit"}));
}

TEST_F(PelraManagerTest, KitEventsReachTheCallbacksThatAreSet) {
    PelraManager& m = StartedManager();
    int moreApps = 0, rewarded = 0;
    std::vector<bool> consentForm;
    // No callback is set, so the event is skipped. It is not kept for later either, as the count
    // of one below shows.
    PelraPromotion::ReadyEvent.Raise(true);  // nothing set yet: skipped
    m.OnMoreAppsReadyEvent = [&] { ++moreApps; };
    m.OnRVReadyEvent = [&] { ++rewarded; };
    m.OnGDPRConsentFormReadyEvent = [&](bool ready) { consentForm.push_back(ready); };

    // Ready events carry a flag, and `false` must not reach the callback: one false and one true
    // give a single call.
    PelraPromotion::ReadyEvent.Raise(false);
    PelraPromotion::ReadyEvent.Raise(true);
    PelraRewardedAds::ReadyEvent.Raise(false);
    PelraRewardedAds::ReadyEvent.Raise(true);
    for (ConsentFormType t : {ConsentFormType::NONE, ConsentFormType::ANY, ConsentFormType::NO_PURCHASE})
        PelraPrivacySettings::OnRemoteConsentModeReadyEvent.Raise(t);

    EXPECT_EQ(moreApps, 1);
    EXPECT_EQ(rewarded, 1);
    // NONE means that no form is ready, so it arrives as false. ANY and NO_PURCHASE both arrive as
    // true.
    EXPECT_EQ(consentForm, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(log.Has(LogType::Debug, "OnRemoteConsentModeReadyEvent -> consentFormType = NO_PURCHASE"));
}

TEST_F(PelraManagerTest, ConsentQueriesFollowTheStoredConsent) {
    PelraManager& m = StartedManager();
    struct Case {
        ConsentType consent;
        bool showSettings;
        bool personalized;
    };
    // The settings are offered only after a choice that can be changed, NPA or PA, and
    // personalized ads count as accepted only with PA. The other three, UNKNOWN among them, answer
    // no to both questions.
    for (const Case& c : {Case{ConsentType::UA, false, false}, Case{ConsentType::NPA, true, false}, Case{ConsentType::PA, true, true},
                          Case{ConsentType::NE, false, false}, Case{ConsentType::UNKNOWN, false, false}}) {
        PelraPrivacySettings::CustomConsentSetConsent(c.consent);
        EXPECT_EQ(m.ShouldShowPrivacySettings(), c.showSettings) << ToString(c.consent);
        EXPECT_EQ(m.ArePersonalizedAdsAccepted(), c.personalized) << ToString(c.consent);
    }
    // The yes or no given by the game is stored in the kit as PA or NPA, the two values that make
    // ShouldShowPrivacySettings true.
    m.SetPrivacyConsent(true);
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::PA);
    m.SetPrivacyConsent(false);
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::NPA);
    EXPECT_TRUE(log.Has(LogType::Debug, "ShouldShowPrivacySettings -> currentConsent = UNKNOWN"));
    EXPECT_TRUE(log.Has(LogType::Debug, "ShouldShowPrivacySettings -> return TRUE"));
}

TEST_F(PelraManagerTest, PolicyPagesOpenInTheBrowserOnlyWhenSafe) {
    PelraManager& m = StartedManager();
    m.ShowPrivacyPolicy();
    EXPECT_EQ(Application::LastOpenedURL(), "https://tiffin.games/privacy");
    m.ShowTermsOfUse();
    EXPECT_EQ(Application::LastOpenedURL(), "https://tiffin.games/terms");
    EXPECT_TRUE(log.Has(LogType::Debug, "ShowTermsOfUse -> URL = https://tiffin.games/terms"));

    m.TermsOfUseLink = "javascript:alert(1)";  // bad scene data
    m.ShowTermsOfUse();
    // The URL opened last is still the earlier terms page, so the replaced link was never passed
    // on to the browser.
    EXPECT_EQ(Application::LastOpenedURL(), "https://tiffin.games/terms");
}

TEST_F(PelraManagerTest, LogAppsFlyerEventWritesItsParameters) {
    PelraManager& m = StartedManager();
    m.LogAppsFlyerEvent("level_up", PelraMap{{"level", "3"}, {"perfect", true}});
    m.LogAppsFlyerEvent("app_open", nullptr);
    // This text is for reading and is not JSON: the string "3" is written without quotes, and
    // missing parameters appear as NULL.
    EXPECT_EQ(log.Messages(LogType::Debug, "LogAppsFlyerEvent"),
              (std::vector<std::string>{R"(LogAppsFlyerEvent -> eventName = level_up, eventParams = { "level": 3, "perfect": true })",
                                        "LogAppsFlyerEvent -> eventName = app_open, eventParams = NULL"}));
}

TEST_F(PelraManagerTest, DebugLinesAreDiscardedByDefault) {
    // KitScope has turned the lines on, so they are turned off again before the manager runs. Its
    // first frame would otherwise write five of them.
    PelraManager::SetDebugLogEnabled(false);
    StartedManager();
    EXPECT_TRUE(ManagerLines().empty());
}

}  // namespace
