// A launch trusts assets that passed validation unchanged, and checks everything again as soon as
// any file differs, so a broken file still ends the launch with its name and pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/asset_stamp.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(AssetStamp, ChangesWithAnyFilesSizeTimeOrPresence) {
    TempDir d;
    fs::create_directories(d.path() / "assets" / "days");
    const fs::path day = d.path() / "assets" / "days" / "day_01.json";
    { std::ofstream(day) << "{}"; }
    const std::string assets = (d.path() / "assets").string();
    const std::string data = d.str();

    const std::string first = TakeAssetStamp(assets);
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(AssetStampMatches(data, first)) << "nothing was validated yet";
    StoreAssetStamp(data, first);
    EXPECT_TRUE(AssetStampMatches(data, TakeAssetStamp(assets)));

    fs::last_write_time(day, fs::last_write_time(day) + std::chrono::seconds(1));
    EXPECT_FALSE(AssetStampMatches(data, TakeAssetStamp(assets))) << "touched";
    StoreAssetStamp(data, TakeAssetStamp(assets));
    { std::ofstream(d.path() / "assets" / "days" / "day_02.json") << "{}"; }
    EXPECT_FALSE(AssetStampMatches(data, TakeAssetStamp(assets))) << "a file added";

    EXPECT_EQ(TakeAssetStamp((d.path() / "nowhere").string()), "");
    EXPECT_FALSE(AssetStampMatches(data, "")) << "an empty stamp is never trusted";
}

TEST(AssetStamp, AFileBrokenAfterAValidatedLaunchStillEndsWithCodeThreeNamingIt) {
    TempDir d;
    const fs::path assets = d.path() / "assets";
    fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    const std::vector<std::string> launch = {"--headless", "--assets", assets.string(), "--data-dir", (d.path() / "data").string()};
    RunResult r = RunTiffin(launch);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(d.path() / "data" / "assets.stamp"));

    const fs::path day = assets / "days" / "day_01.json";
    const std::string good = ReadFile(day.string());
    {
        std::ofstream(day)
            << R"({"name":"Day01","coinsReward":5,"miniLevels":[{"type":"RegularLevel","box":"bento_3x2","sets":[{"food":"Pear","count":2}]}]})";
    }
    r = RunTiffin(launch);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("days/day_01.json: /miniLevels/0/sets/0/food: unknown food \"Pear\""), std::string::npos) << r.err;

    { std::ofstream(day) << good; }
    r = RunTiffin(launch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
