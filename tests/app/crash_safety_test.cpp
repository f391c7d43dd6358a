// The real binary, playing by itself, killed with SIGKILL at random moments over one save
// directory carried from run to run: after every kill the save opens, passes SQLite's integrity
// check and shows no progress lost; after the kills one whole run still finishes a day.
//
// A short run here; scripts/reliability.sh runs a long one (TIFFIN_KILLS=1000).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite/sqlite_store.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

int64_t EnvOr(const char* name, int64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

// The game in the background with all of its output dropped.
pid_t Spawn(const std::vector<std::string>& args) {
    const int devnull = open("/dev/null", O_WRONLY);
    const pid_t pid = StartTiffin(args, devnull);
    close(devnull);
    return pid;
}

// SQLite's own verdict on the file, read-only.
std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return verdict;
}

TEST(CrashSafety, KilledAtRandomMomentsTheSaveHoldsAndNoProgressIsLost) {
    const int64_t kills = EnvOr("TIFFIN_KILLS", 20);
    const uint32_t seed = static_cast<uint32_t>(EnvOr("TIFFIN_KILL_SEED", 1));
    std::mt19937 rng(seed);
    // Most kills land early in a run (opening the save, loading, the first box), some late.
    std::uniform_int_distribution<int> earlyMs(0, 150), lateMs(150, 1200);
    TempDir d;
    const std::string data = (d.path() / "data").string();

    std::map<std::string, int> last;
    int corrupt = 0, regressions = 0, stuck = 0, killed = 0;
    for (int64_t i = 0; i < kills; ++i) {
        const int ms = (rng() % 3 == 0) ? lateMs(rng) : earlyMs(rng);
        const pid_t pid = Spawn({"--headless", "--autoplay", "--days", "1000000", "--seed", std::to_string(i + 1), "--data-dir", data});
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // It ended by itself before the kill: a run with a million days to go only ends stuck.
            ++stuck;
            ADD_FAILURE() << "run " << i << " ended by itself with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ++killed;
        }

        const std::string file = data + "/save.sqlite";
        if (access(file.c_str(), F_OK) != 0) continue;  // killed before the save was made
        if (const std::string verdict = IntegrityCheck(file); verdict != "ok") {
            ++corrupt;
            ADD_FAILURE() << "after kill " << i << " (" << ms << " ms): integrity check says " << verdict;
            continue;
        }
        std::map<std::string, int> now;
        try {
            for (const auto& [key, value] : SqliteStore::ReadSaved(data).entries) now[key] = value;
        } catch (const std::exception& e) {
            ++corrupt;
            ADD_FAILURE() << "after kill " << i << ": " << e.what();
            continue;
        }
        for (const char* key : {"GlobalLevelNumber", "DayNumber", "Coins"}) {
            if (last.count(key) && (!now.count(key) || now[key] < last[key])) {
                ++regressions;
                ADD_FAILURE() << "after kill " << i << " (" << ms << " ms): " << key << " went from " << last[key] << " to "
                              << (now.count(key) ? std::to_string(now[key]) : std::string("missing"));
            }
        }
        last = now;
    }

    // Whatever moment the last kill hit, an uninterrupted run plays a whole day from there.
    const RunResult finish = RunTiffin({"--headless", "--autoplay", "--days", "1", "--data-dir", data});
    EXPECT_EQ(finish.exitCode, 0) << finish.out << finish.err;
    EXPECT_NE(finish.out.find("Autoplay: 1 day(s) finished"), std::string::npos) << finish.out;
    std::printf(
        "crash safety: %lld run(s), %d killed, %d corrupt save(s), %d regression(s), %d stuck; then a whole day %s; progress DayNumber %d, "
        "GlobalLevelNumber %d, Coins %d\n",
        static_cast<long long>(kills), killed, corrupt, regressions, stuck, finish.exitCode == 0 ? "finished" : "did NOT finish",
        last["DayNumber"], last["GlobalLevelNumber"], last["Coins"]);
}

}  // namespace
