/*
 * Turns clip names and enum values into sounds generated in code and played through OpenAL. The
 * constructor opens a device, synthesises each clip once into its own buffer and makes a fixed
 * pool of sources; Play then borrows an idle source, points it at the clip's buffer and tags it
 * with an owner for StopOwner. m_device is set only when device and context both work, and the
 * rest leans on that: without it Play refuses and the voice list stays empty. Mute is a listener
 * gain, pause a per-source state.
 */
#include "platform/sdl/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/log.h"

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kSampleRate = 44100;
constexpr size_t kVoices = 16;  // a burst of pops must not cut the chime
constexpr double kTau = 2.0 * std::numbers::pi;

// Only the haystack is lowered, so needles must be given in lower case: "Coin" as a needle would
// never match.
bool Contains(std::string_view haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }) != haystack.end();
}

// A struck bell: a few partials, each fading.
double Bell(double t, double f, double decay) {
    // A negative time is a note not struck yet, which lets callers delay a bell by passing t minus
    // its start.
    if (t < 0.0) return 0.0;
    // The 4 ms ramp from zero avoids a click at the start. The upper partial gets the decay twice,
    // so it dies at double rate and the tone mellows as it rings.
    const double attack = std::min(t / 0.004, 1.0);
    return attack * std::exp(-t * decay) * (std::sin(kTau * f * t) + 0.35 * std::sin(kTau * f * 2.76 * t) * std::exp(-t * decay));
}

// Sound libraries print their own complaints when a machine has no sound card; for the game that
// is silence, not an error, so they are hushed while the device opens and our one line says it.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__)
        // Text already buffered must reach the real stderr before the descriptor is swapped. The
        // destructor flushes too, so that what was buffered meanwhile goes to /dev/null.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        // Redirect only when the old descriptor was saved, or there would be no way back.
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__)
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

}  // namespace

const char* ToString(SoundClip clip) {
    switch (clip) {
        case SoundClip::Pop: return "Pop";
        case SoundClip::Chime: return "Chime";
        case SoundClip::Whoosh: return "Whoosh";
        case SoundClip::Coins: return "Coins";
        case SoundClip::Click: return "Click";
    }
    return nullptr;
}

// The order of the lists settles names that match several: "CoinDrop" contains both "coin" and
// "drop" and gives Coins, because that list is tried first. Matching is by substring, so "window"
// counts as "win" and gives Chime.
SoundClip ClipForName(std::string_view name) {
    for (const char* k : {"coin", "cash", "reward"})
        if (Contains(name, k)) return SoundClip::Coins;
    for (const char* k : {"praise", "chime", "perfect", "star", "win"})
        if (Contains(name, k)) return SoundClip::Chime;
    for (const char* k : {"lid", "whoosh", "swoosh", "open", "close"})
        if (Contains(name, k)) return SoundClip::Whoosh;
    for (const char* k : {"pop", "spawn", "place", "drop", "food"})
        if (Contains(name, k)) return SoundClip::Pop;
    return SoundClip::Click;
}

std::vector<int16_t> SynthesizeClip(SoundClip clip, int sampleRate) {
    const double seconds = clip == SoundClip::Pop      ? 0.14
                           : clip == SoundClip::Chime  ? 1.0
                           : clip == SoundClip::Whoosh ? 0.5
                           : clip == SoundClip::Coins  ? 0.9
                                                       : 0.06;
    const size_t n = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> s(n, 0.0);
    uint32_t noise = 0x9E3779B9u;  // a fixed seed: the same sound every run
    double low = 0.0, phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        switch (clip) {
            case SoundClip::Pop: {
                // A rising "bloop": the pitch sweeps up while it fades.
                const double f = 320.0 + 520.0 * (1.0 - std::exp(-t * 28.0));
                // The pitch changes from sample to sample, so the phase is summed step by step;
                // sin(kTau * f * t) with a moving f would bend the sweep away from the intended
                // pitch.
                phase += kTau * f / sampleRate;
                s[i] = std::min(t / 0.003, 1.0) * std::exp(-t * 26.0) * (std::sin(phase) + 0.2 * std::sin(2.0 * phase));
                break;
            }
            case SoundClip::Chime:
                // C, E, G: a bright little arpeggio.
                s[i] = Bell(t, 1046.5, 4.5) + 0.8 * Bell(t - 0.09, 1318.5, 4.5) + 0.7 * Bell(t - 0.18, 1568.0, 4.0);
                break;
            case SoundClip::Whoosh: {
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits of the generator, scaled to -1 up to just below 1.
                const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
                const double u = t / seconds;
                const double cutoff = 300.0 + 2600.0 * std::sin(std::numbers::pi * u);
                // One-pole low-pass whose cutoff climbs from 300 Hz to 2900 Hz at mid-clip and
                // falls back. At 44100 samples per second the middle gives a of about 0.34, so
                // each sample moves low a third of the way to the noise.
                const double a = 1.0 - std::exp(-kTau * cutoff / sampleRate);
                low += a * (white - low);
                // Squared sine: zero at both ends, so the noise starts and stops without a click.
                const double env = std::pow(std::sin(std::numbers::pi * u), 2.0);
                s[i] = env * low;
                break;
            }
            case SoundClip::Coins: {
                constexpr double starts[] = {0.0, 0.09, 0.17, 0.26, 0.38};
                constexpr double freqs[] = {1975.5, 2349.3, 2093.0, 2637.0, 3136.0};
                double v = 0.0;
                for (int k = 0; k < 5; ++k) v += Bell(t - starts[k], freqs[k], 14.0);
                s[i] = v;
                break;
            }
            case SoundClip::Click: s[i] = std::exp(-t * 90.0) * std::sin(kTau * 1250.0 * t); break;
        }
    }
    // The tiny floor keeps the division below defined when there are no samples or all are zero.
    double peak = 1e-9;
    for (double v : s) peak = std::max(peak, std::abs(v));
    std::vector<int16_t> out(n);
    // Each clip is scaled to its own peak, so all are equally loud at their loudest: 0.8 * 32767
    // rounds to 26214, which fits 16 bits with headroom for sounds that overlap.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(s[i] / peak * 0.8 * 32767.0));
    return out;
}

Audio::Audio(bool muted, const char* deviceName) : m_muted(muted) {
    ALCdevice* device = nullptr;
    {
        // Scoped to the open call alone, so stderr is back before anything is logged.
        QuietStderr quiet;
        device = alcOpenDevice(deviceName);
    }
    if (!device) {
        Log::Info("No sound device; the game plays silently");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Info("The sound device cannot be used; the game plays silently");
        return;
    }
    // Stored only now: the early returns above leave m_device null, which marks the object as
    // silent and tells the destructor there is nothing to release.
    m_device = device;
    m_context = context;
    alGenBuffers(kSoundClipCount, m_buffers);
    for (int c = 0; c < kSoundClipCount; ++c) {
        const std::vector<int16_t> pcm = SynthesizeClip(static_cast<SoundClip>(c), kSampleRate);
        // OpenAL copies the samples, so pcm may go at the end of each pass. The buffer index is
        // the clip's enum value, which Play relies on.
        alBufferData(m_buffers[c], AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), kSampleRate);
    }
    m_voices.resize(kVoices);
    for (Voice& v : m_voices) {
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);  // the interface's sounds: no 3D placement
    }
    alListenerf(AL_GAIN, m_muted ? 0.0f : 1.0f);
    // OpenAL keeps the first error until it is read, so one check covers all the calls above. The
    // device stays in use either way.
    if (alGetError() != AL_NO_ERROR) Log::Warning("OpenAL reported an error while preparing the sounds");
}

Audio::~Audio() {
    if (!m_device) return;
    // Sources go before the buffers, since a buffer still attached to a source cannot be deleted;
    // the context must be released before it is destroyed, and the device closes last.
    for (Voice& v : m_voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    alDeleteBuffers(kSoundClipCount, m_buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
}

// Sounds already running go on unheard and become audible again if unmuted in time; Play starts no
// new ones while muted.
void Audio::SetMuted(bool muted) {
    m_muted = muted;
    if (m_device) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void Audio::SetPaused(bool paused) {
    if (!m_device || paused == m_paused) return;
    m_paused = paused;
    for (Voice& v : m_voices) {
        ALint state = 0;
        // Acting on the state keeps finished voices out of it: playing a stopped source would
        // start it from the beginning, while a paused one resumes where it was.
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

Audio::Voice* Audio::FreeVoice() {
    for (Voice& v : m_voices) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A paused voice still counts as busy, or its sound would be lost before the game resumes.
        if (state != AL_PLAYING && state != AL_PAUSED) return &v;
    }
    return nullptr;
}

bool Audio::Play(SoundClip clip, float volume, float pitch, std::string owner) {
    if (!m_device || m_muted || m_paused) return false;
    Voice* v = FreeVoice();
    if (!v) return false;  // sixteen at once already: one more would not be heard
    const int index = std::clamp(static_cast<int>(clip), 0, kSoundClipCount - 1);
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(m_buffers[index]));
    // OpenAL takes pitches in (0, 2]; scene data may ask for anything.
    alSourcef(v->source, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 2.0f) : 1.0f);
    // std::clamp lets NaN through, so a value that is not finite becomes 1, as for the pitch; a
    // volume of 3 is merely cut to 1.
    alSourcef(v->source, AL_GAIN, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f);
    alSourcePlay(v->source);
    v->owner = std::move(owner);
    ++m_played;
    return true;
}

// Voices keep their owner after finishing, and stopping those again does nothing. An empty owner
// matches the sounds played without one.
void Audio::StopOwner(const std::string& owner) {
    for (Voice& v : m_voices)
        if (v.owner == owner) {
            alSourceStop(v.source);
            v.owner.clear();
        }
}

void Audio::StopAll() {
    for (Voice& v : m_voices) alSourceStop(v.source);
}
