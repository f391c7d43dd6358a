/*
 * Drives the offline kit through the same static Pelra calls the game makes, and checks return
 * values, callbacks, captured log lines and the analytics file. A test installs a config, usually
 * creates an Engine, and steps it by fixed frames, because a simulated interstitial counts down in
 * game time and calls back from a frame. Callbacks are counted right after the call and again many
 * frames later, which catches both a late one and a repeated one. The kit's state is static and
 * outlives any single test, so the fixture resets it at the end.
 */
#include "publisher/offline_publisher_kit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "publisher/log_capture.h"
#include "publisher/pelra_kit.h"
#include "support/temp_dir.h"

namespace {

// The frame counts below rely on this being 1/60 s: 30 frames are written to the analytics file as
// t 0.5.
constexpr double kFrame = kHeadlessFrameTime;

// Sets just the mode, length and data folder. The pacing, clock, location and pointer fields keep
// their defaults unless a test fills them in afterwards.
OfflineKitConfig Config(OfflineAdsMode mode, double seconds = 3.0, std::filesystem::path dataDir = {}) {
    OfflineKitConfig c;
    c.adsMode = mode;
    c.interstitialSeconds = seconds;
    c.dataDir = std::move(dataDir);
    return c;
}

class OfflineKitTest : public testing::Test {
protected:
    // A destructor body runs before the members are destroyed, so the kit lets go while the
    // temporary folder and the log capture still exist.
    ~OfflineKitTest() override { OfflinePublisherKit::Reset(); }

    // A file that cannot be opened gives an empty list, the same as an empty file, so callers
    // compare the contents or the line count.
    std::vector<std::string> FileLines(const std::filesystem::path& path) const {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    TempDir dir;
    LogCapture log;
};

// `shown` is the expected return value of Show. The callback is expected in both cases, so the
// game can continue whether or not an ad appeared.
struct ModeCase {
    OfflineAdsMode mode;
    bool shown;
};

class OfflineKitAdsModeTest : public OfflineKitTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(OfflineKitAdsModeTest, CallsBackAtOnceAndOnlyOnce) {
    OfflinePublisherKit::Install(Config(GetParam().mode));
    Engine engine;
    int closed = 0;
    EXPECT_EQ(PelraInterstitials::Show("boxFinished", [&] { ++closed; }), GetParam().shown);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(OfflinePublisherKit::IsInterstitialShowing());
    // 300 frames are 5 s, longer than the configured 3 s, so a second callback from a leftover
    // timer would show up here.
    engine.RunFrames(300, kFrame);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.Has(LogType::Debug,
                        std::string("PelraInterstitials.Show location=boxFinished shown=") + (GetParam().shown ? "true" : "false")));
}

// Simulated is left out because it calls back later. The mode's name becomes part of the test
// name, so ToString must give distinct names of letters, digits or underscores, as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(Modes, OfflineKitAdsModeTest,
                         testing::Values(ModeCase{OfflineAdsMode::Off, false}, ModeCase{OfflineAdsMode::Instant, true}),
                         [](const auto& info) { return std::string(ToString(info.param.mode)); });

TEST_F(OfflineKitTest, SimulatedInterstitialClosesAfterItsSecondsOfGameTime) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated));  // 3 s by default
    Engine engine;
    int closed = 0;
    EXPECT_TRUE(PelraInterstitials::Show("nextBoxTransition", [&] { ++closed; }));
    EXPECT_EQ(closed, 0);
    const std::optional<ShowingInterstitial> showing = OfflinePublisherKit::CurrentInterstitial();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->location, "nextBoxTransition");
    EXPECT_DOUBLE_EQ(showing->secondsLeft, 3.0);

    // 179 frames are about 2.98 s and the two further frames make about 3.02 s. Frame 180 itself
    // is not checked, since summed frame times may land on either side of 3.
    engine.RunFrames(179, kFrame);  // just short of 3 s
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(OfflinePublisherKit::IsInterstitialShowing());
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(OfflinePublisherKit::IsInterstitialShowing());
    engine.RunFrames(300, kFrame);
    EXPECT_EQ(closed, 1);
}

TEST_F(OfflineKitTest, ThePlayerMayCloseASimulatedInterstitialEarly) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated));
    Engine engine;
    int closed = 0;
    OfflinePublisherKit::CloseInterstitial();  // none showing: nothing happens
    EXPECT_TRUE(PelraInterstitials::Show("undo", [&] { ++closed; }));
    engine.RunFrames(30, kFrame);
    // Only 0.5 s of the 3 s have passed, so the callback in the next frame can come only from this
    // call and not from the timer.
    OfflinePublisherKit::CloseInterstitial();
    EXPECT_EQ(closed, 0) << "the callback runs in a frame of its own";
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(OfflinePublisherKit::IsInterstitialShowing());
    // Five more seconds run past the moment the original countdown would have ended, which shows
    // that closing early also cancels it.
    engine.RunFrames(300, kFrame);
    EXPECT_EQ(closed, 1) << "and only once";
}

TEST_F(OfflineKitTest, InterstitialsArePacedFromTheStartAndFromTheLastClose) {
    // A fake clock: nothing waits for real seconds.
    for (OfflineAdsMode mode : {OfflineAdsMode::Instant, OfflineAdsMode::Simulated}) {
        SCOPED_TRACE(ToString(mode));
        double now = 0.0;
        OfflineKitConfig config = Config(mode, 5.0);
        config.firstInterstitialAfter = 120.0;
        config.minSecondsBetweenInterstitials = 60.0;
        // The kit keeps a function that refers to the local `now`, so Reset must run before this
        // loop pass ends.
        config.clock = [&now] { return now; };
        OfflinePublisherKit::Install(config);
        Engine engine;
        int closed = 0;
        // Asks at `at` seconds; a simulated one that shows is closed 5 s later.
        const auto ask = [&](double at, const std::string& location) {
            now = at;
            // Cleared for each request, so the count of exactly one line below covers this request
            // alone.
            log.lines.clear();
            const int before = closed;
            const bool shown = PelraInterstitials::Show(location, [&] { ++closed; });
            if (shown && mode == OfflineAdsMode::Simulated) {
                EXPECT_EQ(closed, before) << "a shown one calls back when it closes";
                // The fake clock is moved before closing, so the kit takes the close to be at `at`
                // + 5. The countdown itself follows engine frames, and one frame is far from 5 s,
                // so CloseInterstitial is what ends it.
                now = at + 5.0;
                engine.RunFrames(1, kFrame);
                OfflinePublisherKit::CloseInterstitial();
                // Closing only prepares the callback, and this frame delivers it.
                engine.RunFrames(1, kFrame);
            }
            EXPECT_EQ(closed, before + 1) << location << ": the callback runs once, at once when nothing shows";
            EXPECT_EQ(log.Messages(LogType::Debug, "PelraInterstitials.Show location=" + location + " shown=" + (shown ? "true" : "false"))
                          .size(),
                      1u)
                << "every request keeps its line";
            return shown;
        };
        // Spacing is measured from the close: 120 s in instant mode, 125 s in simulated mode. The
        // later times are shifted by this delay so both modes meet the same gaps.
        const double closeDelay = mode == OfflineAdsMode::Simulated ? 5.0 : 0.0;
        EXPECT_FALSE(ask(10.0, "openBox")) << "none in the first two minutes";
        EXPECT_FALSE(ask(119.0, "boxFinished"));
        // The limit is inclusive: 119 s is refused and 120 s is allowed.
        EXPECT_TRUE(ask(120.0, "nextBoxTransition"));
        EXPECT_FALSE(ask(121.0 + closeDelay, "openBox")) << "too soon after the last one closed";
        EXPECT_FALSE(ask(179.0 + closeDelay, "boxFinished"));
        // Gaps of 1 s and 59 s after the close are refused and 60 s is allowed. The refused
        // requests in between do not restart the wait, or this one would fail.
        EXPECT_TRUE(ask(180.0 + closeDelay, "nextBoxTransition")) << "a minute after it closed";
        OfflinePublisherKit::Reset();
    }
}

TEST_F(OfflineKitTest, OnlyABreakWithNoFingerDownShowsOneAndTheRestAreAnsweredAtOnce) {
    struct Case {
        const char* location;
        bool fingerDown;
        bool shown;
        // The reason the kit appends to its log line, including the leading space. It is empty for
        // the row that shows.
        const char* why;
    };
    // Each refused row breaks one rule only: "undo" and "openBox" are not in the configured
    // locations but have no finger down, while "nextBoxTransition" is in them and has the finger
    // down.
    const Case cases[] = {
        {"boxFinished", false, true, ""},
        {"undo", false, false, " (not a break)"},
        {"openBox", false, false, " (not a break)"},
        {"nextBoxTransition", true, false, " (the player's finger is down)"},
    };
    for (OfflineAdsMode mode : {OfflineAdsMode::Instant, OfflineAdsMode::Simulated}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ToString(mode)) + " " + c.location);
            bool down = c.fingerDown;
            OfflineKitConfig config = Config(mode);
            config.interstitialLocations = {"boxFinished", "nextBoxTransition"};
            config.pointerDown = [&down] { return down; };
            OfflinePublisherKit::Install(config);
            Engine engine;
            log.lines.clear();
            int closed = 0;
            EXPECT_EQ(PelraInterstitials::Show(c.location, [&] { ++closed; }), c.shown);
            // A shown row is not checked further, because its callback comes at once in instant
            // mode but only after the close in simulated mode.
            if (!c.shown) {
                EXPECT_EQ(closed, 1) << "answered at once";
                EXPECT_EQ(
                    log.Messages(LogType::Debug, std::string("PelraInterstitials.Show location=") + c.location + " shown=false" + c.why)
                        .size(),
                    1u);
            }
            // Drops an interstitial still showing from this row, which would otherwise affect the
            // next request, and the function that refers to the local `down`.
            OfflinePublisherKit::Reset();
        }
    }
}

TEST_F(OfflineKitTest, ARequestWhileOneShowsIsNotShownAndCallsBackOnlyWhenThatOneCloses) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated, 1.0));
    Engine engine;
    std::vector<std::string> closed;
    EXPECT_TRUE(PelraInterstitials::Show("boxFinished", [&] { closed.push_back("boxFinished"); }));
    engine.RunFrames(10, kFrame);
    // Unlike the other refusals, this one returns false without calling back yet: its callback is
    // held until the first interstitial closes.
    EXPECT_FALSE(PelraInterstitials::Show("undo", [&] { closed.push_back("undo"); }));
    EXPECT_TRUE(closed.empty()) << "the game's gate stays down while the first is on screen";
    EXPECT_EQ(OfflinePublisherKit::CurrentInterstitial()->location, "boxFinished");
    // One second is 60 frames. This brings the total to 55, and the next ten to 65, so the second
    // request has neither shortened nor extended the first one's time.
    engine.RunFrames(45, kFrame);
    EXPECT_TRUE(closed.empty());
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(closed, (std::vector<std::string>{"boxFinished", "undo"}));
    engine.RunFrames(120, kFrame);
    EXPECT_EQ(closed.size(), 2u) << "each callback once";
}

TEST_F(OfflineKitTest, SimulatedInterstitialCanChainTheNextOneFromItsCallback) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated, 0.5));
    Engine engine;
    std::vector<std::string> closed;
    // The inner Show returns true only if the kit has stopped treating the first interstitial as
    // showing before it runs the callback.
    PelraInterstitials::Show("boxFinished", [&] {
        closed.push_back("boxFinished");
        EXPECT_TRUE(PelraInterstitials::Show("nextBoxTransition", [&] { closed.push_back("nextBoxTransition"); }));
    });
    // Each lasts 30 frames. After 35 the first has closed and the second has just begun, and after
    // 70 both are done.
    engine.RunFrames(35, kFrame);
    EXPECT_EQ(closed, std::vector<std::string>{"boxFinished"});
    engine.RunFrames(35, kFrame);
    EXPECT_EQ(closed, (std::vector<std::string>{"boxFinished", "nextBoxTransition"}));
}

TEST_F(OfflineKitTest, SimulatedInterstitialDiesQuietlyWithItsEngine) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Simulated, 1.0));
    int closed = 0;
    {
        Engine engine;
        EXPECT_TRUE(PelraInterstitials::Show("boxFinished", [&] { ++closed; }));
        // Ten frames of the 60 needed, so the interstitial is still showing when the engine is
        // destroyed at the end of this block.
        engine.RunFrames(10, kFrame);
    }
    EXPECT_EQ(closed, 0);  // the game it would continue is gone
    EXPECT_FALSE(OfflinePublisherKit::IsInterstitialShowing());

    // Without an engine nothing could close it later, so it is not shown.
    EXPECT_FALSE(PelraInterstitials::Show("undo", [&] { ++closed; }));
    // This one call belongs to "undo", answered at once. The callback of "boxFinished" never ran.
    EXPECT_EQ(closed, 1);

    // A new engine is enough to show again without another Install. 61 frames are just over the
    // configured second.
    Engine next;
    EXPECT_TRUE(PelraInterstitials::Show("reload", [&] { ++closed; }));
    next.RunFrames(61, kFrame);
    EXPECT_EQ(closed, 2);
}

TEST_F(OfflineKitTest, AnalyticsCallsAreAppendedAsJsonLines) {
    const std::filesystem::path path = dir.path() / "analytics.jsonl";
    // A line from before the install shows that the kit appends and does not truncate. The
    // temporary stream closes at the end of this statement, so the line is on disk before the kit
    // starts.
    std::ofstream(path) << R"({"earlier":"run"})" << '\n';
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Instant, 3.0, dir.path()));
    EXPECT_EQ(OfflinePublisherKit::AnalyticsPath(), path);

    PelraAnalyticsService::MissionStarted(3, PelraMap{{"missionType", "RegularLevel"}, {"missionStartedType", "Fresh"}});  // no engine: t 0
    {
        Engine engine;
        engine.RunFrames(30, kFrame);
        // One value of each kind. The expected line keeps the order given here, not a sorted one,
        // and writes 0.1f as 0.1 without the extra digits of a widened float.
        PelraAnalyticsService::MissionCompleted(
            3, PelraMap{
                   {"n", 2}, {"f", 0.1f}, {"ok", true}, {"none", nullptr}, {"nested", PelraMap{{"k", "v"}}}, {"list", PelraArray{1, "a"}}});
        PelraAppsFlyer::LogEvent("level_up", nullptr);
    }

    EXPECT_EQ(
        FileLines(path),
        (std::vector<std::string>{
            R"({"earlier":"run"})",
            R"({"t":0.0,"call":"MissionStarted","missionId":3,"params":{"missionType":"RegularLevel","missionStartedType":"Fresh"}})",
            R"({"t":0.5,"call":"MissionCompleted","missionId":3,"params":{"n":2,"f":0.1,"ok":true,"none":null,"nested":{"k":"v"},"list":[1,"a"]}})",
            R"({"t":0.5,"call":"AppsFlyerLogEvent","eventName":"level_up","params":null})"}));
}

TEST_F(OfflineKitTest, AnalyticsSurviveBytesThatAreNotText) {
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Instant, 3.0, dir.path()));
    // \xff and \xfe never occur in UTF-8, and \xc3 needs a byte after it. nlohmann/json throws on
    // such strings when it writes them with its default settings, so the kit has to handle them
    // for the event name, the key and the value alike.
    EXPECT_NO_THROW(PelraAppsFlyer::LogEvent("bad\xff", PelraMap{{"k\xfe", "v\xc3"}}));
    const std::vector<std::string> lines = FileLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Checks only that the line is still valid JSON, not what replaces the bad bytes.
    EXPECT_TRUE(nlohmann::json::accept(lines[0]));
}

TEST_F(OfflineKitTest, UnwritableAnalyticsLogOneErrorAndTheGameGoesOn) {
    // A plain file is given as the data folder, so no analytics file can be created below it.
    const std::filesystem::path notADirectory = dir.path() / "file";
    std::ofstream(notADirectory) << "x";
    OfflinePublisherKit::Install(Config(OfflineAdsMode::Instant, 3.0, notADirectory));
    PelraAnalyticsService::MissionStarted(1, PelraMap{});
    PelraAnalyticsService::MissionCompleted(1, PelraMap{});
    PelraAppsFlyer::LogEvent("e", PelraMap{});
    // Three calls fail to write but only one error is logged, so a full or read-only disk does not
    // flood the log. The debug lines carry on, as the next check shows.
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
    EXPECT_TRUE(log.Has(LogType::Debug, "PelraAnalyticsService.MissionCompleted missionId=1 params={}"));
}

TEST_F(OfflineKitTest, SetupStartsOneSession) {
    OfflinePublisherKit::Install({});
    struct Counter {
        int sessions = 0;
        void OnSession() { ++sessions; }
    } counter;
    // Declared after `counter`, so the subscription ends before the object it calls is destroyed.
    const Subscription hearsSessions = PelraCore::OnNewPelraSessionEvent.Listen<&Counter::OnSession>(&counter);
    PelraCore::Setup();
    PelraCore::Setup();
    EXPECT_EQ(counter.sessions, 1);
}

TEST_F(OfflineKitTest, NothingElseIsEverReady) {
    OfflinePublisherKit::Install({});
    EXPECT_FALSE(PelraRewardedAds::IsReady());
    std::vector<bool> rewards;
    // No engine exists here, so no frame could deliver the answer: the callback must get its
    // `false` during the call.
    EXPECT_FALSE(PelraRewardedAds::Show("coins", [&](bool r) { rewards.push_back(r); }));
    EXPECT_EQ(rewards, std::vector<bool>{false});

    EXPECT_FALSE(PelraPromotion::IsReady());
    int promotionClosed = 0, settingsClosed = 0;
    EXPECT_FALSE(PelraPromotion::ShowStand("stand", [&] { ++promotionClosed; }));
    PelraPrivacySettings::ShowPrivacySettings([&] { ++settingsClosed; });
    EXPECT_EQ(promotionClosed, 1);
    EXPECT_EQ(settingsClosed, 1);
}

TEST_F(OfflineKitTest, PrivacyChoicesLiveInMemoryUntilForgotten) {
    OfflinePublisherKit::Install({});
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::UNKNOWN);
    EXPECT_TRUE(PelraPrivacySettings::ShouldShowAgeGate());
    PelraPrivacySettings::CustomConsentSetConsent(ConsentType::PA);
    PelraPrivacySettings::SetAge(30);
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::PA);
    EXPECT_FALSE(PelraPrivacySettings::ShouldShowAgeGate());

    PelraPrivacySettings::ForgetUser();
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::UNKNOWN);
    EXPECT_TRUE(PelraPrivacySettings::ShouldShowAgeGate());

    OfflinePublisherKit::Install({});  // a fresh kit forgets too
    // Sets a value other than UNKNOWN, so the check after Reset shows that Reset cleared it.
    PelraPrivacySettings::CustomConsentSetConsent(ConsentType::NPA);
    OfflinePublisherKit::Reset();
    EXPECT_EQ(PelraPrivacySettings::CustomConsentGetConsent(), ConsentType::UNKNOWN);
}

TEST_F(OfflineKitTest, ResetDropsEveryListener) {
    struct Listener {
        void OnPause(bool) {}
    } listener;
    PelraCore::PauseGameMusicEvent.Subscribe<&Listener::OnPause>(&listener);  // the kit's reset takes it out
    OfflinePublisherKit::Reset();
    EXPECT_EQ(PelraCore::PauseGameMusicEvent.ListenerCount(), 0u);
}

}  // namespace
