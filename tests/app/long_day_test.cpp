// A day of six boxes, the most the validator allows, killed late in the day resumes where it
// stopped: the stored box number goes past five, the global level number stays exact and the day's
// coins are granted once.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/json_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The shipped assets with a first day of six boxes (its own four and two more of its kind).
fs::path SixBoxAssets(const fs::path& dir, int& reward) {
    const fs::path assets = dir / "assets";
    fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    json day = json::parse(ReadFile((assets / "days" / "day_01.json").string()));
    json& levels = day["miniLevels"];
    for (size_t i = 0; levels.size() < 6; ++i) levels.push_back(levels[i]);
    reward = day["coinsReward"].get<int>();
    { std::ofstream(assets / "days" / "day_01.json") << day.dump(1); }
    return assets;
}

// How many trace lines satisfy `match`.
int Count(const std::string& trace, const std::function<bool(const json&)>& match) {
    int n = 0;
    for (const json& j : JsonLines(trace))
        if (match(j)) ++n;
    return n;
}

bool IsEvent(const json& j, const char* name, const char* arg) {
    return j["kind"] == "event" && j["name"] == name && !j["args"].empty() && j["args"][0] == arg;
}

// The first frame whose trace line satisfies `match`, or -1.
int64_t FirstFrame(const std::string& trace, const std::function<bool(const json&)>& match, int nth = 1) {
    for (const json& j : JsonLines(trace))
        if (match(j) && --nth == 0) return j["frame"].get<int64_t>();
    return -1;
}

// The run is stopped at each moment as a kill would leave it: a frame's saves are committed at its
// end, and the run ends right after that frame (the kill suites show that a kill inside SQLite's
// own write loses nothing committed). Headless play is far faster than a signal can aim, so the
// moments are found by frame in a first, whole run of the same seed.
TEST(LongDay, StoppedInItsSixthBoxItsPopupsTheShowcaseOrTheWinScreenItResumesThereAndCountsExactly) {
    TempDir d;
    int reward = 0;
    const fs::path assets = SixBoxAssets(d.path(), reward);
    const auto run = [&assets](const std::string& data, const std::string& trace, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless",    "--autoplay", "--days", "1",       "--assets",
                                         assets.string(), "--data-dir", data,     "--trace", trace};
        args.insert(args.end(), more.begin(), more.end());
        return RunTiffin(args);
    };
    const std::string whole = (d.path() / "whole.jsonl").string();
    const RunResult reference = run((d.path() / "whole").string(), whole);
    ASSERT_EQ(reference.exitCode, 0) << reference.out << reference.err;
    const json expected = json::parse(RunTiffin({"progress", "--data-dir", (d.path() / "whole").string()}).out);
    ASSERT_EQ(expected["GlobalLevelNumber"], 7) << "six boxes, each counted once";
    ASSERT_EQ(expected["DayNumber"], 2);

    const std::string trace = ReadFile(whole);
    const auto miniLevel = [](const char* s) { return [s](const json& j) { return IsEvent(j, "MiniLevel.s_OnStateChanged_event", s); }; };
    const auto game = [](const char* s) { return [s](const json& j) { return IsEvent(j, "GameManager.s_OnStateChanged_event", s); }; };
    struct Case {
        const char* moment;
        int64_t frame;
        int boxesPlayedAgain;  // a box counts once it completes: one stopped before that is packed again
    };
    const Case cases[] = {
        {"in box 6", FirstFrame(trace, miniLevel("Playing"), 6) + 30, 1},
        {"in box 6's popups", FirstFrame(trace, miniLevel("ShowPopups"), 6) + 2, 1},
        {"in the showcase", FirstFrame(trace, game("ShowCaseLunchBoxes")) + 2, 0},
        {"on the win screen", FirstFrame(trace, game("DayCompleted")) + 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        ASSERT_GT(c.frame, 2);
        const std::string data = (d.path() / (std::string("at-") + std::to_string(c.frame))).string();
        const std::string t = data + ".jsonl";
        ASSERT_EQ(run(data, t, {"--frames", std::to_string(c.frame)}).exitCode, 0);
        const json stopped = json::parse(RunTiffin({"progress", "--data-dir", data}).out);
        EXPECT_GE(stopped["MiniLevelNumber"].get<int>(), 6) << "past five, the box number is stored";
        EXPECT_EQ(stopped["GlobalLevelNumber"], stopped["MiniLevelNumber"]) << "on day 1 the global number is the box number";

        const RunResult again = run(data, t);
        ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
        EXPECT_EQ(Count(ReadFile(t), miniLevel("Completed")), c.boxesPlayedAgain) << "only what was not finished is packed again";
        const json progress = json::parse(RunTiffin({"progress", "--data-dir", data}).out);
        for (const char* key : {"DayNumber", "GlobalLevelNumber", "Coins", "MiniLevelNumber", "SceneIndex"})
            EXPECT_EQ(progress[key], expected[key]) << key << ": as if the day had been played in one go";
    }
}

}  // namespace
