// The bot plays the special boxes of days 2 and 4 through the real binary: what the trace and the
// analytics log show of the layers, the outlines, the items and the pause after the third layer.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "support/json_lines.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

// A readable line per trace entry that tells the special box's story.
std::string Story(const json& l) {
    if (l["kind"] == "event") {
        const std::string name = l["name"];
        if (name.rfind("InsideBoxPlacementColliders.", 0) == 0) return name;
        if (name == "LunchBox.s_OnStateChanged_event") return "Box " + l["args"][0].get<std::string>();
        return "";
    }
    if (l["kind"] != "log") return "";
    const std::string text = l["text"];
    if (text.rfind("Special layer", 0) == 0) return text;
    // The request is what counts; the kit's pacing decides whether it shows.
    const std::string ad = "PelraInterstitials.Show location=threeItemsFinished";
    if (text.rfind(ad, 0) == 0) return ad;
    return "";
}

TEST(AutoplaySpecial, TheBotFillsEveryLayerAndTheBoxClosesAsAfterARegularOne) {
    TempDir d;
    const std::string trace = (d.path() / "t.jsonl").string();
    const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "4", "--data-dir", d.str(), "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Day 2, box 4 packed: 5 items"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Day 4, box 4 packed: 7 items"), std::string::npos) << r.out;

    std::vector<std::string> story;
    std::map<std::string, int> itemStates;
    int outlinesFilled = 0;
    for (const json& l : JsonLines(ReadFile(trace))) {
        if (const std::string s = Story(l); !s.empty()) story.push_back(s);
        if (l["kind"] == "event" && l["name"] == "SpecialItem.OnStateChanged_event") ++itemStates[l["args"][0]];
        if (l["kind"] == "log" && l["text"].get<std::string>().rfind("Outline ", 0) == 0 &&
            l["text"].get<std::string>().find(" ItemPlaced") != std::string::npos)
            ++outlinesFilled;
    }
    // Only the special boxes have layers; the boxes' own states frame each of them.
    std::vector<std::string> special;
    for (size_t i = 0; i < story.size(); ++i) {
        if (story[i] != "InsideBoxPlacementColliders.s_EnablePlacementStarted_event") continue;
        for (size_t j = i; j < story.size() && special.size() < 64; ++j) {
            special.push_back(story[j]);
            if (story[j] == "Box FinishClosed") break;
        }
    }
    const std::vector<std::string> expected = {
        "InsideBoxPlacementColliders.s_EnablePlacementStarted_event",
        "Special layer 1 of 2 completed (code 1)",
        "Special layer 2 of 2 completed (code 2)",
        "InsideBoxPlacementColliders.s_AllPlacementsCompleted_event",
        "Box Close",
        "Box FinishClosed",
        "InsideBoxPlacementColliders.s_EnablePlacementStarted_event",
        "Special layer 1 of 3 completed (code 1)",
        "Special layer 2 of 3 completed (code 3)",
        "Special layer 3 of 3 completed (code 4)",
        "PelraInterstitials.Show location=threeItemsFinished",
        "InsideBoxPlacementColliders.s_AllPlacementsCompleted_event",
        "Box Close",
        "Box FinishClosed",
    };
    EXPECT_EQ(special, expected);
    EXPECT_EQ(outlinesFilled, 5 + 7);
    EXPECT_EQ(itemStates["Placing"], 12);
    EXPECT_EQ(itemStates["Placed"], 12);
    EXPECT_GE(itemStates["Picked"], 12);
    EXPECT_GE(itemStates["Unpicked"], 12) << "every item lies unpicked first";

    int specialMissions = 0;
    for (const json& a : JsonLines(ReadFile((d.path() / "analytics.jsonl").string())))
        if (a["call"] == "MissionStarted" && a["params"]["missionType"] == "SpecialLevel") ++specialMissions;
    EXPECT_EQ(specialMissions, 2);
}

}  // namespace

namespace {

// The bot holds each item where a player's eye puts it over its outline (the item's drawn middle
// on the outline, on the screen) and the item goes in, on a phone's framing and a tablet's.
TEST(AutoplaySpecial, AnItemHeldOverItsOutlineOnTheScreenGoesInOnPhoneAndTablet) {
    for (const char* screen : {"1080x2340@440", "1600x2560@320"}) {
        TempDir d;
        const RunResult r = RunTiffin({"--headless", "--autoplay", "--days", "2", "--screen", screen, "--data-dir", d.str()});
        ASSERT_EQ(r.exitCode, 0) << screen << r.out << r.err;
        EXPECT_NE(r.out.find("Day 2, box 4 packed: 5 items"), std::string::npos) << screen << r.out;
    }
}

}  // namespace
