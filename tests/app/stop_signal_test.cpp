// Ending a run from outside: SIGTERM and SIGINT stop the real binary after its current frame, with
// the save and the trace written whole, and exit 0.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

TEST(StopSignals, EndTheRunWithTheSaveAndTheTraceWholeAndExitZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TempDir d;
        const std::string trace = (d.path() / "t.jsonl").string();
        const pid_t pid = StartTiffin({"--headless", "--autoplay", "--days", "10", "--data-dir", d.str(), "--trace", trace});
        ASSERT_GE(pid, 0);
        // Signal once the first box has been saved as done, well before ten days are over.
        for (int i = 0; i < 2000 && ReadFile(trace).find("\"key\":\"GlobalLevelNumber\",\"value\":2") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // Every line whole; the save holds the last value the trace says was stored.
        std::istringstream lines(ReadFile(trace));
        json lastLevel;
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            const json j = json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << "line " << count << " cut: " << line;
            if (j["kind"] == "store" && j["key"] == "GlobalLevelNumber") lastLevel = j["value"];
        }
        ASSERT_FALSE(lastLevel.is_null());
        const json progress = json::parse(RunTiffin({"progress", "--data-dir", d.str()}).out);
        EXPECT_EQ(progress["GlobalLevelNumber"], lastLevel);
        EXPECT_LT(progress["DayNumber"].get<int>(), 11) << "the run was stopped before its end";
    }
}

// From the first instant on: while the options are read, the assets checked, the save opened and the
// first day loaded, a stop ends the run with 0 and a save that reads back.
// Whether the game's process (past its exec) has a handler for `signal` (its SigCgt mask in /proc).
bool CatchesSignal(pid_t pid, int signal) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec || exe != std::filesystem::canonical(TIFFIN_BINARY, ec)) return false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

TEST(StopSignals, AStopDuringStartUpExitsZeroWithTheSaveWhole) {
    for (const int signal : {SIGTERM, SIGINT})
        for (const int afterMs : {0, 2, 10, 30, 80}) {
            SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT") + " after " + std::to_string(afterMs) + " ms");
            TempDir d;
            const pid_t pid = StartTiffin({"--headless", "--autoplay", "--days", "10", "--data-dir", d.str()});
            ASSERT_GE(pid, 0);
            // From the moment main() has its handlers: what comes before it is the loader's.
            for (int i = 0; i < 4000 && !CatchesSignal(pid, signal); ++i) std::this_thread::sleep_for(std::chrono::microseconds(250));
            ASSERT_TRUE(CatchesSignal(pid, signal));
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            kill(pid, signal);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
            EXPECT_EQ(WEXITSTATUS(status), 0);
            const RunResult progress = RunTiffin({"progress", "--data-dir", d.str()});
            EXPECT_EQ(progress.exitCode, 0) << progress.err;
        }
}

}  // namespace
