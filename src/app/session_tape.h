#pragma once
// A session on tape: `--record FILE` writes every input the game received, frame by frame with the
// frame's time, and `--replay FILE` plays it back, headless or in a window, to the same trace line
// for line and the same save at the end.
//
// The file is JSON lines. The first holds what the run started from:
//   {"tiffinRecording":1,"build":"…","assets":"…","seed":7,"screen":[1080,2340,440],"ads":"simulated",
//    "devKeys":false,"save":{"Coins":12,…}}
// then one line per frame, in order, with what differed from "nothing happened":
//   {"f":61,"dt":0.016712,"p":[540.5,1020],"d":1}    pointer moved and went down
//   {"f":62,"dt":0.016650,"u":1,"k":["m"]}           pointer up, the M key pressed
//   {"f":90,"dt":0.016,"app":[["focus",false],["pause",true]],"screen":[1600,2560,320]}
// ("app": the front end's notifications raised before the frame; "screen": the screen changed
// before it), and a last line {"end":N,"quit":true} (the run ended after frame N, telling the game
// it was quitting).
//
// A recording is only ever replayed by the build that made it, on the assets it was made with: a
// replay refuses anything else (exit 2) rather than play another game with the same fingers.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "platform/event.h"
#include "platform/input.h"

// This build of the game: the linker's build id where there is one, otherwise the version and
// the moment this file was compiled.
std::string BuildIdentity();
// The assets' contents: every file's path and bytes under `assetsDir`, so that a copy of the same
// files anywhere has the same digest and any edit changes it.
std::string AssetsDigest(const std::string& assetsDir);

struct TapeHeader {
    std::string build;
    std::string assets;
    uint32_t seed = 1;
    ScreenSpec screen;
    AdsMode ads = AdsMode::Instant;
    bool devKeys = false;
    std::vector<std::pair<std::string, int>> save;  // the save the run started from
};

// What the front end did between two frames that the game heard of.
struct TapeNotice {
    std::string what;  // "focus", "pause", "lowMemory"
    bool value = false;
};

struct TapeFrame {
    int64_t frame = 0;
    double dt = 0.0;
    // What the input source made of the frame, as far as it differs from no input at all.
    std::optional<glm::vec2> position;
    std::optional<bool> held;
    bool down = false;
    bool up = false;
    std::vector<std::string> keys;
    std::vector<TapeNotice> notices;  // raised before the frame, in order
    std::optional<ScreenSpec> screen;  // the screen became this before the frame
};

// Records a run. It is the game's input source, wrapping the real one: every frame's input passes
// through it on its way to the game and is written with the frame's time.
class TapeRecorder final : public InputSource {
public:
    // Throws std::runtime_error when the file cannot be written.
    TapeRecorder(const std::string& path, const TapeHeader& header, std::shared_ptr<InputSource> inner);
    ~TapeRecorder() override;

    void SetInner(std::shared_ptr<InputSource> inner) { m_inner = std::move(inner); }
    void Poll(int64_t frame, const InputState& previous, InputState& next) override;
    // Writes the last line: the run ended after `frames` frames, `quit` if the game was told.
    void Finish(int64_t frames, bool quit);
    // Writes to `path` the recording of the run so far, whole: every frame recorded until now and
    // an end line after the last of them, as if the run had stopped there (the page's download of
    // the session in play). The recording itself goes on. False when `path` cannot be written.
    bool WriteCopy(const std::string& path);
    int64_t framesRecorded() const { return m_frames; }

private:
    static void OnFocus(void* self, bool focus);
    static void OnPause(void* self, bool paused);
    static void OnLowMemory(void* self);

    std::string m_path;
    std::ofstream m_out;
    std::shared_ptr<InputSource> m_inner;
    int64_t m_frames = 0;  // frame lines written
    std::vector<TapeNotice> m_notices;
    ScreenSpec m_screen;
    bool m_finished = false;
    std::vector<Subscription> m_listening;  // the application's notices, until the recorder goes
};

// A recording read back whole, checked against this build and these assets.
struct Tape {
    TapeHeader header;
    std::vector<TapeFrame> frames;
    bool quit = false;
};
// Reads and checks `path`. On a file that is no recording, or one made by another build or with
// other assets, returns nothing and says why in `why`.
std::optional<Tape> LoadTape(const std::string& path, const std::string& assetsDir, std::string& why);

// Plays a tape's input back to the game, frame by frame.
class TapePlayer final : public InputSource {
public:
    explicit TapePlayer(std::shared_ptr<const Tape> tape) : m_tape(std::move(tape)) {}
    // The frame the engine is about to run, or null once the tape is over. Its notices and screen
    // are for the caller to apply before running it with its dt.
    const TapeFrame* Next() const { return m_next < m_tape->frames.size() ? &m_tape->frames[m_next] : nullptr; }
    void Poll(int64_t frame, const InputState& previous, InputState& next) override;
    bool over() const { return m_next >= m_tape->frames.size(); }
    const Tape& tape() const { return *m_tape; }

private:
    std::shared_ptr<const Tape> m_tape;
    size_t m_next = 0;
};

// Raises a frame's notices and sets its screen, as the front end did when it was recorded.
void ApplyTapeFrame(const TapeFrame& frame);

// The header of a run about to start with `options` on `save`.
TapeHeader MakeTapeHeader(const RunOptions& options, std::vector<std::pair<std::string, int>> save);
// The options a replay of `tape` runs with: those of the recorded run, over the replay's own
// (paths, trace, log level).
RunOptions ReplayOptions(const RunOptions& options, const Tape& tape);
