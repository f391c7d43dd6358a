#include "platform/sound/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;
constexpr double kRelease = 0.03;  // seconds

// One cycle of a sine, looked up with linear interpolation: rendering the whole bank at start
// must cost a few milliseconds, and std::sin per sample and partial is most of what it would cost.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) m_table[i] = static_cast<float>(std::sin(kTau * i / kSize));
    }
    // `cycle` in [0, 1).
    double operator()(double cycle) const {
        const double x = cycle * kSize;
        const int i = static_cast<int>(x);
        const double f = x - i;
        return m_table[i] + (m_table[i + 1] - m_table[i]) * f;
    }

private:
    float m_table[kSize + 1];
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// One sample of `wave` at `cycle` (0..1).
template <Wave W>
double Oscillator(double cycle, uint32_t& noise) {
    if constexpr (W == Wave::Sine) return Sine()(cycle);
    if constexpr (W == Wave::Triangle) return 4.0 * std::abs(cycle - 0.5) - 1.0;
    if constexpr (W == Wave::Square) return cycle < 0.5 ? 0.6 : -0.6;  // softened: a square is loud
    if constexpr (W == Wave::Noise) {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
    return 0.0;
}

// The samples a note really lasts: a decaying note is cut once it has fallen 60 dB.
size_t AudibleSamples(const SynthNote& n, int rate) {
    double seconds = std::max(0.0, n.length);
    if (!n.swell && n.decay > 0.0) seconds = std::min(seconds, std::max(0.0, n.attack) + 7.0 / n.decay);
    return static_cast<size_t>(seconds * rate);
}

// One note being added into a line, resumable at any sample: a long note is rendered over several
// steps with exactly the samples it would have in one. Decays and glides are exponential, so each
// is one multiplication per sample.
struct NoteRun {
    struct Partial {
        double ratio, gain, cycle, fade, fadeStep;
    };
    NoteRun(const SynthNote& note, int rate, size_t limit) : n(note) {
        start = static_cast<size_t>(std::max(0.0, n.at) * rate);
        count = AudibleSamples(n, rate);
        // What lies past the line's end is cut from it anyway.
        count = start >= limit ? 0 : std::min(count, limit - start);
        static const std::vector<std::pair<double, double>> kAlone = {{1.0, 1.0}};
        const auto& partials = n.partials.empty() ? kAlone : n.partials;
        dt = 1.0 / rate;
        for (size_t k = 0; k < partials.size(); ++k)
            // Overtones die away faster than the fundamental, as a struck thing's do.
            ps.push_back({partials[k].first * dt, partials[k].second, 0.0, 1.0,
                          k == 0 ? 1.0 : std::exp(-dt * n.decay * 0.5 * static_cast<double>(k))});
        decayStep = std::exp(-dt * n.decay);
        glideStep = std::exp(-dt * n.glide);
        attackEnd = static_cast<size_t>(std::max(0.0, n.attack) * rate);
        releaseFrom = n.length > kRelease ? static_cast<size_t>((n.length - kRelease) * rate) : 0;
    }
    bool finished() const { return done >= count; }
    // What a sample of this note costs, roughly, in the units of BankRenderer::Step.
    size_t costPerSample() const { return ps.size() + (n.cutoff > 0.0 ? 1 : 0); }

    template <Wave W>
    void AdvanceOf(double* dst, size_t until) {
        // The running values are held in locals for the loop: the stores into `dst` could
        // otherwise be any of them to the compiler.
        auto [low, decay, glide, a, noise] = held;
        for (size_t i = done; i < until; ++i) {
            const double t = static_cast<double>(i) * dt;
            const double f = n.toFreq > 0.0 ? n.toFreq + (n.freq - n.toFreq) * glide : n.freq;
            glide *= glideStep;
            double v = 0.0;
            for (Partial& p : ps) {
                p.cycle += f * p.ratio;
                if (p.cycle >= 1.0) p.cycle -= std::floor(p.cycle);
                v += p.gain * p.fade * Oscillator<W>(p.cycle, noise);
                p.fade *= p.fadeStep;
            }
            if (n.cutoff > 0.0) {
                // The filter's coefficient follows the cutoff's swell closely enough at 64 samples.
                if (i % 64 == 0) {
                    const double cutoff = n.cutoff + n.cutoffSwell * Sine()(t / n.length * 0.5);
                    a = 1.0 - std::exp(-kTau * cutoff * dt);
                }
                low += a * (v - low);
                v = low;
            }
            double env = decay;
            decay *= decayStep;
            if (n.swell) {
                const double s = Sine()(t / n.length * 0.5);
                env = s * s;
            }
            if (i < attackEnd) env *= t / n.attack;
            // A short, rounded release at the end, so that no note stops with a click.
            if (i >= releaseFrom) {
                const double tail = std::max((n.length - t) / kRelease, 0.0);
                if (tail < 1.0) env *= tail * tail;
            }
            dst[i] += n.gain * env * v;
        }
        held = {low, decay, glide, a, noise};
        done = until;
    }

    // Adds up to `samples` more of the note into `out`, which grows to hold the note.
    void Advance(std::vector<double>& out, size_t samples) {
        if (finished()) return;
        if (out.size() < start + count) out.resize(start + count, 0.0);
        double* dst = out.data() + start;
        const size_t until = std::min(count, done + samples);
        switch (n.wave) {
            case Wave::Sine: return AdvanceOf<Wave::Sine>(dst, until);
            case Wave::Triangle: return AdvanceOf<Wave::Triangle>(dst, until);
            case Wave::Square: return AdvanceOf<Wave::Square>(dst, until);
            case Wave::Noise: return AdvanceOf<Wave::Noise>(dst, until);
        }
    }

    SynthNote n;
    size_t start = 0, count = 0, done = 0;
    std::vector<Partial> ps;
    double dt = 0.0, decayStep = 1.0, glideStep = 1.0;
    size_t attackEnd = 0, releaseFrom = 0;
    // Where the filter, the decay and the glide stand, and the noise's state.
    struct Held {
        double low = 0.0, decay = 1.0, glide = 1.0, a = 0.0;
        uint32_t noise = 0x9E3779B9u;  // a fixed seed: the same sound every run
    } held;
};

double LineBeats(const std::vector<std::string>& line) {
    double beats = 0.0;
    for (const std::string& token : line) beats += TokenBeats(token).value_or(1.0);
    return beats;
}

int16_t Pcm16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

// One sound or tune on its way from notes to samples: its notes are added into their lines, the
// lines mixed (finding the peak), then scaled to the piece's volume. Every stage can stop and go on
// at any sample, so that a renderer with a small budget per frame gives the same samples as one
// that renders the piece at once.
struct SynthPiece {
    enum class Stage { Notes, Mix, Convert, Done };

    // An effect: its notes, on one line, cut at kMaxSoundSeconds.
    SynthPiece(const SynthSound& sound, int sampleRate)
            : rate(sampleRate), limit(static_cast<size_t>(kMaxSoundSeconds * sampleRate)), peakTo(std::clamp(sound.volume, 0.0, 1.0)) {
        for (const SynthNote& n : sound.notes)
            if (n.at < kMaxSoundSeconds) notes.push_back({n, 0});
    }
    // A tune: the melody on one line, the bass on the other, one loop long.
    SynthPiece(const SynthTune& source, int sampleRate) : rate(sampleRate), tune(true), peakTo(std::clamp(source.volume, 0.0, 1.0)) {
        const double beat = 60.0 / std::clamp(source.tempo, 20.0, 300.0);
        const double beats = std::max(LineBeats(source.melody), LineBeats(source.bass));
        limit = static_cast<size_t>(std::min(beats * beat, kMaxTuneSeconds) * rate);
        AddLine(source.melodyInstrument, source.melody, beat, 0);
        AddLine(source.bassInstrument, source.bass, beat, 1);
    }

    // Does about `work` units (a sample of one partial) and returns what it did; 0 once done.
    size_t Step(size_t work, bool toPcm) {
        work = std::max<size_t>(work, 1);
        size_t spent = 0;
        while (spent < work && stage != Stage::Done) {
            if (stage == Stage::Notes) {
                // A tune's lines are set aside whole but filled as its notes come (each note
                // grows its line to its end), so that no one step zeroes seconds of samples.
                if (tune && lines[0].capacity() < limit) lines[0].reserve(limit), lines[1].reserve(limit);
                if (next == notes.size()) {
                    // Mixing: the effect's one line is cut at its limit; the tune's lines have its length.
                    if (!tune && lines[0].size() > limit) lines[0].resize(limit);
                    stage = Stage::Mix;
                    continue;
                }
                if (!run) run.emplace(notes[next].first, rate, limit);
                const size_t cost = std::max<size_t>(run->costPerSample(), 1);
                const size_t samples = std::max<size_t>((work - spent) / cost, 1);
                const size_t before = run->done;
                run->Advance(lines[notes[next].second], samples);
                spent += (run->done - before) * cost + 1;
                if (run->finished()) run.reset(), ++next;
            } else if (stage == Stage::Mix) {
                // A tune's melody line grows to the loop's length here, a slice at a time; past
                // its last note the bass line is silence.
                std::vector<double>& s = lines[0];
                const size_t length = tune ? limit : s.size();
                const size_t from = pos, until = std::min(length, pos + (work - spent));
                if (s.size() < until) s.resize(until, 0.0);
                const std::vector<double>& bass = lines[1];
                for (; pos < until; ++pos) {
                    if (pos < bass.size()) s[pos] += 0.6 * bass[pos];
                    peak = std::max(peak, std::abs(s[pos]));
                }
                spent += until - from + 1;
                if (pos == length) {
                    lines[1] = {};
                    pos = 0;
                    stage = toPcm ? Stage::Convert : Stage::Done;
                    if (toPcm) pcm.resize(s.size());
                }
            } else {
                const std::vector<double>& s = lines[0];
                const size_t from = pos, until = std::min(s.size(), pos + (work - spent));
                for (; pos < until; ++pos) pcm[pos] = Pcm16(Scaled(s[pos]));
                spent += until - from + 1;
                if (pos == s.size()) {
                    lines[0] = {};
                    stage = Stage::Done;
                }
            }
        }
        return spent;
    }
    bool done() const { return stage == Stage::Done; }
    float Scaled(double v) const { return static_cast<float>(v / peak * peakTo); }

    // Adds a line of the tune played by `instrument`; what would start past the loop's end is left out.
    void AddLine(const SynthNote& instrument, const std::vector<std::string>& line, double beat, int into) {
        double at = 0.0;
        for (const std::string& token : line) {
            std::string name;
            const double beats = TokenBeats(token, &name).value_or(1.0);
            const double freq = NoteFrequency(name).value_or(0.0);
            if (at * rate >= static_cast<double>(limit)) break;
            if (freq > 0.0) {
                SynthNote n = instrument;
                n.at = at;
                n.freq = freq;
                n.toFreq = 0.0;
                n.length = beats * beat * 0.95;
                notes.push_back({n, into});
            }
            at += beats * beat;
        }
    }

    int rate;
    bool tune = false;
    size_t limit = 0;  // samples
    double peakTo;
    std::vector<std::pair<SynthNote, int>> notes;  // and the line each goes into
    std::vector<double> lines[2];
    Stage stage = Stage::Notes;
    size_t next = 0;  // the note being added
    std::optional<NoteRun> run;
    size_t pos = 0;  // the sample being mixed or converted
    double peak = 1e-9;
    std::vector<int16_t> pcm;
};

namespace {

template <class Source>
std::vector<float> RenderWhole(const Source& source, int sampleRate) {
    SynthPiece piece(source, sampleRate);
    while (!piece.done()) piece.Step(SIZE_MAX / 2, false);
    std::vector<float> out(piece.lines[0].size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = piece.Scaled(piece.lines[0][i]);
    return out;
}

}  // namespace

std::optional<double> NoteFrequency(const std::string& name) {
    if (name == "-") return 0.0;
    if (name.size() < 2 || name.size() > 4) return {};
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return {};
    int semitone = kSemitones[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    int octave = 0;
    const auto [ptr, ec] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
    if (ec != std::errc() || ptr != name.data() + name.size() || octave < 0 || octave > 8) return {};
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<double> TokenBeats(const std::string& token, std::string* name) {
    const size_t colon = token.find(':');
    if (name) *name = token.substr(0, colon);
    if (colon == std::string::npos) return 1.0;
    // strtod, not from_chars: the browser build's standard library has no from_chars for double.
    // Tokens are split at spaces, so no leading space is left for strtod to skip.
    const std::string text = token.substr(colon + 1);
    char* stop = nullptr;
    const double beats = text.empty() ? 0.0 : std::strtod(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() || !(beats > 0.0 && beats <= 64.0)) return {};
    return beats;
}

std::vector<float> RenderSound(const SynthSound& sound, int sampleRate) { return RenderWhole(sound, sampleRate); }

std::vector<float> RenderTune(const SynthTune& tune, int sampleRate) { return RenderWhole(tune, sampleRate); }

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = Pcm16(samples[i]);
    return out;
}

BankRenderer::BankRenderer(const SoundBank& bank, int sampleRate, const std::vector<std::string>& first) : m_sampleRate(sampleRate) {
    // Named first, in their order (a tune by its kind, an effect by its name); then the effects and
    // the other tunes.
    const auto queued = [this](const std::string& name, bool tune) {
        return std::any_of(m_queue.begin(), m_queue.end(), [&](const Entry& e) { return e.name == name && e.tune == tune; });
    };
    const auto queue = [&](const std::string& name, bool tune) {
        if (!queued(name, tune)) m_queue.push_back({name, tune, nullptr});
    };
    for (const std::string& name : first) {
        if (bank.tunes.contains(name)) queue(name, true);
        else if (bank.sounds.contains(name)) queue(name, false);
    }
    for (const auto& [name, sound] : bank.sounds) queue(name, false);
    for (const auto& [kind, tune] : bank.tunes) queue(kind, true);
    // The notes are read here, so the bank need not outlive the renderer.
    for (Entry& e : m_queue)
        e.piece = e.tune ? std::make_shared<SynthPiece>(bank.tunes.at(e.name), sampleRate)
                         : std::make_shared<SynthPiece>(bank.sounds.at(e.name), sampleRate);
    m_finished.sampleRate = sampleRate;
}

BankRenderer::~BankRenderer() = default;
BankRenderer::BankRenderer(BankRenderer&&) noexcept = default;
BankRenderer& BankRenderer::operator=(BankRenderer&&) noexcept = default;

bool BankRenderer::Step(size_t work) {
    size_t spent = 0;
    while (m_next < m_queue.size() && spent < work) {
        Entry& e = m_queue[m_next];
        spent += e.piece->Step(work - spent, true);
        if (!e.piece->done()) break;
        (e.tune ? m_finished.tunes : m_finished.sounds).emplace(e.name, std::move(e.piece->pcm));
        e.piece.reset();
        ++m_next;
    }
    return !done();
}

RenderedBank BankRenderer::TakeFinished() {
    RenderedBank out = std::move(m_finished);
    m_finished = {};
    m_finished.sampleRate = m_sampleRate;
    return out;
}

RenderedBank RenderBank(const SoundBank& bank, int sampleRate) {
    BankRenderer renderer(bank, sampleRate);
    while (renderer.Step(SIZE_MAX / 2)) {}
    return renderer.TakeFinished();
}
