// A copy of the session in play (the page's "Download this session"): a whole recording of the
// frames so far that a replay accepts, while the recording itself goes on to its own end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/session_tape.h"
#include "platform/application.h"
#include "support/temp_dir.h"

namespace {

// Drives a TapeRecorder by hand, frame by frame, without starting the game, then reads its files
// back through LoadTape and compares them with what was fed in. The first test splits one
// recording into a copy taken halfway and the finished file; the second raises the static
// Application events between polls and looks for them on the tape. In both, Poll must run once per
// frame in rising order and Finish comes before the recorder's own file is loaded.
TEST(SessionCopy, ACopyMidRunIsAWholeRecordingOfTheFramesSoFarAndTheRecordingGoesOn) {
    TempDir d;
    RunOptions options;
    options.assetsDir = TIFFIN_SOURCE_ASSETS;
    const std::string path = (d.path() / "run.rec").string(), copy = (d.path() / "copy.rec").string();
    auto script = std::make_shared<ScriptedInput>();
    script->Tap(2, {100.0f, 200.0f}, 2);
    // Script frames count from 1 and the tape's frames from index 0, so this key on frame 3 is
    // read back below as frames[2], and the tap on frame 2 as frames[1].
    script->Key(3, "m");
    TapeRecorder recorder(path, MakeTapeHeader(options, {{"DayNumber", 3}}), script);
    // The two states are thrown away: only what the recorder keeps while polling matters here.
    const auto poll = [&recorder](int64_t frame) {
        InputState previous, next;
        recorder.Poll(frame, previous, next);
    };
    for (int64_t f = 1; f <= 5; ++f) poll(f);
    ASSERT_TRUE(recorder.WriteCopy(copy));
    for (int64_t f = 6; f <= 8; ++f) poll(f);
    recorder.Finish(8, true);

    std::string why;
    const auto early = LoadTape(copy, TIFFIN_SOURCE_ASSETS, why);
    ASSERT_TRUE(early) << why;
    EXPECT_EQ(early->frames.size(), 5u);
    EXPECT_FALSE(early->quit) << "the copied run had not ended";
    EXPECT_TRUE(early->frames[1].down);
    EXPECT_EQ(early->frames[2].keys, std::vector<std::string>{"m"});
    EXPECT_EQ(early->header.save, (std::vector<std::pair<std::string, int>>{{"DayNumber", 3}}));

    const auto whole = LoadTape(path, TIFFIN_SOURCE_ASSETS, why);
    ASSERT_TRUE(whole) << why;
    EXPECT_EQ(whole->frames.size(), 8u);
    EXPECT_TRUE(whole->quit);

    // A copy into a folder that does not exist is reported by the return value.
    EXPECT_FALSE(recorder.WriteCopy((d.path() / "no such folder" / "copy.rec").string()));
}

TEST(SessionCopy, TheRecordingKeepsTheApplicationsNoticesWithTheirFrameAndHearsNoneOnceItIsGone) {
    TempDir d;
    RunOptions options;
    options.assetsDir = TIFFIN_SOURCE_ASSETS;
    const std::string path = (d.path() / "run.rec").string();
    // The events are static and shared by the whole process, so the check compares with this
    // starting count and does not assume zero.
    const size_t listenersBefore =
        Application::focusChanged.ListenerCount() + Application::pauseChanged.ListenerCount() + Application::lowMemory.ListenerCount();
    {
        TapeRecorder recorder(path, MakeTapeHeader(options, {}), nullptr);
        InputState previous, next;
        recorder.Poll(1, previous, next);
        // Raised after frame 1 was polled and before frame 2, these three belong to frame 2, which
        // is index 1 on the tape.
        Application::NotifyFocus(false);
        Application::NotifyPause(true);
        Application::NotifyLowMemory();
        recorder.Poll(2, previous, next);
        recorder.Poll(3, previous, next);
        recorder.Finish(3, false);
    }
    EXPECT_EQ(
        Application::focusChanged.ListenerCount() + Application::pauseChanged.ListenerCount() + Application::lowMemory.ListenerCount(),
        listenersBefore);

    std::string why;
    const auto tape = LoadTape(path, TIFFIN_SOURCE_ASSETS, why);
    ASSERT_TRUE(tape) << why;
    ASSERT_EQ(tape->frames.size(), 3u);
    const auto notices = [&tape](size_t i) {
        std::vector<std::pair<std::string, bool>> out;
        for (const TapeNotice& n : tape->frames[i].notices) out.emplace_back(n.what, n.value);
        return out;
    };
    EXPECT_TRUE(notices(0).empty());
    // Order of raising is kept. NotifyLowMemory takes no value, and the tape gives its notice
    // true.
    EXPECT_EQ(notices(1), (std::vector<std::pair<std::string, bool>>{{"focus", false}, {"pause", true}, {"lowMemory", true}}));
    EXPECT_TRUE(notices(2).empty());
}

}  // namespace
