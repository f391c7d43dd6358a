// A launch trusts assets that passed validation unchanged (in a launch before it, or in the build,
// which stamps them beside the binary), and checks everything again as soon as any file differs,
// so a broken file still ends the launch with its name and pointer.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/asset_stamp.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The built game in a folder of its own, where a test may stamp assets beside it (a hard link
// where the file system allows one: the binary is large; a copy of its own where the test changes
// who may run it).
std::string GameIn(const fs::path& dir, bool ownCopy = false) {
    fs::create_directories(dir);
    const fs::path game = dir / "tiffin";
    std::error_code ec;
    if (ownCopy) ec = std::make_error_code(std::errc::operation_not_supported);
    else fs::create_hard_link(TIFFIN_BINARY, game, ec);
    if (ec) fs::copy_file(TIFFIN_BINARY, game);
    // The window's module goes along, for the runs that open a window.
    const fs::path module = fs::path(TIFFIN_BINARY).parent_path() / "tiffin-window.so";
    ec.clear();
    if (fs::exists(module)) fs::create_hard_link(module, dir / module.filename(), ec);
    if (ec) fs::copy_file(module, dir / module.filename());
    return game.string();
}

TEST(AssetStamp, ChangesWithAnyFilesBytesOrPresenceNotWithItsTime) {
    TempDir d;
    fs::create_directories(d.path() / "assets" / "days");
    const fs::path day = d.path() / "assets" / "days" / "day_01.json";
    { std::ofstream(day) << "{}"; }
    const std::string assets = (d.path() / "assets").string();
    const std::string file = DataDirStampFile(d.str());

    const std::string first = TakeAssetStamp(assets);
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(AssetStampMatches(file, first)) << "nothing was validated yet";
    ASSERT_TRUE(StoreAssetStamp(file, first));
    EXPECT_TRUE(AssetStampMatches(file, TakeAssetStamp(assets)));

    fs::last_write_time(day, fs::last_write_time(day) + std::chrono::seconds(1));
    EXPECT_TRUE(AssetStampMatches(file, TakeAssetStamp(assets))) << "touched, its bytes the same";
    // An editor or a copy tool that keeps the size and the time: the bytes still tell.
    const auto time = fs::last_write_time(day);
    { std::ofstream(day) << "[]"; }
    fs::last_write_time(day, time);
    EXPECT_FALSE(AssetStampMatches(file, TakeAssetStamp(assets))) << "edited, its size and time kept";
    StoreAssetStamp(file, TakeAssetStamp(assets));
    { std::ofstream(d.path() / "assets" / "days" / "day_02.json") << "{}"; }
    EXPECT_FALSE(AssetStampMatches(file, TakeAssetStamp(assets))) << "a file added";

    EXPECT_EQ(TakeAssetStamp((d.path() / "nowhere").string()), "");
    EXPECT_FALSE(AssetStampMatches(file, "")) << "an empty stamp is never trusted";
    EXPECT_FALSE(StoreAssetStamp((d.path() / "nowhere" / "assets.stamp").string(), first));
}

TEST(AssetStamp, AFileBrokenAfterItsAssetsWereValidatedStillEndsWithCodeThreeNamingIt) {
    for (const bool byTheBuild : {false, true}) {
        SCOPED_TRACE(byTheBuild ? "stamped beside the binary (the build's step)" : "stamped by a validating launch");
        TempDir d;
        const fs::path assets = d.path() / "assets";
        fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        const std::string game = GameIn(d.path() / "bin");
        const std::string data = (d.path() / "data").string();
        const std::vector<std::string> launch = {"--headless", "--assets", assets.string(), "--data-dir", data};
        if (byTheBuild) {
            RunResult r = RunBinary(game, {"validate", "--stamp", assets.string()});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, assets.string() + ": all asset files are valid\n");
            EXPECT_EQ(r.err, "");
            ASSERT_TRUE(fs::exists(game + ".assets.stamp"));
        }
        RunResult r = RunBinary(game, launch);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A launch that validated stores its stamp; one that trusted the build's has nothing to store.
        EXPECT_EQ(fs::exists(DataDirStampFile(data)), !byTheBuild);
        EXPECT_TRUE(fs::exists(fs::path(data) / "catalogue.cache")) << "a launch leaves its food catalogue for the next";

        const fs::path day = assets / "days" / "day_01.json";
        const std::string good = ReadFile(day.string());
        {
            std::ofstream(day)
                << R"({"name":"Day01","coinsReward":5,"miniLevels":[{"type":"RegularLevel","box":"bento_3x2","sets":[{"food":"Pear","count":2}]}]})";
        }
        r = RunBinary(game, launch);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find("days/day_01.json: /miniLevels/0/sets/0/food: unknown food \"Pear\""), std::string::npos) << r.err;

        { std::ofstream(day) << good; }
        r = RunBinary(game, launch);
        EXPECT_EQ(r.exitCode, 0) << r.err;

        // Edits that keep each file's size and time (touch -r, a copy tool) are caught too, in the
        // bootstrap as in a day, and in the food catalogue, of which the launches before left a copy.
        const struct {
            const char* rel;
            const char* key;
            const char* typo;
        } edits[] = {{"scenes/bootstrap.json", "\"type\"", "\"typo\""},
                     {"days/day_01.json", "\"type\"", "\"typo\""},
                     {"food/catalogue.json", "\"mesh\"", "\"mash\""}};
        for (const auto& [rel, key, typo] : edits) {
            SCOPED_TRACE(rel);
            const fs::path path = assets / rel;
            const std::string bytes = ReadFile(path.string());
            const auto time = fs::last_write_time(path);
            std::string broken = bytes;
            const size_t at = broken.find(key);
            ASSERT_NE(at, std::string::npos);
            broken.replace(at, std::strlen(key), typo);
            { std::ofstream(path, std::ios::binary) << broken; }
            fs::last_write_time(path, time);
            r = RunBinary(game, launch);
            EXPECT_EQ(r.exitCode, 3) << r.err;
            EXPECT_NE(r.err.find(rel), std::string::npos) << r.err;
            // The window, drawn offscreen, refuses them the same way.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            r = RunBinary(game, {"--frames", "5", "--assets", assets.string(), "--data-dir", data});
            unsetenv("SDL_VIDEODRIVER");
            EXPECT_EQ(r.exitCode, 3) << r.err;
            EXPECT_NE(r.err.find(rel), std::string::npos) << r.err;
            { std::ofstream(path, std::ios::binary) << bytes; }
            fs::last_write_time(path, time);
        }
    }
}

// The evidence is indirect: a launch that validates stores a stamp in its data directory, so no
// stamp there means the one beside the binary was accepted.
TEST(AssetStamp, TheBuildStampsTheShippedAssetsSoThatAFirstLaunchTrustsThem) {
    ASSERT_TRUE(fs::exists(std::string(TIFFIN_BINARY) + ".assets.stamp"));
    TempDir d;
    const RunResult r = RunTiffin({"--headless", "--frames", "1", "--assets", TIFFIN_SOURCE_ASSETS, "--data-dir", d.str()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(DataDirStampFile(d.str()))) << "a fresh data directory validated the shipped assets (changed since the build?)";
}

TEST(AssetStamp, AStampThatCannotBeWrittenBesideTheBinaryIsANoteNotAFailure) {
    TempDir d;
    const fs::path bin = d.path() / "bin";
    const std::string game = GameIn(bin, /*ownCopy=*/true);
    // The user without rights runs this copy of the game on assets it may read, wherever the
    // checkout lies.
    MakeReadableByAll(d.str());
    const std::string assets = UnprivilegedGame().assets;
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(bin, writable, fs::perm_options::remove);
    const RunResult r = RunBinary(game, {"validate", "--stamp", assets}, /*unprivileged=*/true);
    fs::permissions(bin, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("all asset files are valid"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("note: the assets' stamp could not be written to " + game + ".assets.stamp"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(game + ".assets.stamp"));
}

}  // namespace

namespace {

// A scene that cannot be built when its turn comes (its file broken after the launch checked it)
// leaves the player nothing to play: the run ends with code 3 naming the file, and the stamp that
// vouched for the assets is gone, so that the next launch validates them.
TEST(AssetStamp, ADaySceneThatCannotBeBuiltInPlayEndsTheRunWithCodeThree) {
    TempDir d;
    const fs::path assets = d.path() / "assets";
    fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    const std::string data = (d.path() / "data").string();
    const std::string trace = (d.path() / "t.jsonl").string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFD, FD_CLOEXEC);  // the game holds only the writing end
    const pid_t pid =
        StartTiffin({"--headless", "--autoplay", "--days", "2", "--assets", assets.string(), "--data-dir", data, "--trace", trace}, out[1]);
    ASSERT_GE(pid, 0);
    close(out[1]);
    // Once the first box of day 1 is done, day 2's file breaks.
    for (int i = 0; i < 6000 && ReadFile(trace).find("\"key\":\"GlobalLevelNumber\",\"value\":2") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(DataDirStampFile(data))) << "the launch validated and stamped the assets";
    { std::ofstream(assets / "days" / "day_02.json") << "{ broken"; }
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << err;
    EXPECT_NE(err.find("days/day_02.json"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(DataDirStampFile(data))) << "the next launch validates";
}

}  // namespace
