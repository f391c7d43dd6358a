// The publisher kit that a launch installs takes its pacing from the project's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "publisher/offline_publisher_kit.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Launches the game through the fixture, once on an edited copy of the assets and once on the
// shipped ones, runs a frame and reads the kit's static configuration back.
class PublisherSetupTest : public GameFixture {};

TEST_F(PublisherSetupTest, TheInterstitialPacingComesFromProjectJson) {
    TempDir copy;
    const fs::path assets = copy.path() / "assets";
    fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    nlohmann::json project;
    std::ifstream(assets / "project.json") >> project;
    project["ads"]["firstInterstitialAfterSeconds"] = 321;
    // 45 is under the 180 the next test demands of the shipped file, so shipped pacing cannot pass
    // here.
    project["ads"]["minSecondsBetweenInterstitials"] = 45;
    // The temporary stream closes at the semicolon, so the text is on disk before Start.
    std::ofstream(assets / "project.json") << project.dump(2);

    Start(AdsMode::Instant, assets.string());
    Frames(1);
    EXPECT_EQ(OfflinePublisherKit::Config().firstInterstitialAfter, 321.0);
    EXPECT_EQ(OfflinePublisherKit::Config().minSecondsBetweenInterstitials, 45.0);
}

TEST_F(PublisherSetupTest, TheShippedPacingShowsInterstitialsOnlyAtBreaksAfterAQuietStart) {
    Start(AdsMode::Instant);
    Frames(1);
    const OfflineKitConfig& config = OfflinePublisherKit::Config();
    // Compares order too: adding, dropping or moving a location fails.
    EXPECT_EQ(config.interstitialLocations, (std::vector<std::string>{"boxFinished", "nextBoxTransition", "unlockedItem", "boxClaimed"}));
    // Lower bounds in seconds, so longer pacing still passes.
    EXPECT_GE(config.firstInterstitialAfter, 180.0);
    EXPECT_GE(config.minSecondsBetweenInterstitials, 180.0);
    ASSERT_TRUE(config.pointerDown) << "the kit asks whether a finger is down";
}

}  // namespace
