/*
 * Records a run as lines of JSON and reads it back for playing. A tape is a header line with the
 * build, assets, seed, screen and save, then one line for each poll, then an end line with the
 * frame count. While recording, the recorder stands in front of the real input source and writes
 * down what that source changed. Loading checks the whole tape before a frame is played; playback
 * then splits each frame between ApplyTapeFrame, for the screen and app notices, and the player's
 * Poll, for pointer and keys. The writer and the loader share their JSON keys by spelling alone,
 * so change both together.
 */
#include "app/session_tape.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/engine.h"
#include "platform/screen.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Compared for equality on loading, so raising it turns away the tapes recorded before. Raise it
// when a line changes its meaning.
constexpr int kTapeVersion = 1;

// FNV-1a, 64 bits: enough to tell one build or one set of assets from another, not a seal.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    // The state carries on from call to call: adding "ab" gives the same as adding "a" and then
    // "b". A caller that needs the boundary to count must add something for it.
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            // Xor first and then multiply is what makes this FNV-1a; the other order gives
            // different digests.
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    std::string Hex() const {
        // Sixteen digits and the terminating zero. Leading zeros are kept, so the text has one
        // fixed length.
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        return buf;
    }
};

#if defined(__linux__)
// Callback for dl_iterate_phdr: walks the note segments of one object and appends its GNU build ID
// to the string behind `out`, as lowercase hex. Both exits return 1, because a nonzero answer ends
// the iteration and the libraries listed later must not be looked at. With no ID found the string
// stays empty.
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
    // The first object listed is the program itself.
    auto* id = static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // The header holds an address relative to where the object was loaded; adding dlpi_addr
        // gives the place in memory.
        const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const unsigned char* name = p + sizeof(ElfW(Nhdr));
            // Names and descriptors are padded to 4 bytes: a size of 5 takes (5 + 3) & ~3 = 8, a
            // size of 4 stays 4.
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            // Note types are numbered per vendor, so the name has to match as well. Its 4 bytes
            // are "GNU" and the terminating zero.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::equal(name, name + 4, "GNU")) {
                for (unsigned k = 0; k < note->n_descsz; ++k) {
                    char b[3];
                    std::snprintf(b, sizeof b, "%02x", desc[k]);
                    *id += b;
                }
                return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}
#endif

// The density loses its fraction here: 1080, 2340 and 440.5 give "1080x2340@440". The text only
// feeds the check in ScreenFrom, and the spec read there keeps its fraction.
std::string ScreenText(const ScreenSpec& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "@" + std::to_string(static_cast<int>(s.dpi));
}

ScreenSpec CurrentScreen() { return {Screen::width(), Screen::height(), Screen::dpi()}; }

bool SameScreen(const ScreenSpec& a, const ScreenSpec& b) { return a.width == b.width && a.height == b.height && a.dpi == b.dpi; }

json ScreenJson(const ScreenSpec& s) { return json::array({s.width, s.height, s.dpi}); }

// Reads [width, height, dpi] and gives an empty optional for another shape. The types are tested
// ahead of get, so a wrong one is answered here and not by a json exception.
std::optional<ScreenSpec> ScreenFrom(const json& j) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number_integer() || !j[1].is_number_integer() || !j[2].is_number()) return {};
    ScreenSpec s{j[0].get<int>(), j[1].get<int>(), j[2].get<float>()};
    // The same limits as --screen: a tape is a file from outside.
    if (!ParseScreenSpec(ScreenText(s))) return {};
    return s;
}

}  // namespace

// The version with the program's build ID or, where none is found, with the date and time this
// source file was compiled. LoadTape refuses a tape whose text differs.
std::string BuildIdentity() {
    std::string id;
#if defined(__linux__)
    dl_iterate_phdr(FindBuildId, &id);
#endif
    if (!id.empty()) return std::string(TIFFIN_VERSION) + "+" + id;
    return std::string(TIFFIN_VERSION) + "+" + __DATE__ + " " + __TIME__;
}

// Gives the file count, a colon and a hash over names and contents. Paths are taken relative to
// the folder and with forward slashes, so the same assets in another place give the same digest.
std::string AssetsDigest(const std::string& assetsDir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assetsDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assetsDir, ec).generic_string());
    // Directories are listed in no fixed order, and the hash depends on the order.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    std::vector<char> bytes;
    for (const std::string& rel : files) {
        // The + 1 takes in the string's terminating zero. That and the length added below mark
        // where a name and its contents end; without them, bytes could move from one to the other
        // and leave the digest unchanged.
        fnv.Add(rel.data(), rel.size() + 1);
        std::ifstream in(fs::path(assetsDir) / rel, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const uint64_t n = bytes.size();
        fnv.Add(&n, sizeof n);
        fnv.Add(bytes.data(), bytes.size());
    }
    return std::to_string(files.size()) + ":" + fnv.Hex();
}

// --- recording ------------------------------------------------------------------------------------

TapeHeader MakeTapeHeader(const RunOptions& options, std::vector<std::pair<std::string, int>> save) {
    TapeHeader h;
    h.build = BuildIdentity();
    h.assets = AssetsDigest(options.assetsDir);
    h.seed = options.seed;
    // The screen in force now, since options.screen is empty when none was asked for. It must
    // therefore be set up before the header is made.
    h.screen = CurrentScreen();
    h.ads = options.ads;
    h.devKeys = options.devKeys;
    h.save = std::move(save);
    return h;
}

// Opens the file and writes the header at once; throws if the file cannot be opened. m_screen
// starts as the header's screen, so the first frame mentions a screen only if it has changed
// since.
TapeRecorder::TapeRecorder(const std::string& path, const TapeHeader& header, std::shared_ptr<InputSource> inner)
        : m_path(path), m_out(path, std::ios::binary | std::ios::trunc), m_inner(std::move(inner)), m_screen(header.screen) {
    if (!m_out) throw std::runtime_error("cannot write the recording " + path);
    json save = json::object();
    for (const auto& [key, value] : header.save) save[key] = value;
    const json head = {
        {"tiffinRecording", kTapeVersion},     {"build", header.build},       {"assets", header.assets},   {"seed", header.seed},
        {"screen", ScreenJson(header.screen)}, {"ads", ToString(header.ads)}, {"devKeys", header.devKeys}, {"save", save}};
    m_out << head.dump() << '\n';
    // The handlers get a bare pointer to this recorder and only queue what they hear; Poll writes
    // the queue into the next frame's line.
    m_listening.push_back(Application::focusChanged.Listen<&OnFocus>(this));
    m_listening.push_back(Application::pauseChanged.Listen<&OnPause>(this));
    m_listening.push_back(Application::lowMemory.Listen<&OnLowMemory>(this));
}

TapeRecorder::~TapeRecorder() = default;

void TapeRecorder::OnFocus(void* self, bool focus) { static_cast<TapeRecorder*>(self)->m_notices.push_back({"focus", focus}); }
void TapeRecorder::OnPause(void* self, bool paused) { static_cast<TapeRecorder*>(self)->m_notices.push_back({"pause", paused}); }
// This notice has no value of its own; true fills the place, so that all three kinds share the
// [what, value] pair that LoadTape reads.
void TapeRecorder::OnLowMemory(void* self) { static_cast<TapeRecorder*>(self)->m_notices.push_back({"lowMemory", true}); }

// Lets the inner source act on `next`, then writes one line with what it changed. A press at (120,
// 300) in frame 7 gives f 7, the dt, p with the position, d 1 and h 1. A frame in which nothing
// happens has f and dt alone.
void TapeRecorder::Poll(int64_t frame, const InputState& previous, InputState& next) {
    // What the game would see with no source at all: the diff against it is what was done.
    const InputState idle = next;
    if (m_inner) m_inner->Poll(frame, previous, next);
    const Engine* engine = Engine::TryGet();
    // Playback steps the engine by this dt.
    json line = {{"f", frame}, {"dt", engine ? engine->deltaTime() : 0.0}};
    // Position and held last from frame to frame, so they are written when the source changed
    // them. Down and up belong to one frame and are written when set; the loader reads a missing
    // one as false.
    if (next.pointerPosition != idle.pointerPosition) line["p"] = json::array({next.pointerPosition.x, next.pointerPosition.y});
    if (next.pointerDown) line["d"] = 1;
    if (next.pointerHeld != idle.pointerHeld) line["h"] = next.pointerHeld ? 1 : 0;
    if (next.pointerUp) line["u"] = 1;
    if (!next.keysDown.empty()) line["k"] = next.keysDown;
    if (!m_notices.empty()) {
        json app = json::array();
        for (const TapeNotice& n : m_notices) app.push_back(json::array({n.what, n.value}));
        line["app"] = std::move(app);
        m_notices.clear();
    }
    if (const ScreenSpec now = CurrentScreen(); !SameScreen(now, m_screen)) {
        line["screen"] = ScreenJson(now);
        m_screen = now;
    }
    m_out << line.dump() << '\n';
    ++m_frames;
}

// Later calls return at once, so the file gets a single end line. `frames` must equal the number
// of polls written, or LoadTape refuses the tape as not whole.
void TapeRecorder::Finish(int64_t frames, bool quit) {
    if (m_finished) return;
    m_finished = true;
    m_out << json({{"end", frames}, {"quit", quit}}).dump() << '\n';
    m_out.flush();
}

// Copies the recording, even one still running. The flush comes first because the copy is read
// back from the file. An unfinished tape gets its end line in the copy alone, so the copy can be
// loaded while the recording goes on.
bool TapeRecorder::WriteCopy(const std::string& path) {
    m_out.flush();
    std::ifstream in(m_path, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    // A finished recording already ends with its end line.
    if (!m_finished) out << json({{"end", m_frames}, {"quit", false}}).dump() << '\n';
    // Flushed ahead of the answer, so that a write that fails only now, as on a full disk, still
    // returns false.
    out.flush();
    return static_cast<bool>(out);
}

// --- playing back ---------------------------------------------------------------------------------

std::optional<Tape> LoadTape(const std::string& path, const std::string& assetsDir, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read the recording " + path;
        return {};
    }
    // Fills `why` and returns the empty result, so that each refusal is a single return.
    const auto bad = [&why, &path](size_t lineNo, const std::string& what) -> std::optional<Tape> {
        why = path + ":" + std::to_string(lineNo) + ": " + what;
        return {};
    };
    Tape tape;
    std::string text;
    size_t lineNo = 0;
    bool ended = false;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty()) continue;
        if (ended) return bad(lineNo, "lines after the end of the recording");
        // With exceptions turned off, text that does not parse gives a discarded value, which is
        // no object and so fails the next test.
        const json j = json::parse(text, nullptr, false);
        if (!j.is_object()) return bad(lineNo, "not a JSON object");
        try {
            // Blank lines are skipped but still counted, so the header has to stand on the very
            // first line.
            if (lineNo == 1) {
                if (!j.contains("tiffinRecording")) return bad(lineNo, "not a Tiffin recording");
                if (j.at("tiffinRecording") != kTapeVersion) return bad(lineNo, "a recording of another format");
                TapeHeader& h = tape.header;
                h.build = j.at("build").get<std::string>();
                h.assets = j.at("assets").get<std::string>();
                h.seed = j.at("seed").get<uint32_t>();
                const auto screen = ScreenFrom(j.at("screen"));
                const auto ads = FromString<AdsMode>(j.at("ads").get<std::string>());
                if (!screen || !ads) return bad(lineNo, "a screen or ads mode that no run has");
                h.screen = *screen;
                h.ads = *ads;
                h.devKeys = j.at("devKeys").get<bool>();
                for (const auto& [key, value] : j.at("save").items()) h.save.emplace_back(key, value.get<int>());
                const std::string build = BuildIdentity();
                // The tape holds input and not its results, so it leads to the same run only with
                // the same code and the same assets. Both must match exactly.
                if (h.build != build)
                    return bad(lineNo, "recorded by another build of the game (" + h.build + "; this is " + build +
                                           "): it cannot be replayed faithfully");
                if (h.assets != AssetsDigest(assetsDir))
                    return bad(lineNo, "recorded with other assets than " + assetsDir + ": it cannot be replayed faithfully");
                continue;
            }
            if (j.contains("end")) {
                if (j.at("end").get<int64_t>() != static_cast<int64_t>(tape.frames.size()))
                    return bad(lineNo, "the recording is not whole (frames are missing)");
                tape.quit = j.value("quit", false);
                ended = true;
                continue;
            }
            TapeFrame f;
            f.frame = j.at("f").get<int64_t>();
            // Frames count from 1 without gaps: after 4 frames read, the next must be number 5.
            if (f.frame != static_cast<int64_t>(tape.frames.size()) + 1) return bad(lineNo, "frames out of order");
            f.dt = j.at("dt").get<double>();
            // Zero passes and 10 does not. Negating the range also turns away a NaN, for which
            // both comparisons are false.
            if (!(f.dt >= 0.0 && f.dt < 10.0)) return bad(lineNo, "a frame time no frame has");
            if (j.contains("p")) f.position = glm::vec2(j.at("p").at(0).get<float>(), j.at("p").at(1).get<float>());
            if (j.contains("h")) f.held = j.at("h").get<int>() != 0;
            f.down = j.value("d", 0) != 0;
            f.up = j.value("u", 0) != 0;
            if (j.contains("k")) f.keys = j.at("k").get<std::vector<std::string>>();
            if (j.contains("app"))
                for (const json& n : j.at("app")) f.notices.push_back({n.at(0).get<std::string>(), n.at(1).get<bool>()});
            if (j.contains("screen")) {
                f.screen = ScreenFrom(j.at("screen"));
                if (!f.screen) return bad(lineNo, "a screen that no run has");
            }
            tape.frames.push_back(std::move(f));
        } catch (const json::exception& e) { return bad(lineNo, std::string("malformed: ") + e.what()); }
    }
    if (lineNo == 0) return bad(1, "empty: not a Tiffin recording");
    if (!ended) return bad(lineNo, "the recording is not whole (it has no end line)");
    return tape;
}

// Lays the next tape frame over `next` and moves on by one; past the end it changes nothing. The
// engine's frame number is ignored because the player keeps its own place, so it must be polled
// once for each engine frame.
void TapePlayer::Poll(int64_t frame, const InputState& previous, InputState& next) {
    (void)frame;
    (void)previous;
    if (over()) return;
    const TapeFrame& f = m_tape->frames[m_next++];
    // An empty position or held means that the recorded source left it alone, so the incoming
    // value stands, as it did then.
    if (f.position) next.pointerPosition = *f.position;
    if (f.held) next.pointerHeld = *f.held;
    next.pointerDown = f.down;
    next.pointerUp = f.up;
    next.keysDown = f.keys;
}

// Applies the part of a frame that does not go through the input source, so call it before the
// engine runs that frame. A notice with an unknown name is passed over.
void ApplyTapeFrame(const TapeFrame& frame) {
    if (frame.screen) Screen::Set(frame.screen->width, frame.screen->height, frame.screen->dpi);
    for (const TapeNotice& n : frame.notices) {
        if (n.what == "focus") Application::NotifyFocus(n.value);
        else if (n.what == "pause") Application::NotifyPause(n.value);
        else if (n.what == "lowMemory") Application::NotifyLowMemory();
    }
}

// Copies the caller's options and takes from the tape what shaped the recorded run; the folders
// and the trace path stay the caller's. Frame and day limits are dropped so that the tape's length
// sets the end, and recordPath is cleared so that playing a tape does not record another.
RunOptions ReplayOptions(const RunOptions& options, const Tape& tape) {
    RunOptions o = options;
    o.seed = tape.header.seed;
    o.screen = tape.header.screen;
    o.ads = tape.header.ads;
    o.devKeys = tape.header.devKeys;
    o.autoplay = false;  // the tape plays, not the bot
    o.frames.reset();
    o.days.reset();
    o.startSave = tape.header.save;
    o.recordPath.clear();
    return o;
}
