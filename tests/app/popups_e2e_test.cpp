// A day played by the bot through the real binary: after each box the popups open and close in
// the day flow's order, the bar reports, the last box's reward is claimed, and the score moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

TEST(PopupsEndToEnd, EachBoxOpensAndClosesThePopupsInTheDayFlowsOrder) {
    TempDir d;
    const std::string trace = (d.path() / "t.jsonl").string();
    const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", d.str(), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    // The day's story as short words, from the events and advertisement lines that matter here.
    std::vector<std::string> story;
    int scoreUpdates = 0;
    for (const json& l : JsonLines(ReadFile(trace))) {
        if (l["kind"] == "log" && l["text"].get<std::string>().find("location=unlockedItem") != std::string::npos)
            story.push_back("ad:unlockedItem");
        if (l["kind"] == "scene" && l["what"] == "load started" && l.value("index", 0) == 2) break;  // the next day
        if (l["kind"] != "event") continue;
        const std::string name = l["name"];
        if (name == "ScoreManager.s_ScoreUpdated_event") ++scoreUpdates;
        if (name == "MiniLevel.s_OnStateChanged_event" && (l["args"][0] == "ShowPopups" || l["args"][0] == "Completed"))
            story.push_back(l["args"][0]);
        const std::string prefix[] = {"UnlockablePoper.", "UnlockableProgressBar."};
        for (const std::string& p : prefix)
            if (name.rfind(p, 0) == 0) story.push_back(name.substr(p.size()));
    }
    // Day 1 shows its taco's progress after each box, from 25 % to 100 % at the fourth.
    std::vector<std::string> expected;
    for (int box = 1; box <= 3; ++box)
        expected.insert(expected.end(), {"ShowPopups", "s_PopupsOpned_event", "s_BarFilled_event", "s_AllPopupsClosed_event", "Completed"});
    expected.insert(expected.end(), {"ShowPopups", "s_PopupsOpned_event", "s_BarFilledCompletely_event", "ad:unlockedItem",
                                     "s_FoodItemUnlocked_event", "s_AllPopupsClosed_event", "Completed"});
    EXPECT_EQ(story, expected);
    EXPECT_GT(scoreUpdates, 20) << "every item and praise word scores";
}

}  // namespace

namespace {

json ProgressOf(const TempDir& d) { return json::parse(RunTiffin({"progress", "--data-dir", d.str()}).out); }

// The frame at which the day's first event `name` was raised in a trace; -1 without one.
long FrameOf(const std::string& trace, const std::string& name) {
    for (const json& l : JsonLines(ReadFile(trace)))
        if (l["kind"] == "event" && l["name"] == name) return l["frame"].get<long>();
    return -1;
}

// Quit while the unlock popup waits for its Claim, restart: the popup is back after the box, the
// claim is kept, and the reward is in the collection once, for good.
TEST(PopupsEndToEnd, AClaimAfterARestartOnItsPopupIsKeptOnceInTheCollection) {
    TempDir probe;
    const std::string trace = (probe.path() / "t.jsonl").string();
    ASSERT_EQ(RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", probe.str(), "--trace", trace}).exitCode, 0);
    const long filled = FrameOf(trace, "UnlockableProgressBar.s_BarFilledCompletely_event");
    ASSERT_GT(filled, 0) << "day 1 unlocks its reward";

    TempDir d;
    // The same seed plays the same day: stop on the frame the Claim button comes up.
    ASSERT_EQ(RunTiffin({"--headless", "--autoplay", "--frames", std::to_string(filled + 1), "--data-dir", d.str()}).exitCode, 0);
    EXPECT_EQ(ProgressOf(d)["Collection"], json::array()) << "not claimed yet";

    const RunResult again = RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", d.str()});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(ProgressOf(d)["Collection"], json::array({"Taco"}));

    // Ten days later day 1 comes round again: its reward is never offered twice.
    ASSERT_EQ(RunTiffin({"--headless", "--autoplay", "--days", "10", "--data-dir", d.str()}).exitCode, 0);
    const json collection = ProgressOf(d)["Collection"];
    EXPECT_EQ(std::count(collection.begin(), collection.end(), json("Taco")), 1) << collection;
}

}  // namespace
