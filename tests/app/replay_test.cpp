// A recorded session played back: the same trace line for line and the same save, and a recording
// that cannot be replayed faithfully refused with exit 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game's lines of a trace: the bot's own notes of what it aims at are the player's, not the game's.
std::string GameLines(const std::string& trace) {
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"text\":\"Autoplay") == std::string::npos) out += line + "\n";
    return out;
}

std::string Progress(const fs::path& dir) { return RunTiffin({"progress", "--data-dir", dir.string()}).out; }

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Replay, ARecordedDayReplaysToTheSameTraceAndSaveFromTheSaveItStartedOn) {
    TempDir d;
    const fs::path played = d.path() / "played", replayed = d.path() / "replayed";
    // The recording starts on day 2, so the save it found must come back for the replay.
    ASSERT_EQ(RunTiffin({"--headless", "--autoplay", "--data-dir", played.string()}).exitCode, 0);
    const std::string tape = (d.path() / "day2.rec").string();
    const std::string t1 = (d.path() / "t1").string(), t2 = (d.path() / "t2").string();
    RunResult r = RunTiffin({"--headless", "--autoplay", "--seed", "5", "--data-dir", played.string(), "--trace", t1, "--record", tape});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The replay's folder holds another save: the recorded one replaces it.
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "30", "--data-dir", replayed.string()}).exitCode, 0);
    r = RunTiffin({"--headless", "--replay", tape, "--data-dir", replayed.string(), "--trace", t2});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Replayed"), std::string::npos) << r.out;
    const std::string recorded = GameLines(ReadFile(t1));
    EXPECT_NE(recorded.find("\"DayNumber\",\"value\":3"), std::string::npos) << "the recording plays day 2 to its end";
    EXPECT_EQ(recorded, GameLines(ReadFile(t2)));
    EXPECT_EQ(Progress(played), Progress(replayed));
}

TEST(Replay, WithoutADataDirectoryAReplayLeavesThePlayersSaveAlone) {
    TempDir d;
    const std::string tape = (d.path() / "a.rec").string();
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "60", "--data-dir", (d.path() / "a").string(), "--record", tape}).exitCode, 0);
    const fs::path home = d.path() / "home";
    // The default save lives under XDG_DATA_HOME; RunTiffin passes the environment on.
    setenv("XDG_DATA_HOME", home.string().c_str(), 1);
    setenv("TMPDIR", d.str().c_str(), 1);  // where the replay's own folder goes
    const RunResult r = RunTiffin({"--headless", "--replay", tape});
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Replay's save data: "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(home / "tiffin" / "save.sqlite"));
}

TEST(Replay, ARecordingThatCannotBeReplayedFaithfullyIsRefused) {
    TempDir d;
    const fs::path tape = d.path() / "a.rec";
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "60", "--data-dir", (d.path() / "a").string(), "--record", tape.string()}).exitCode, 0);
    const std::string text = ReadFile(tape.string());
    const size_t firstEnd = text.find('\n');
    json head = json::parse(text.substr(0, firstEnd));
    const std::string body = text.substr(firstEnd + 1);

    const fs::path otherAssets = d.path() / "assets";
    fs::copy(TIFFIN_SOURCE_ASSETS, otherAssets, fs::copy_options::recursive);
    std::ofstream(otherAssets / "project.json", std::ios::app) << "\n";  // the same game, but not the same files

    json otherBuild = head;
    otherBuild["build"] = "0.0.1+another";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> extra;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another build", otherBuild.dump() + "\n" + body, {}, "another build"},
        {"other assets", text, {"--assets", otherAssets.string()}, "other assets"},
        {"cut short", text.substr(0, text.rfind('\n', text.size() / 2) + 1), {}, "not whole"},
        {"a frame dropped", head.dump() + "\n" + body.substr(body.find('\n') + 1), {}, "out of order"},
        {"no recording", "{\"frame\":1,\"kind\":\"log\"}\n", {}, "not a Tiffin recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = d.path() / "case.rec", data = d.path() / "case-data";
        WriteFile(file, c.file);
        std::vector<std::string> args = {"--headless", "--replay", file.string(), "--data-dir", data.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = RunTiffin(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(data / "save.sqlite")) << "nothing is played";
    }
}

}  // namespace

namespace {

// Sessions played by hand in a real window (a person's presses, drags and pauses at real frame
// times) and kept with the trace they made there: a box of a regular level, a special level's box,
// and a day's last box through the showcase to the next day.
// A recording is tied to its build and assets; these are stamped afresh with this build's, so they
// check that the same input still plays the same game. A change that means the game plays
// differently refreshes the traces with TIFFIN_REFRESH_RECORDINGS=1 (and the diff shows how).
struct KeptSession {
    const char* name;
    const char* playsTo;  // what the session reaches: its taps still play their box
};
class KeptRecording : public testing::TestWithParam<KeptSession> {};

TEST_P(KeptRecording, ReplaysToItsRecordedTrace) {
    TempDir d;
    const fs::path dir = TIFFIN_TEST_RECORDINGS;
    const std::string name = GetParam().name;
    // This build's and these assets' stamps, from a recording of nothing.
    const fs::path probe = d.path() / "probe.rec";
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "1", "--data-dir", (d.path() / "p").string(), "--record", probe.string()}).exitCode, 0);
    const std::string probeText = ReadFile(probe.string());
    const json here = json::parse(probeText.substr(0, probeText.find('\n')));

    const std::string text = ReadFile((dir / (name + ".rec")).string());
    ASSERT_FALSE(text.empty());
    json head = json::parse(text.substr(0, text.find('\n')));
    head["build"] = here["build"];
    head["assets"] = here["assets"];
    const fs::path tape = d.path() / "tape.rec", trace = d.path() / "trace";
    WriteFile(tape, head.dump() + "\n" + text.substr(text.find('\n') + 1));
    const RunResult r =
        RunTiffin({"--headless", "--replay", tape.string(), "--data-dir", (d.path() / "r").string(), "--trace", trace.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string replayed = GameLines(ReadFile(trace.string()));
    const fs::path expectedFile = dir / (name + ".trace");
    if (std::getenv("TIFFIN_REFRESH_RECORDINGS")) WriteFile(expectedFile, replayed);
    const std::string expected = ReadFile(expectedFile.string());
    EXPECT_NE(replayed.find(GetParam().playsTo), std::string::npos)
        << name << " no longer plays to " << GetParam().playsTo
        << ": the screens moved under its taps; record the sessions again with scripts/record-kept-sessions.sh";
    if (replayed == expected) return;
    std::istringstream a(expected), b(replayed);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        if (la != lb || moreA != moreB) {
            ADD_FAILURE() << name << ".trace differs from line " << line << ":\n  kept:     " << (moreA ? la : "(end)")
                          << "\n  replayed: " << (moreB ? lb : "(end)")
                          << "\nIf the game is meant to play differently now, refresh: TIFFIN_REFRESH_RECORDINGS=1 "
                             "build/tests/tiffin_tests --gtest_filter='*KeptRecording*'";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, KeptRecording,
                         testing::Values(KeptSession{"regular_box", R"("key":"MiniLevelNumber","value":2)"},
                                         KeptSession{"special_box", R"("args":["Completed","SpecialLevel"])"},
                                         KeptSession{"showcase", "Showcased box 4"}),
                         [](const testing::TestParamInfo<KeptSession>& info) { return std::string(info.param.name); });

}  // namespace
