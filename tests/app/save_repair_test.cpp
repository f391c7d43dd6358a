// A save damaged in one key (edited by hand, by a tool, by a bad sector) costs that key only: the
// game gives it its default, or the value the others imply, says which key and why, and keeps
// the rest of the progress. `tiffin progress` names the same keys before the game runs.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void Exec(const fs::path& save, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((save / "save.sqlite").string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

int BoxesOfShippedDay(int day) {
    char name[32];
    std::snprintf(name, sizeof name, "days/day_%02d.json", day);
    return static_cast<int>(json::parse(ReadFile((fs::path(TIFFIN_SOURCE_ASSETS) / name).string()))["miniLevels"].size());
}

TEST(SaveRepair, ADamagedKeyTakesItsDefaultWithAWarningNamingItAndTheRestIsKept) {
    struct Case {
        const char* name;
        std::string sql;  // run on a save of day 4, box 2, 300 coins, scene 4, global level 12
        json expected;  // the keys that change; the others keep their values
        std::string mentions;  // in the game's warnings, and in `progress`'s unless it needs the day
        bool progressNamesIt = true;
    };
    // The global level number of day 4, box 2 on the shipped days.
    const int global = BoxesOfShippedDay(1) + BoxesOfShippedDay(2) + BoxesOfShippedDay(3) + 2;
    const Case cases[] = {
        {"text", "UPDATE kv SET value = 'lots' WHERE key = 'Coins'", {{"Coins", 0}}, "\"Coins\" holds text"},
        {"a real", "UPDATE kv SET value = 2.5 WHERE key = 'Coins'", {{"Coins", 0}}, "\"Coins\" holds a fractional number"},
        {"a blob", "UPDATE kv SET value = x'00ff' WHERE key = 'Coins'", {{"Coins", 0}}, "\"Coins\" holds raw bytes"},
        {"64-bit", "UPDATE kv SET value = 5000000000 WHERE key = 'Coins'", {{"Coins", 0}}, "\"Coins\" holds 5000000000"},
        {"negative coins", "UPDATE kv SET value = -7 WHERE key = 'Coins'", {{"Coins", 0}}, "\"Coins\" is -7, below 0"},
        {"negative day", "UPDATE kv SET value = -3 WHERE key = 'DayNumber'", {{"DayNumber", 1}}, "\"DayNumber\" is -3"},
        {"no day scene", "UPDATE kv SET value = 99 WHERE key = 'SceneIndex'", {{"SceneIndex", 1}}, "\"SceneIndex\" is 99"},
        {"global level from day and box",
         "UPDATE kv SET value = 'x' WHERE key = 'GlobalLevelNumber'",
         {{"GlobalLevelNumber", global}},
         "\"GlobalLevelNumber\" holds text"},
        {"global level below 1",
         "UPDATE kv SET value = 0 WHERE key = 'GlobalLevelNumber'",
         {{"GlobalLevelNumber", global}},
         "\"GlobalLevelNumber\" is 0"},
        // Far beyond the day's boxes: the day starts again rather than grant coins never earned.
        {"box beyond the day",
         "UPDATE kv SET value = 1000000000 WHERE key = 'MiniLevelNumber'",
         {{"MiniLevelNumber", 1}},
         "\"MiniLevelNumber\" is 1000000000",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        ASSERT_EQ(RunTiffin({"--headless", "--frames", "30", "--data-dir", d.str()}).exitCode, 0);
        Exec(d.path(),
             "UPDATE kv SET value = CASE key WHEN 'DayNumber' THEN 4 WHEN 'SceneIndex' THEN 4 WHEN 'Coins' THEN 300 "
             "WHEN 'MiniLevelNumber' THEN 2 WHEN 'GlobalLevelNumber' THEN " +
                 std::to_string(global) + " END");
        Exec(d.path(), c.sql);
        json expected = {{"GlobalLevelNumber", global}, {"DayNumber", 4}, {"SceneIndex", 4}, {"Coins", 300}, {"MiniLevelNumber", 2}};
        expected.update(c.expected);

        RunResult progress = RunTiffin({"progress", "--data-dir", d.str()});
        EXPECT_EQ(progress.exitCode, 0) << progress.err;
        if (c.progressNamesIt) { EXPECT_NE(progress.err.find(c.mentions), std::string::npos) << progress.err; }

        const RunResult run = RunTiffin({"--headless", "--data-dir", d.str()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE((run.out + run.err).find(c.mentions), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.out.find("moved it to"), std::string::npos) << "the save is mended, not moved aside";

        progress = RunTiffin({"progress", "--data-dir", d.str()});
        ASSERT_EQ(progress.exitCode, 0) << progress.err;
        EXPECT_EQ(progress.err, "") << "nothing left to mend";
        const json now = json::parse(progress.out);
        for (const auto& [key, value] : expected.items()) EXPECT_EQ(now[key], value) << key;
    }
}

}  // namespace
