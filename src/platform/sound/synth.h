#pragma once
// The game's own synthesizer. Every sound and tune is data (assets/sounds.json), rendered once at
// start (off the main thread where there is one, else a slice per frame), so no sound file ships
// and every sound can be retuned without a tool.
//
// A sound is a few notes; a note is a wave (sine, triangle, square or noise) at a pitch that may
// glide to another, shaped by an attack and an exponential decay (or a swell over its length),
// with optional partials (a bell's overtones) and a low-pass filter (to colour noise). A tune is a
// melody and a bass line in note names over beats at a tempo, played by one instrument each, and
// loops.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/enum_names.h"

enum class Wave { Sine, Triangle, Square, Noise };
TIFFIN_ENUM_TEXTS(Wave, (Sine, "sine"), (Triangle, "triangle"), (Square, "square"), (Noise, "noise"))

struct SynthNote {
    Wave wave = Wave::Sine;
    double at = 0.0;  // seconds from the sound's start
    double length = 0.2;  // seconds
    double freq = 440.0;  // Hz
    double toFreq = 0.0;  // glides towards this (0: holds freq)
    double glide = 20.0;  // how fast it glides (1/s)
    double attack = 0.004;  // seconds
    double decay = 8.0;  // 1/s; 0 holds the level to the end
    bool swell = false;  // rises and falls over its length instead of decaying
    double gain = 1.0;
    std::vector<std::pair<double, double>> partials;  // (frequency ratio, gain); empty: the fundamental alone
    double cutoff = 0.0;  // low-pass filter (Hz); 0: none
    double cutoffSwell = 0.0;  // added to the cutoff at the middle of the note
};

struct SynthSound {
    std::vector<SynthNote> notes;
    double volume = 0.8;  // peak of the rendered sound (0..1)
};

// A tune: note names ("C5", "F#4", "Bb3", "-" a rest), each lasting one beat or "NAME:BEATS".
struct SynthTune {
    double tempo = 100.0;  // beats per minute
    SynthNote melodyInstrument;  // wave, envelope and partials; pitch and timing come from the notes
    SynthNote bassInstrument;
    std::vector<std::string> melody;
    std::vector<std::string> bass;
    double volume = 0.5;
};

// Frequency of a note name, or nothing for a name that is none ("-" is a rest: 0).
std::optional<double> NoteFrequency(const std::string& name);
// Beats of a tune token ("C5:2" lasts 2); nothing for a malformed one.
std::optional<double> TokenBeats(const std::string& token, std::string* name = nullptr);

// How long a rendered effect and a tune's loop may last: what lies beyond is cut (the sounds
// file's reader reports it), so that no data can make the game render minutes of sound at start.
inline constexpr double kMaxSoundSeconds = 10.0;
inline constexpr double kMaxTuneSeconds = 120.0;

// Mono samples in -1..1.
std::vector<float> RenderSound(const SynthSound& sound, int sampleRate);
// One loop of the tune: its length is the longer line's beats.
std::vector<float> RenderTune(const SynthTune& tune, int sampleRate);
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

// When an event is raised (by its trace name, optionally only with these arguments as the trace
// writes them: ["Great"]), play a sound.
struct SoundCue {
    std::string event;
    std::string args;  // empty: any arguments
    std::string sound;
    float volume = 1.0f;
    float pitch = 1.0f;
};

// Everything the game can play, by name.
struct SoundBank {
    std::map<std::string, SynthSound> sounds;
    std::map<std::string, SynthTune> tunes;  // by scene kind: "day", "showcase"
    std::vector<SoundCue> cues;
};

// A bank rendered to 16-bit mono samples, ready for the sound device.
struct RenderedBank {
    int sampleRate = 0;
    std::map<std::string, std::vector<int16_t>, std::less<>> sounds;
    std::map<std::string, std::vector<int16_t>, std::less<>> tunes;
};
RenderedBank RenderBank(const SoundBank& bank, int sampleRate);

struct SynthPiece;

// Renders a bank a little at a time, for a game that has no second thread to render it on: each
// Step does a bounded amount of work and the finished sounds and tunes can be handed to the
// device as they come. The samples are the same as RenderBank's, however small the steps.
class BankRenderer {
public:
    // `first` names the tunes (by kind) and effects to render before the rest, in that order.
    BankRenderer(const SoundBank& bank, int sampleRate, const std::vector<std::string>& first = {});
    ~BankRenderer();
    BankRenderer(BankRenderer&&) noexcept;
    BankRenderer& operator=(BankRenderer&&) noexcept;

    // Renders about `work` units (one unit: a sample of one partial of one note; mixing and
    // scaling a sample are one each) and returns whether anything is left to render. A step
    // always moves on, however small `work` is.
    bool Step(size_t work);
    bool done() const { return m_next == m_queue.size(); }
    // The sounds and tunes finished since the last call.
    RenderedBank TakeFinished();

private:
    struct Entry {
        std::string name;
        bool tune = false;
        std::shared_ptr<SynthPiece> piece;
    };
    int m_sampleRate = 0;
    std::vector<Entry> m_queue;
    size_t m_next = 0;
    RenderedBank m_finished;
};
