// assets/sounds.json read and checked, and every sound a feedback player names checked against it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "content/sound_library.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the loading of sounds.json, the clips a scene names, and the validate command as a whole.
// The first two tests call the loader and the reference check directly on small documents and read
// the AssetErrors they fill. The last copies the source assets to a temporary directory, spoils
// the copy's sounds.json and runs the program on it, so the source assets stay as they are. Errors
// joins the messages one to a line, to be searched or printed on failure.
std::string Errors(const AssetErrors& e) {
    std::string out;
    for (const AssetError& err : e.list()) out += err.ToString() + "\n";
    return out;
}

TEST(SoundLibrary, MistakesAreNamedWithTheirPointer) {
    struct Case {
        const char* file;
        const char* says;
    };
    // The limits are checked on computed times. A note at 8 s with length 4 ends at 12 s, over the
    // 10 s limit. At tempo 30 a beat takes 60 / 30 = 2 s, so two notes of 64 beats last 256 s,
    // over 120.
    const Case cases[] = {
        {R"({"sounds": {"a": {"notes": [{"wave": "saw"}]}}})", "sounds.json: /sounds/a/notes/0/wave: unknown wave"},
        {R"({"sounds": {"a": {"notes": [{"note": "H4"}]}}})", "sounds.json: /sounds/a/notes/0/note: must be a note name"},
        {R"({"sounds": {"a": {"notes": []}}})", "sounds.json: /sounds/a/notes"},
        {R"({"sounds": {}, "cues": [{"event": "X.y", "sound": "missing"}]})", "sounds.json: /cues/0/sound: names no sound"},
        {R"({"sounds": {}, "music": {"day": {"tempo": 100, "melody": {"instrument": {}, "notes": ["C5", "Q2"]}}}})",
         "sounds.json: /music/day/melody/notes/1: must be a note name"},
        {R"({"sounds": {}, "loudness": 3})", "sounds.json: /loudness: unknown key"},
        {R"({"sounds": {"a": {"notes": [{"at": 8, "length": 4}]}}})",
         "sounds.json: /sounds/a/notes: last 12 s; a sound lasts at most 10 s"},
        {R"({"sounds": {}, "music": {"day": {"tempo": 30, "melody": {"instrument": {}, "notes": ["C5:64", "C5:64"]}}}})",
         "sounds.json: /music/day/melody: the tune lasts 256 s; a loop lasts at most 120 s"},
    };
    for (const Case& c : cases) {
        TempDir d;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadSoundBank reads it.
        std::ofstream(d.path() / "sounds.json") << c.file;
        AssetErrors errors;
        LoadSoundBank(d.str(), errors);
        // Searches for the message rather than comparing the whole text, so a case may report
        // other errors beside it.
        EXPECT_NE(Errors(errors).find(c.says), std::string::npos) << c.file << "\n" << Errors(errors);
    }
}

TEST(SoundLibrary, AFeedbackPlayersClipMustNameASound) {
    SoundBank bank;
    // An empty sound is enough here, as the clip is looked up by name.
    bank.sounds["pop"] = {};
    const json doc = json::parse(R"({"objects": [{"name": "A", "components": [{"type": "FeedbackPlayer", "fields":
        {"sounds": [{"clip": "pop"}, {"clip": "whoosh"}]}}]}]})");
    AssetErrors errors;
    CheckSoundReferences(doc, "scenes/x.json", bank, errors);
    // Clip 0 names pop, which the bank has, so the one error must point at index 1.
    ASSERT_EQ(errors.list().size(), 1u) << Errors(errors);
    EXPECT_EQ(errors.list()[0].ToString(),
              "scenes/x.json: /objects/0/components/0/fields/sounds/1/clip: names no sound of sounds.json: \"whoosh\"");
}

TEST(SoundLibrary, ValidateRefusesASoundThatIsNamedButMissingAndACueOnNoEvent) {
    struct Case {
        std::function<void(json&)> edit;
        const char* says;
    };
    const Case cases[] = {
        {[](json& s) { s["sounds"].erase("coins"); }, "scenes/bootstrap.json: "},  // the win screen's coins
        {[](json& s) { s["sounds"].erase("lid_open"); }, "names no sound of sounds.json: \"lid_open\""},  // built for every box
        {[](json& s) { s["sounds"].erase("button"); }, "sounds.json: /sounds: has no \"button\""},
        {[](json& s) { s["cues"][0]["event"] = "Nobody.s_Nothing_event"; }, "sounds.json: /cues/0/event: names no event a cue can follow"},
    };
    for (const Case& c : cases) {
        TempDir d;
        const fs::path assets = d.path() / "assets";
        fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        // The input stream closes with this statement, before the same file is opened for writing
        // below.
        json sounds = json::parse(std::ifstream(assets / "sounds.json"));
        c.edit(sounds);
        std::ofstream(assets / "sounds.json") << sounds.dump();
        const RunResult r = RunTiffin({"validate", assets.string()});
        // The exit code shows that validation refused the assets; the text on the error stream
        // shows that it did so for this case's reason.
        EXPECT_EQ(r.exitCode, 3) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
