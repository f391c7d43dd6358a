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

// Adds one note into `out` from its start. Decays and glides are exponential, so each is one
// multiplication per sample.
template <Wave W>
void AddNoteOf(const SynthNote& n, int rate, std::vector<double>& out) {
    const size_t start = static_cast<size_t>(std::max(0.0, n.at) * rate);
    const size_t count = AudibleSamples(n, rate);
    if (count == 0) return;
    if (out.size() < start + count) out.resize(start + count, 0.0);
    static const std::vector<std::pair<double, double>> kAlone = {{1.0, 1.0}};
    const auto& partials = n.partials.empty() ? kAlone : n.partials;
    const double dt = 1.0 / rate;
    struct Partial {
        double ratio, gain, cycle, fade, fadeStep;
    };
    std::vector<Partial> ps;
    for (size_t k = 0; k < partials.size(); ++k)
        // Overtones die away faster than the fundamental, as a struck thing's do.
        ps.push_back(
            {partials[k].first * dt, partials[k].second, 0.0, 1.0, k == 0 ? 1.0 : std::exp(-dt * n.decay * 0.5 * static_cast<double>(k))});
    const double decayStep = std::exp(-dt * n.decay);
    const double glideStep = std::exp(-dt * n.glide);
    const size_t attackEnd = static_cast<size_t>(std::max(0.0, n.attack) * rate);
    const size_t releaseFrom = n.length > kRelease ? static_cast<size_t>((n.length - kRelease) * rate) : 0;
    uint32_t noise = 0x9E3779B9u;  // a fixed seed: the same sound every run
    double low = 0.0, decay = 1.0, glide = 1.0, a = 0.0;
    double* dst = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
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
}

void AddNote(const SynthNote& n, int rate, std::vector<double>& out) {
    switch (n.wave) {
        case Wave::Sine: return AddNoteOf<Wave::Sine>(n, rate, out);
        case Wave::Triangle: return AddNoteOf<Wave::Triangle>(n, rate, out);
        case Wave::Square: return AddNoteOf<Wave::Square>(n, rate, out);
        case Wave::Noise: return AddNoteOf<Wave::Noise>(n, rate, out);
    }
}

void Normalize(std::vector<double>& s, double peakTo) {
    double peak = 1e-9;
    for (double v : s) peak = std::max(peak, std::abs(v));
    for (double& v : s) v = v / peak * peakTo;
}

std::vector<float> ToFloat(const std::vector<double>& s) { return {s.begin(), s.end()}; }

// Adds a line of a tune played by `instrument`, looping into `length` samples.
void AddLine(const SynthNote& instrument, const std::vector<std::string>& line, double beat, int rate, std::vector<double>& out) {
    double at = 0.0;
    for (const std::string& token : line) {
        std::string name;
        const double beats = TokenBeats(token, &name).value_or(1.0);
        const double freq = NoteFrequency(name).value_or(0.0);
        if (at * rate >= static_cast<double>(out.size())) break;  // past the loop's end
        if (freq > 0.0) {
            SynthNote n = instrument;
            n.at = at;
            n.freq = freq;
            n.toFreq = 0.0;
            n.length = beats * beat * 0.95;
            AddNote(n, rate, out);
        }
        at += beats * beat;
    }
}

double LineBeats(const std::vector<std::string>& line) {
    double beats = 0.0;
    for (const std::string& token : line) beats += TokenBeats(token).value_or(1.0);
    return beats;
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

std::vector<float> RenderSound(const SynthSound& sound, int sampleRate) {
    std::vector<double> s;
    const auto cap = static_cast<size_t>(kMaxSoundSeconds * sampleRate);
    for (const SynthNote& n : sound.notes)
        if (n.at < kMaxSoundSeconds) AddNote(n, sampleRate, s);
    if (s.size() > cap) s.resize(cap);
    Normalize(s, std::clamp(sound.volume, 0.0, 1.0));
    return ToFloat(s);
}

std::vector<float> RenderTune(const SynthTune& tune, int sampleRate) {
    const double beat = 60.0 / std::clamp(tune.tempo, 20.0, 300.0);
    const double beats = std::max(LineBeats(tune.melody), LineBeats(tune.bass));
    const size_t length = static_cast<size_t>(std::min(beats * beat, kMaxTuneSeconds) * sampleRate);
    std::vector<double> s(length, 0.0);
    AddLine(tune.melodyInstrument, tune.melody, beat, sampleRate, s);
    std::vector<double> bass(length, 0.0);
    AddLine(tune.bassInstrument, tune.bass, beat, sampleRate, bass);
    for (size_t i = 0; i < length && i < bass.size(); ++i) s[i] += 0.6 * bass[i];
    s.resize(length);  // a last note's tail stops at the loop point
    Normalize(s, std::clamp(tune.volume, 0.0, 1.0));
    return ToFloat(s);
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

RenderedBank RenderBank(const SoundBank& bank, int sampleRate) {
    RenderedBank out;
    out.sampleRate = sampleRate;
    for (const auto& [name, sound] : bank.sounds) out.sounds.emplace(name, ToPcm16(RenderSound(sound, sampleRate)));
    for (const auto& [kind, tune] : bank.tunes) out.tunes.emplace(kind, ToPcm16(RenderTune(tune, sampleRate)));
    return out;
}
