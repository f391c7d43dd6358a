/*
 * Turns the sounds file into a SoundBank and checks the sound names that other documents use
 * against it. LoadSoundBank reads the sounds first, then the music, then the cues, because each
 * cue is looked up among the sounds already stored. ReadNote serves both single notes and the
 * instruments of a tune, and ReadLine builds a melody or bass from note tokens. Problems go to the
 * shared AssetErrors while reading goes on, with fallback values standing in for fields that gave
 * none. CheckSoundReferences runs on a filled bank and walks a whole scene or prefab tree.
 */
#include "content/sound_library.h"

#include <algorithm>
#include <functional>

#include "content/json_file.h"
#include "content/json_reader.h"

using nlohmann::json;

namespace {

constexpr Range kNoteSeconds{0.0, 30.0};
// Zero lies inside this range because "to", "cutoff" and "cutoffSwell" default to it. "freq" has a
// range of its own.
constexpr Range kHertz{0.0, 20000.0};
constexpr Range kPerSecond{0.0, 1000.0};
constexpr Range kGain{0.0, 4.0};

// A note, or an instrument (a note without pitch or timing) when `instrument`.
SynthNote ReadNote(JsonReader& in, const json& j, const std::string& ptr, bool instrument) {
    SynthNote n;
    if (!j.is_object()) {
        in.Error(ptr, instrument ? "must be an instrument (an object)" : "must be a note (an object)");
        return n;
    }
    ObjectReader r(in, j, ptr);
    // The two key lists differ by "at", "length", "freq", "note", "to" and "glide", so an
    // instrument that carries one of these is reported, not silently ignored.
    if (instrument)
        r.ReportUnknownKeys({"wave", "attack", "decay", "swell", "gain", "partials", "cutoff", "cutoffSwell"},
                            "unknown key of an instrument");
    else
        r.ReportUnknownKeys({"wave", "at", "length", "freq", "note", "to", "glide", "attack", "decay", "swell", "gain", "partials",
                             "cutoff", "cutoffSwell"},
                            "unknown key of a note");
    n.wave = r.Name<Wave>("wave", &FromString<Wave>, "wave (sine, triangle, square, noise)", Wave::Sine).value_or(Wave::Sine);
    if (!instrument) {
        n.at = r.Number("at", kNoteSeconds, 0.0).value_or(0.0);
        n.length = r.Number("length", Range{0.0, 30.0, true}).value_or(0.2);
        // "note" takes precedence: when it is present, "freq" is not read at all, even if the name
        // turns out to be bad. Noise without a "note" keeps the default frequency of SynthNote.
        if (const json* name = r.Optional("note")) {
            // A value that is not a string becomes nullopt here, so wrong types and unknown names
            // share one error. Frequencies of zero or less are refused as well, a bound ReadLine
            // does not set for its tokens.
            const auto f = name->is_string() ? NoteFrequency(name->get<std::string>()) : std::nullopt;
            if (!f || *f <= 0.0) r.Bad("note", "must be a note name such as \"C5\" or \"F#4\"");
            else n.freq = *f;
        } else if (n.wave != Wave::Noise) {
            n.freq = r.Number("freq", Range{0.0, 20000.0, true}).value_or(440.0);
        }
        n.toFreq = r.Number("to", kHertz, 0.0).value_or(0.0);
        n.glide = r.Number("glide", kPerSecond, 20.0).value_or(20.0);
    }
    n.attack = r.Number("attack", kNoteSeconds, 0.004).value_or(0.004);
    n.decay = r.Number("decay", kPerSecond, 8.0).value_or(8.0);
    n.swell = r.Bool("swell", false).value_or(false);
    n.gain = r.Number("gain", kGain, 1.0).value_or(1.0);
    n.cutoff = r.Number("cutoff", kHertz, 0.0).value_or(0.0);
    n.cutoffSwell = r.Number("cutoffSwell", kHertz, 0.0).value_or(0.0);
    // A sound may list 1 to 8 partials. The range 0 to 32 bounds both numbers of a pair, so [2,
    // 0.2] is stored as ratio 2 with gain 0.2.
    r.Each("partials", false, {1, 8}, "partials ([ratio, gain] pairs)", [&](const json& p, const std::string& at) {
        if (const auto v = in.Vector<2>(p, at, Range{0.0, 32.0})) n.partials.emplace_back((*v)[0], (*v)[1]);
    });
    return n;
}

// Returns the line's valid tokens and writes its instrument through the reference. When the key is
// absent the list is empty and `instrument` keeps the value the caller gave it.
std::vector<std::string> ReadLine(JsonReader& in, ObjectReader& tune, const char* key, SynthNote& instrument) {
    std::vector<std::string> notes;
    const json* line = tune.Optional(key);
    if (!line) return notes;
    ObjectReader r(in, *line, tune.At(key));
    r.ReportUnknownKeys({"instrument", "notes"}, "unknown key of a tune's line");
    if (const json* i = r.Required("instrument")) instrument = ReadNote(in, *i, r.At("instrument"), true);
    r.Each("notes", true, {1, 512}, "note names", [&](const json& t, const std::string& at) {
        std::string name;
        // The order matters: TokenBeats fills `name` with the pitch part, which NoteFrequency then
        // tests. A refused token is reported and left out of the list.
        if (!t.is_string() || !TokenBeats(t.get<std::string>(), &name) || !NoteFrequency(name)) {
            in.Error(at, "must be a note name (\"C5\", \"F#4\", \"-\" a rest), optionally with beats (\"E5:2\")");
            return;
        }
        // The whole token is kept, beats included, because LoadSoundBank calls TokenBeats on it
        // again to add up the tune's length.
        notes.push_back(t.get<std::string>());
    });
    return notes;
}

}  // namespace

SoundBank LoadSoundBank(const std::string& assetsDir, AssetErrors& errors) {
    SoundBank bank;
    const auto doc = ReadJsonFile(assetsDir, kSoundsFile, errors);
    // With no document the bank stays empty and none of the checks below run, not even the one for
    // the button sound.
    if (!doc) return bank;
    JsonReader in(kSoundsFile, errors);
    if (!doc->is_object()) {
        in.Error("", "must be an object with \"sounds\", \"music\" and \"cues\"");
        return bank;
    }
    ObjectReader top(in, *doc, "");
    top.ReportUnknownKeys({"sounds", "music", "cues"}, "unknown key of the sounds file");
    if (const json* sounds = top.Required("sounds")) {
        if (!sounds->is_object()) top.Bad("sounds", "must be an object of sounds by name");
        else
            for (const auto& [name, s] : sounds->items()) {
                const std::string ptr = "/sounds/" + name;
                if (!s.is_object()) {
                    in.Error(ptr, "must be a sound (an object with \"notes\")");
                    // A skipped entry never enters the bank, so a cue that names it is reported
                    // too.
                    continue;
                }
                ObjectReader r(in, s, ptr);
                r.ReportUnknownKeys({"notes", "volume"}, "unknown key of a sound");
                SynthSound sound;
                sound.volume = r.Number("volume", kUnit, 0.8).value_or(0.8);
                r.Each("notes", true, {1, 32}, "notes",
                       [&](const json& n, const std::string& at) { sound.notes.push_back(ReadNote(in, n, at, false)); });
                // The sound ends when its last-ending note does, which need not be the last
                // listed: notes of 0.6 s at 0 and 0.3 s at 0.5 give 0.8 s.
                double end = 0.0;
                for (const SynthNote& n : sound.notes) end = std::max(end, n.at + n.length);
                if (end > kMaxSoundSeconds)
                    r.Bad("notes", "last " + FormatNumber(end) + " s; a sound lasts at most " + FormatNumber(kMaxSoundSeconds) + " s");
                // Stored even when too long or partly wrong, so that cues naming it do not raise a
                // second, misleading error.
                bank.sounds[name] = std::move(sound);
            }
    }
    // Every button sounds "button" unless its data names another.
    if (doc->contains("sounds") && (*doc)["sounds"].is_object() && !bank.sounds.contains(kButtonSound))
        in.Error("/sounds", std::string("has no \"") + kButtonSound + "\", the sound of every button");
    if (const json* music = top.Optional("music")) {
        if (!music->is_object()) top.Bad("music", "must be an object of tunes by scene kind");
        else
            for (const auto& [kind, t] : music->items()) {
                const std::string ptr = "/music/" + kind;
                ObjectReader r(in, t, ptr);
                r.ReportUnknownKeys({"tempo", "volume", "melody", "bass"}, "unknown key of a tune");
                SynthTune tune;
                tune.tempo = r.Number("tempo", Range{30.0, 240.0}).value_or(100.0);
                tune.volume = r.Number("volume", kUnit, 0.5).value_or(0.5);
                tune.melody = ReadLine(in, r, "melody", tune.melodyInstrument);
                tune.bass = ReadLine(in, r, "bass", tune.bassInstrument);
                // Has tells a missing melody from one whose tokens were all refused; the latter
                // has had its errors already. The bass may be left out.
                if (tune.melody.empty() && !r.Has("melody")) r.Bad("melody", "missing \"melody\"");
                // Both lines play over the same loop, so the longer one sets its length. Lines of
                // 6 and 8 beats give 8, and at tempo 120 that is 8 * 60 / 120 = 4 s.
                double beats = 0.0;
                for (const auto* line : {&tune.melody, &tune.bass}) {
                    double sum = 0.0;
                    for (const std::string& t : *line) sum += TokenBeats(t).value_or(1.0);
                    beats = std::max(beats, sum);
                }
                if (beats * 60.0 / tune.tempo > kMaxTuneSeconds)
                    r.Bad("melody", "the tune lasts " + FormatNumber(beats * 60.0 / tune.tempo) + " s; a loop lasts at most " +
                                        FormatNumber(kMaxTuneSeconds) + " s");
                bank.tunes[kind] = std::move(tune);
            }
    }
    top.Each("cues", false, {0, 256}, "cues", [&](const json& c, const std::string& ptr) {
        ObjectReader r(in, c, ptr);
        r.ReportUnknownKeys({"event", "args", "sound", "volume", "pitch"}, "unknown key of a cue");
        SoundCue cue;
        cue.event = r.String("event", std::nullopt, true).value_or("");
        cue.sound = r.String("sound", std::nullopt, true).value_or("");
        if (const json* args = r.Optional("args")) {
            // dump() without an indent writes compact JSON, so spacing in the file makes no
            // difference: [ "Great" ] becomes ["Great"].
            if (!args->is_array()) r.Bad("args", "must be the event's arguments as the trace writes them (an array)");
            else cue.args = args->dump();
        }
        cue.volume = static_cast<float>(r.Number("volume", kUnit, 1.0).value_or(1.0));
        cue.pitch = static_cast<float>(r.Number("pitch", Range{0.25, 4.0}, 1.0).value_or(1.0));
        // If the whole "sounds" section is absent, the cues are not checked against it, which
        // avoids one repeated error for each cue.
        if (!cue.sound.empty() && !bank.sounds.contains(cue.sound) && doc->contains("sounds"))
            r.Bad("sound", "names no sound of \"sounds\": \"" + cue.sound + "\"");
        bank.cues.push_back(std::move(cue));
    });
    return bank;
}

void CheckSoundReferences(const json& doc, const std::string& file, const SoundBank& bank, AssetErrors& errors) {
    const auto check = [&](const json& name, const std::string& at) {
        // This test also protects get_ref below, which throws when the value is not a string.
        if (!name.is_string()) return;  // the scene check says what is wrong with it
        const std::string& sound = name.get_ref<const std::string&>();
        // An empty name counts as no sound and is accepted.
        if (!sound.empty() && !bank.sounds.contains(sound))
            errors.Add(file, at, "names no sound of " + std::string(kSoundsFile) + ": \"" + sound + "\"");
    };
    // Feedback players and buttons sit anywhere in a tree: walk it all, keeping the pointer.
    const std::function<void(const json&, const std::string&)> walk = [&](const json& j, const std::string& ptr) {
        if (j.is_object()) {
            const auto type = j.find("type");
            const auto fields = j.find("fields");
            // Only an object with both a string "type" and an object "fields" is treated as a
            // component. Others are still walked below, as components may be nested in them.
            if (type != j.end() && type->is_string() && fields != j.end() && fields->is_object()) {
                if (*type == "FeedbackPlayer") {
                    const auto sounds = fields->find("sounds");
                    if (sounds != fields->end() && sounds->is_array())
                        for (size_t i = 0; i < sounds->size(); ++i)
                            if ((*sounds)[i].is_object() && (*sounds)[i].contains("clip"))
                                check((*sounds)[i]["clip"], ptr + "/fields/sounds/" + std::to_string(i) + "/clip");
                } else if (*type == "Button" && fields->contains("clickSound")) {
                    // Only a written "clickSound" is checked. A button without one uses
                    // kButtonSound, whose presence LoadSoundBank checks.
                    check((*fields)["clickSound"], ptr + "/fields/clickSound");
                }
            }
            // `ptr` grows by one key or index per level, so an error names the exact place, such
            // as /a/0/fields/clickSound.
            for (const auto& [key, value] : j.items()) walk(value, ptr + "/" + key);
        } else if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) walk(j[i], ptr + "/" + std::to_string(i));
        }
    };
    walk(doc, "");
}
