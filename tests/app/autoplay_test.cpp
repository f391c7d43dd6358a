// The game played end to end by the bot, through the real binary: what the trace, the save file and
// the analytics log must show.
#include <gtest/gtest.h>

#include <set>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/json_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The lines of the first day only: up to the load of the next day scene.
std::vector<json> FirstDay(const std::vector<json>& lines) {
    std::vector<json> out;
    int dayLoads = 0;
    for (const json& l : lines) {
        // The kind is tested first because operator[] on a const json needs the key to exist. The
        // counter comes last in the chain, so it rises just for loads of scenes other than 0. The
        // second such load ends the copy and is itself left out; lines before the first load are
        // kept.
        if (l["kind"] == "scene" && l["what"] == "load started" && l["index"] != 0 && ++dayLoads == 2) break;
        out.push_back(l);
    }
    return out;
}

// Asks the binary itself for the stored progress, so the tests do not depend on the save file's
// format. Output that is not JSON throws here.
json Progress(const TempDir& d) { return json::parse(RunTiffin({"progress", "--data-dir", d.str()}).out); }

TEST(Autoplay, OneDayFromTheFirstBoxToTheNextDay) {
    TempDir d;
    const std::string trace = (d.path() / "t.jsonl").string();
    const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", d.str(), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (int box = 1; box <= 4; ++box) EXPECT_NE(r.out.find("Day 1, box " + std::to_string(box) + " packed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Day 1 finished: 4 boxes"), std::string::npos) << r.out;

    std::vector<std::string> boxStates, levelStates;
    std::vector<std::pair<std::string, int>> saves;
    int spawned = 0, added = 0, sent = 0, selected = 0;
    const std::vector<json> all = JsonLines(ReadFile(trace));
    const int newDays = static_cast<int>(std::count_if(all.begin(), all.end(), [](const json& l) {
        return l["kind"] == "event" && l["name"] == "GameManager.s_OnStateChanged_event" && l["args"][0] == "NewDayLoaded";
    }));
    for (const json& l : FirstDay(all)) {
        if (l["kind"] == "store") saves.emplace_back(l["key"], l["value"]);
        if (l["kind"] != "event") continue;
        const std::string name = l["name"];
        if (name == "LunchBox.s_OnStateChanged_event") boxStates.push_back(l["args"][0]);
        if (name == "MiniLevel.s_OnStateChanged_event") levelStates.push_back(l["args"][0]);
        if (name == "FoodPlacer.s_FoodItemSpawned_event") ++spawned;
        if (name == "LunchBox.s_FoodItemAdded_event") ++added;
        if (name == "LevelManager.s_SendLunchBox_event") ++sent;
        if (name == "LunchBoxPlacerRaycast.s_Selected_event") ++selected;
    }
    const std::vector<std::string> oneBox = {"StartClosed", "Open", "Opened", "Close", "FinishClosed"};
    std::vector<std::string> expectedBoxes, expectedLevels;
    for (int i = 0; i < 4; ++i) {
        expectedBoxes.insert(expectedBoxes.end(), oneBox.begin(), oneBox.end());
        expectedLevels.insert(expectedLevels.end(), {"WaitingForInput", "Playing", "ShowPopups", "Completed"});
    }
    // Then the day's showcase: each box, sent to a desk, opens there once more.
    expectedBoxes.insert(expectedBoxes.end(), 4, "Open");
    EXPECT_EQ(boxStates, expectedBoxes);
    EXPECT_EQ(levelStates, expectedLevels);
    EXPECT_EQ(spawned, 24);
    EXPECT_EQ(added, 24);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(selected, 4) << "the bot tapped a free desk for every box";
    EXPECT_EQ(newDays, 2);

    std::vector<int> miniLevels, globalLevels;
    for (const auto& [key, value] : saves) {
        if (key == "MiniLevelNumber") miniLevels.push_back(value);
        if (key == "GlobalLevelNumber") globalLevels.push_back(value);
    }
    EXPECT_EQ(miniLevels, (std::vector<int>{1, 2, 3, 4, 5, 1})) << "first run, after each box, then the next button";
    EXPECT_EQ(globalLevels, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Progress(d),
              json::parse(R"({"GlobalLevelNumber":5,"DayNumber":2,"SceneIndex":2,"Coins":20,"MiniLevelNumber":1,"Collection":["Taco"]})"));

    // One mission started and completed per box, under the same id.
    std::vector<int> started, completed;
    for (const json& l : JsonLines(ReadFile((d.path() / "analytics.jsonl").string()))) {
        if (l["call"] == "MissionStarted") started.push_back(l["missionId"]);
        if (l["call"] == "MissionCompleted") completed.push_back(l["missionId"]);
        EXPECT_EQ(l["params"]["missionType"], "RegularLevel");
    }
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(completed, started);
}

TEST(Autoplay, TheSameSeedGivesTheSameTraceLineForLine) {
    TempDir d;
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        // Separate data directories, or the second run would start from the first one's progress
        // and differ for that reason.
        const fs::path data = d.path() / ("run" + std::to_string(i));
        const std::string trace = (d.path() / ("t" + std::to_string(i) + ".jsonl")).string();
        ASSERT_EQ(
            RunTiffin({"--headless", "--autoplay", "--days", "1", "--seed", "3", "--data-dir", data.string(), "--trace", trace}).exitCode,
            0);
        traces[i] = ReadFile(trace);
    }
    // Two empty or cut-off traces would also be equal; the size rules that out.
    EXPECT_GT(traces[0].size(), 10000u);
    // Compared inside EXPECT_TRUE so that a failure does not print both traces in full.
    EXPECT_TRUE(traces[0] == traces[1]) << "the two traces differ";
}

TEST(Autoplay, QuittingMidDayResumesAtTheStoredBox) {
    TempDir d;
    // Long enough for two boxes, not for the day.
    ASSERT_EQ(RunTiffin({"--headless", "--autoplay", "--frames", "1500", "--data-dir", d.str()}).exitCode, 0);
    const int stored = Progress(d)["MiniLevelNumber"];
    ASSERT_GE(stored, 2);
    ASSERT_LE(stored, 4);
    const std::string trace = (d.path() / "t.jsonl").string();
    const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", d.str(), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Day 1, box 1 packed"), std::string::npos);
    const std::vector<json> lines = JsonLines(ReadFile(trace));
    const int boxesPlayed = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const json& l) {
        return l["kind"] == "event" && l["name"] == "MiniLevel.s_OnStateChanged_event" && l["args"][0] == "Completed";
    }));
    EXPECT_EQ(boxesPlayed, 5 - stored) << "only the boxes left of the day are played";
    EXPECT_EQ(Progress(d)["DayNumber"], 2);
    // Yet the showcase shows the whole day: the boxes packed before the restart come back packed.
    std::vector<int> shownBoxes;
    for (const json& l : lines) {
        if (l["kind"] != "log") continue;
        int box = 0, items = 0;
        if (std::sscanf(l["text"].get<std::string>().c_str(), "Showcased box %d with %d food items", &box, &items) == 2 && items > 0)
            shownBoxes.push_back(box);
    }
    EXPECT_EQ(shownBoxes, (std::vector<int>{1, 2, 3, 4})) << "four boxes with food at the desks";
}

TEST(Autoplay, EveryDayFinishesWithAdvertisementsOffInstantOrSimulated) {
    for (const char* ads : {"off", "simulated"}) {
        // Fresh for each mode, so that reaching day 2 is the work of this run alone.
        TempDir d;
        const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "1", "--ads", ads, "--data-dir", d.str()});
        EXPECT_EQ(r.exitCode, 0) << ads << r.out << r.err;
        EXPECT_EQ(Progress(d)["DayNumber"], 2) << ads;
    }
}

TEST(Autoplay, WithAdvertisementsTheirLocationsAppearWhereTheirRulesSay) {
    TempDir d;
    const std::string trace = (d.path() / "t.jsonl").string();
    // The requests are read from the trace's log entries, which must be there even with the log
    // level at error.
    ASSERT_EQ(
        RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", d.str(), "--trace", trace, "--log-level", "error"}).exitCode,
        0);
    std::map<std::string, int> shown;
    for (const json& l : FirstDay(JsonLines(ReadFile(trace)))) {
        if (l["kind"] != "log") continue;
        const std::string text = l["text"];
        const auto at = text.find("PelraInterstitials.Show location=");
        if (at == std::string::npos) continue;
        // The searched text is 33 characters long, so this starts right at the location's name.
        // The name ends at the next space; with none, find gives npos and substr takes all that is
        // left.
        const std::string rest = text.substr(at + 33);
        ++shown[rest.substr(0, rest.find(' '))];
    }
    EXPECT_EQ(shown["boxFinished"], 4);
    EXPECT_EQ(shown["nextBoxTransition"], 4);
    EXPECT_EQ(shown["openBox"], 3) << "from the second box of the game on";
    // Which of the two comes up is left open, so their sum is checked. A location that never
    // appeared reads as 0 from the map.
    EXPECT_GE(shown["twoSlotsCompleted"] + shown["threeItemsFinished"], 1);
}

TEST(Autoplay, TenDaysGoRoundTheTenDayScenes) {
    TempDir d;
    const std::string trace = (d.path() / "t.jsonl").string();
    const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "10", "--data-dir", d.str(), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The bot packs every box as it should be packed: nothing ever sticks out above the rim.
    int warnings = 0;
    for (const json& l : JsonLines(ReadFile(trace)))
        warnings += l["kind"] == "event" && l["name"] == "OverFlowCollider.s_Overflowing_event";
    EXPECT_EQ(warnings, 0);
    // Interstitials come only at breaks, after a quiet start and far apart: in the first three
    // days at most two.
    const std::set<std::string> breaks = {"boxFinished", "nextBoxTransition", "unlockedItem", "boxClaimed"};
    std::vector<double> shownAt;
    int dayLoads = 0, shownInThreeDays = 0;
    for (const json& l : JsonLines(ReadFile(trace))) {
        if (l["kind"] == "scene" && l["what"] == "load started" && l.value("index", 0) >= 1) ++dayLoads;
        if (l["kind"] != "log") continue;
        const std::string text = l["text"];
        const std::string prefix = "PelraInterstitials.Show location=";
        if (text.rfind(prefix, 0) != 0 || text.find(" shown=true") == std::string::npos) continue;
        const std::string location = text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size());
        EXPECT_TRUE(breaks.count(location)) << text;
        EXPECT_GE(l["t"].get<double>(), 180.0) << text;
        if (!shownAt.empty()) { EXPECT_GE(l["t"].get<double>() - shownAt.back(), 180.0) << text; }
        shownAt.push_back(l["t"]);
        if (dayLoads <= 3) ++shownInThreeDays;
    }
    EXPECT_LE(shownInThreeDays, 2);
    EXPECT_GE(shownAt.size(), 1u) << "ten days are long enough for one";
    const json p = Progress(d);
    EXPECT_EQ(p["SceneIndex"], 1);
    EXPECT_EQ(p["DayNumber"], 11);
    EXPECT_EQ(p["GlobalLevelNumber"], 41);
    EXPECT_GT(p["Coins"].get<int>(), 0);
}

}  // namespace
