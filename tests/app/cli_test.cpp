// The tiffin command as a player or a script meets it: exit codes, progress, storage failures,
// asset errors and the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(Cli, HeadlessRunLoadsTheFirstDayAndSaysSo) {
    TempDir d;
    // The temporary directory is newly made and holds no save, which is what the "first run"
    // message below depends on. No --frames is given, so the run has to come to an end by itself.
    const RunResult r = RunTiffin({"--headless", "--data-dir", d.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Day 1 loaded (scene Day01)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("first run"), std::string::npos);
}

// The window's libraries (SDL, GL, sound, X11 and what they bring) come with the window module
// only; the dynamic loader's own report (LD_DEBUG=libs) says what a run loaded.
TEST(Cli, OnlyAWindowLoadsTheWindowsLibraries) {
    TempDir d;
    struct Case {
        std::vector<std::string> args;
        // Whether the run should load the window module and the libraries behind it. The checks
        // compare for equality with this flag, so a missing library fails a window run just as a
        // stray one fails a windowless run.
        bool window;
    };
    const std::vector<Case> cases = {
        {{"--version"}, false},
        {{"--help"}, false},
        {{"--headless", "--frames", "1", "--data-dir", (d.path() / "a").string()}, false},
        {{"--frames", "1", "--mute", "--data-dir", (d.path() / "b").string()}, true},
    };
    // SDL's offscreen driver lets the one window case run on a machine without a display. Both
    // variables are set in the test's own environment for the child processes to inherit.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // With this set, the dynamic loader writes each library it searches for to stderr, so the
    // checks below read r.err and not r.out.
    setenv("LD_DEBUG", "libs", 1);
    for (const Case& c : cases) {
        const RunResult r = RunTiffin(c.args);
        // The loader's report makes stderr very long, so only its last 2000 characters are shown:
        // 5000 characters start at 3000, while 1500 start at 0. The comparison comes first because
        // the sizes are unsigned and 1500 - 2000 would wrap round to a huge offset.
        EXPECT_EQ(r.exitCode, 0) << c.args[0] << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        EXPECT_EQ(r.err.find("tiffin-window.so") != std::string::npos, c.window) << c.args[0];
        for (const char* library : {"libSDL2", "libGLESv2", "libopenal", "libX11"})
            EXPECT_EQ(r.err.find(library) != std::string::npos, c.window) << c.args[0] << " and " << library;
    }
    // The environment outlives this test, so both variables are removed for the tests that follow
    // in the same process. The loop uses EXPECT and not ASSERT, so a failed check still reaches
    // this cleanup.
    unsetenv("LD_DEBUG");
    unsetenv("SDL_VIDEODRIVER");
}

TEST(Cli, TheSameSeedGivesTheSameTraceAndASecondRunWritesNoKeys) {
    TempDir d;
    const std::string t1 = (d.path() / "t1.jsonl").string(), t2 = (d.path() / "t2.jsonl").string();
    // Two separate directories make both runs first runs. With a shared one, the second run would
    // find the progress of the first and its trace would differ for that reason.
    const fs::path dataA = d.path() / "a", dataB = d.path() / "b";
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "120", "--seed", "7", "--data-dir", dataA.string(), "--trace", t1}).exitCode, 0);
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "120", "--seed", "7", "--data-dir", dataB.string(), "--trace", t2}).exitCode, 0);
    const std::string first = ReadFile(t1);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, ReadFile(t2)) << "byte-identical for the same seed, whatever the data directory";
    // A first run must record its stored keys in the trace. Without this check, the absence of
    // such records in the later run would prove nothing.
    EXPECT_NE(first.find(R"("kind":"store","key":"MiniLevelNumber","value":1)"), std::string::npos);

    // dataA already holds a save by now, so this is the second run of the test's name. It writes
    // to t2 again, which still has the store records of the run on dataB, so the next check also
    // needs the old trace to be replaced and not appended to.
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "120", "--seed", "7", "--data-dir", dataA.string(), "--trace", t2}).exitCode, 0);
    EXPECT_EQ(ReadFile(t2).find(R"("kind":"store")"), std::string::npos);
}

TEST(Cli, ProgressPrintsTheKeysAndResetDeletesThem) {
    TempDir d;
    // A short run creates the save that the progress command then reads.
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "30", "--data-dir", d.str()}).exitCode, 0);
    RunResult r = RunTiffin({"progress", "--data-dir", d.str()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both sides are parsed before they are compared, so key order and spacing in the printed text
    // do not matter, but a missing or an extra key does.
    EXPECT_EQ(json::parse(r.out),
              json::parse(R"({"GlobalLevelNumber":1,"DayNumber":1,"SceneIndex":1,"Coins":0,"MiniLevelNumber":1,"Collection":[]})"));

    r = RunTiffin({"progress", "--reset", "--data-dir", d.str()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Deleted Saved Data"), std::string::npos) << r.err;
    r = RunTiffin({"progress", "--data-dir", d.str()});
    // After a reset the command still succeeds in printing valid JSON, an object without keys, the
    // same answer as for a directory that never existed.
    EXPECT_EQ(json::parse(r.out), json::object());
}

TEST(Cli, ReadingProgressNeverWritesAndReadsAReadOnlySave) {
    TempDir d;
    // This path is only named and not created, so that the check below can tell whether reading
    // made it.
    const fs::path missing = d.path() / "missing";
    RunResult r = RunTiffin({"progress", "--data-dir", missing.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), json::object());
    EXPECT_FALSE(fs::exists(missing)) << "no directory and no empty save are made";

    const fs::path save = d.path() / "save";
    ASSERT_EQ(RunTiffin({"--headless", "--frames", "30", "--data-dir", save.string()}).exitCode, 0);
    const std::string bytes = ReadFile((save / "save.sqlite").string());
    // Counts the entries of the save directory; a default-constructed directory_iterator is the
    // end. The count is taken again after the read, so a file left beside the database shows up
    // even if the database itself is unchanged.
    const auto files = [&save] { return std::distance(fs::directory_iterator(save), fs::directory_iterator()); };
    const auto filesBefore = files();
    MakeReadableByAll(d.str());  // whatever the umask made of them; then the save is made read-only
    fs::permissions(save / "save.sqlite", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without write permission on the directory no journal or lock file can be created next to the
    // database. The execute bits stay, because without them the file inside could not be opened at
    // all.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Root is not held back by permission bits, so the read has to come from a process without
    // that privilege for the read-only save to mean anything.
    r = RunTiffinUnprivileged({"progress", "--data-dir", save.string()});
    // Deleting a file needs write permission on its directory, so it is given back before the
    // temporary directory is cleaned up. The add option leaves the other bits as they are.
    fs::permissions(save, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out),
              json::parse(R"({"GlobalLevelNumber":1,"DayNumber":1,"SceneIndex":1,"Coins":0,"MiniLevelNumber":1,"Collection":[]})"));
    EXPECT_EQ(ReadFile((save / "save.sqlite").string()), bytes);
    EXPECT_EQ(files(), filesBefore) << "no journal or lock file is left";
}

TEST(Cli, ACorruptSaveFileIsMovedAsideAndTheGameStartsFresh) {
    TempDir d;
    { std::ofstream(d.path() / "save.sqlite") << "this is not a database, it is a lunch box"; }
    const RunResult r = RunTiffin({"--headless", "--data-dir", d.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("save.sqlite.corrupt-1"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(d.path() / "save.sqlite.corrupt-1"));
    // The damaged file must keep its exact contents under the new name, so nothing the player had
    // is lost when the fresh save takes its place.
    EXPECT_EQ(ReadFile((d.path() / "save.sqlite.corrupt-1").string()), "this is not a database, it is a lunch box");
    EXPECT_NE(r.out.find("first run"), std::string::npos);
}

TEST(Cli, ADataDirectoryThatCannotBeCreatedEndsWithCodeFourNamingIt) {
    TempDir d;
    { std::ofstream(d.path() / "file") << "x"; }
    // The parent of this path is a regular file, so creating the directory fails for every user,
    // root included, which a permission-based setup would not guarantee.
    const std::string bad = (d.path() / "file" / "data").string();
    const RunResult r = RunTiffin({"--headless", "--data-dir", bad});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

TEST(Cli, BadUsageEndsWithCodeTwoNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        // Text the output has to contain: the rejected value for some cases, the option's name for
        // the others.
        std::string mentions;
    };
    // The numeric cases sit at or past the limits: 4294967296 is 2^32, one more than an unsigned
    // 32-bit seed can hold, and 99999999999999999999 does not fit in 64 bits either. "1s" and
    // "1.5" start with a valid number, so a parser that stops at the first odd character would
    // wrongly accept them.
    const Case cases[] = {
        {{"--no-such-option"}, "--no-such-option"},
        {{"--headless", "--ads", "sometimes"}, "sometimes"},
        {{"--headless", "--frames", "many"}, "many"},
        {{"--headless", "--log-level", "loud"}, "loud"},
        {{"--headless", "--frames", "99999999999999999999"}, "--frames"},
        {{"--headless", "--frames", "-1"}, "--frames"},
        {{"--headless", "--autoplay", "--days", "99999999999"}, "--days"},
        {{"--headless", "--screen", "1080x2340"}, "--screen"},
        {{"--headless", "--screen", "0x2340@440"}, "--screen"},
        {{"--headless", "--screen", "1080x2340@5"}, "--screen"},
        // Every option that takes a number refuses what is no number.
        {{"--headless", "--screenshot-every", "nan", "shots"}, "--screenshot-every"},
        {{"--headless", "--screenshot-every", "inf", "shots"}, "--screenshot-every"},
        {{"--headless", "--screenshot-every", "", "shots"}, "--screenshot-every"},
        {{"--headless", "--screenshot-every", "0", "shots"}, "--screenshot-every"},
        {{"--headless", "--screenshot-every", "1s", "shots"}, "--screenshot-every"},
        {{"--headless", "--seed", ""}, "--seed"},
        {{"--headless", "--seed", "-1"}, "--seed"},
        {{"--headless", "--seed", "1.5"}, "--seed"},
        {{"--headless", "--seed", "4294967296"}, "--seed"},
        {{"--headless", "--frames", ""}, "--frames"},
        {{"--headless", "--autoplay", "--days", "nan"}, "--days"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTiffin(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.mentions;
        // The two streams are joined, so the test does not fix which of them carries the message.
        EXPECT_NE((r.out + r.err).find(c.mentions), std::string::npos) << r.out << r.err;
    }
    EXPECT_EQ(RunTiffin({"--help"}).exitCode, 0);
    EXPECT_NE(RunTiffin({"--version"}).out.find("tiffin"), std::string::npos);
}

TEST(Cli, ATraceThatCannotBeWrittenEndsWithCodeOneAndTheReason) {
    TempDir d;
    // On Linux /dev/full opens normally and fails every write with "no space left". The error
    // therefore appears only when data is written out, so a check of the open alone would miss it.
    const RunResult r = RunTiffin({"--headless", "--frames", "120", "--data-dir", d.str(), "--trace", "/dev/full"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot write the trace file /dev/full: No space left on device"), std::string::npos) << r.err;
}

TEST(Cli, BrokenAssetsEndWithCodeThreeNamingTheFile) {
    TempDir d;
    // The faults are planted in a copy, so the source assets stay intact for the plain validate
    // run at the end and for other tests.
    fs::copy(TIFFIN_SOURCE_ASSETS, d.path() / "assets", fs::copy_options::recursive);
    {
        std::ofstream(d.path() / "assets" / "days" / "day_03.json")
            << R"({"name":"Day03","coinsReward":5,"miniLevels":[{"type":"RegularLevel","box":"bento_3x2","sets":[{"food":"Pear","count":2}]}]})";
    }
    {
        // One object carries two faults, an unknown key of its own and an unknown type in its
        // component, so the run must go on checking after the first.
        std::ofstream(d.path() / "assets" / "scenes" / "bootstrap.json")
            << R"({"name":"Bootstrap","objects":[{"name":"X","colour":"red","components":[{"type":"NoSuchThing"}]}]})";
    }
    RunResult r = RunTiffin({"--headless", "--assets", (d.path() / "assets").string(), "--data-dir", (d.path() / "data").string()});
    EXPECT_EQ(r.exitCode, 3);
    // Each problem is given as the file, then the path inside its JSON, then the reason. Here the
    // path leads to the first object, its first component and that component's type.
    EXPECT_NE(r.err.find("scenes/bootstrap.json: /objects/0/components/0/type: unknown component type \"NoSuchThing\""), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("scenes/bootstrap.json: /objects/0/colour: unknown key of an object"), std::string::npos)
        << "an object's own problem does not hide its components' " << r.err;
    EXPECT_NE(r.err.find("days/day_03.json: /miniLevels/0/sets/0/food: unknown food \"Pear\""), std::string::npos) << r.err;

    // A value of the wrong type is an asset error too, not a crash.
    {
        std::ofstream(d.path() / "assets" / "boxes" / "bento_4x3.json")
            << R"({"size":[4,3],"slots":[{"type":"one_one","at":[0,0]}],"perfection":[{"at":["a",0],"size":[1,1]}]})";
    }
    // The earlier faults are still in the copy, so the validator has to report the day file along
    // with the new one in the box file.
    r = RunTiffin({"validate", (d.path() / "assets").string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("days/day_03.json"), std::string::npos);
    EXPECT_NE(r.err.find("boxes/bento_4x3.json: /perfection/0/at/0: must be a number"), std::string::npos) << r.err;
    EXPECT_EQ(RunTiffin({"validate"}).exitCode, 0) << "the game's own assets are valid";
    // An assets folder that does not exist gives the same exit code as a broken one.
    EXPECT_EQ(RunTiffin({"--headless", "--assets", (d.path() / "nowhere").string()}).exitCode, 3);
}

// Hostile asset folders are reported, not crashed on, by the validator and by the game alike.
TEST(Cli, SymlinkLoopsAndDeepNestingAreReportedWithCodeThree) {
    struct Case {
        std::string name;
        // Applied to a fresh copy of the assets before the runs, with the root of that copy as its
        // argument.
        std::function<void(const fs::path&)> damage;
        std::string reported;
    };
    const Case cases[] = {
        {"a symlink loop under controllers/", [](const fs::path& a) { fs::create_symlink("loop.json", a / "controllers" / "loop.json"); },
         "controllers/loop.json: /: cannot read: Too many levels of symbolic links"},
        {"a symlink loop under prefabs/",
         [](const fs::path& a) {
             fs::create_directories(a / "prefabs" / "x");
             // The two links point at each other, so opening either ends in the system's "too many
             // levels" error. Targets are relative to the link's own folder, and a link may be
             // made before its target exists.
             fs::create_symlink("b.json", a / "prefabs" / "x" / "a.json");
             fs::create_symlink("a.json", a / "prefabs" / "x" / "b.json");
         },
         "prefabs/x/a.json: /: cannot read: Too many levels of symbolic links"},
        {"a scene nested 12000 deep",
         [](const fs::path& a) {
             std::string deep;
             // Each pass opens one object and its children array, and the next loop closes them in
             // pairs, so the text is well-formed JSON and only its depth is at fault.
             for (int i = 0; i < 12000; ++i) deep += R"({"name":"N","children":[)";
             for (int i = 0; i < 12000; ++i) deep += "]}";
             std::string boot = ReadFile((a / "scenes" / "bootstrap.json").string());
             // Finds the position just after the opening bracket of the objects array. The nested
             // object goes in there as element 0, followed by a comma, so "[{...}" becomes
             // "[deep,{...}" and the report names /objects/0.
             const size_t at = boot.find('[', boot.find("\"objects\"")) + 1;
             boot.insert(at, deep + ",");
             std::ofstream(a / "scenes" / "bootstrap.json") << boot;
         },
         "scenes/bootstrap.json: /objects/0: objects nest deeper than 48 levels"},
    };
    // Every case gets its own copy, so the damage of one cannot show up in the report of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const fs::path assets = d.path() / "assets";
        fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        c.damage(assets);
        RunResult r = RunTiffin({"validate", assets.string()});
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err;
        // The game must give the same message and code as the validator for the same folder.
        r = RunTiffin({"--headless", "--assets", assets.string(), "--data-dir", (d.path() / "data").string()});
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err;
    }
}

}  // namespace

namespace {

// A picture asked of a run that draws none is bad usage, not a silent success.
TEST(Cli, AHeadlessRunRefusesToPromiseAScreenshot) {
    TempDir d;
    const std::string png = (d.path() / "last.png").string();
    // The second request names a folder that already exists, so a refusal cannot come from a
    // missing target.
    const std::vector<std::vector<std::string>> asks = {
        {"--screenshot", png},
        {"--screenshot-every", "1", d.str()},
    };
    for (const auto& ask : asks) {
        std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", (d.path() / "data").string()};
        args.insert(args.end(), ask.begin(), ask.end());
        const RunResult r = RunTiffin(args);
        EXPECT_EQ(r.exitCode, 2) << ask[0];
        EXPECT_NE(r.err.find("--headless draws no picture"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(png));
        // The data directory is named in the arguments but not created by the test, so its absence
        // shows that the refusal came before any save was made.
        EXPECT_FALSE(fs::exists(d.path() / "data")) << "nothing was played";
    }
}

}  // namespace
