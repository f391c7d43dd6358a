/*
 * Plays named sounds on a fixed pool of OpenAL sources, and looping music on two further sources
 * that crossfade. Load and Add copy rendered samples into device buffers; Play puts one on a free
 * voice, while SetMusic swaps the roles of the two tracks. The music's level is each track's fade
 * times m_duck: Update moves both on and ApplyMusicGain writes the result, so fades progress only
 * while Update is called. A null m_device means silence: the switches and the wanted tune are
 * still recorded, but no source or buffer is touched.
 */
#include "platform/sdl/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/log.h"

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t kVoices = 16;  // a burst of pops must not cut the chime
constexpr float kDuck = 0.45f;  // the music's level while an effect sounds
constexpr float kDuckRecovery = 1.5f;  // per second, back to full once the effects are over
constexpr float kCrossfade = 1.2f;  // seconds from one scene's tune to the next

// alBufferData copies the samples, so the caller may drop pcm afterwards. Its size is in bytes,
// not samples: 44100 samples make 88200 bytes.
unsigned MakeBuffer(const std::vector<int16_t>& pcm, int rate) {
    unsigned buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
    return buffer;
}

// Sound libraries print their own complaints when a machine has no sound card; for the game that
// is silence, not an error, so they are hushed while the device opens and our one line says it.
class QuietStderr {
public:
    // The redirection works on the file descriptor, so it also catches libraries that bypass our
    // stdio, and it holds for the whole process. Flushing first sends text already buffered to the
    // real stderr.
    QuietStderr() {
#if defined(__unix__)
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    // Flushed while still pointing at /dev/null, so complaints left in the buffer are dropped
    // rather than printed once stderr is restored.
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

Audio::Audio(bool muted, const char* deviceName) : m_muted(muted) {
    ALCdevice* device = nullptr;
    {
        // The inner block ends the hush as soon as the device is open or refused, before anything
        // is logged.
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
    // Set only once the context is current: every later method takes a non-null m_device as proof
    // that OpenAL calls can be made.
    m_device = device;
    m_context = context;
    m_voices.resize(kVoices);
    for (Voice& v : m_voices) {
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);  // the interface's sounds: no 3D placement
    }
    for (Track& t : m_tracks) {
        alGenSources(1, &t.source);
        alSourcei(t.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(t.source, AL_LOOPING, AL_TRUE);
        alSourcef(t.source, AL_GAIN, 0.0f);
    }
    // Muting acts on the listener, not the sources, so the music keeps its place and its own gain
    // while unheard.
    alListenerf(AL_GAIN, m_muted ? 0.0f : 1.0f);
    if (alGetError() != AL_NO_ERROR) Log::Warning("OpenAL reported an error while opening the sound device");
}

Audio::~Audio() {
    if (!m_device) return;
    for (Voice& v : m_voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (Track& t : m_tracks) {
        alSourceStop(t.source);
        alDeleteSources(1, &t.source);
    }
    ClearBuffers();
    // The context is released from being current before it is destroyed, and the device closes
    // last because the context belongs to it.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
}

void Audio::ClearBuffers() {
    // A buffer still attached to a source cannot be deleted.
    for (Voice& v : m_voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }
    for (Track& t : m_tracks) {
        alSourceStop(t.source);
        alSourcei(t.source, AL_BUFFER, 0);
        // m_music is left alone here, so that Add can see which tune is wanted and start it again
        // from the new bank.
        t.kind.clear();
        t.fade = t.target = 0.0f;
    }
    for (auto& [name, buffer] : m_buffers) alDeleteBuffers(1, &buffer);
    for (auto& [name, buffer] : m_tunes) alDeleteBuffers(1, &buffer);
    m_buffers.clear();
    m_tunes.clear();
}

void Audio::Load(const RenderedBank& bank) {
    if (!m_device || bank.sampleRate <= 0) return;
    ClearBuffers();
    Add(bank);
}

void Audio::Add(const RenderedBank& bank) {
    if (!m_device || bank.sampleRate <= 0) return;
    for (const auto& [name, pcm] : bank.sounds)
        if (!pcm.empty() && !m_buffers.contains(name)) m_buffers.emplace(name, MakeBuffer(pcm, bank.sampleRate));
    // Only a tune that was not yet held can set this, so adding a bank again never restarts the
    // music that is playing. The name is then taken out of m_music before SetMusic is called,
    // which would otherwise return early on an unchanged kind.
    bool tuneWaited = false;
    for (const auto& [kind, pcm] : bank.tunes)
        if (!pcm.empty() && !m_tunes.contains(kind)) {
            m_tunes.emplace(kind, MakeBuffer(pcm, bank.sampleRate));
            tuneWaited = tuneWaited || kind == m_music;
        }
    if (alGetError() != AL_NO_ERROR) Log::Warning("OpenAL reported an error while preparing the sounds");
    // A tune asked for before it was ready starts now.
    if (tuneWaited) SetMusic(std::exchange(m_music, {}));
}

void Audio::SetMuted(bool muted) {
    m_muted = muted;
    if (m_device) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void Audio::SetEffectsOn(bool on) {
    if (on == m_effectsOn) return;
    m_effectsOn = on;
    // Switched off, what still rings stops: the player asked for quiet.
    if (!on && m_device)
        for (Voice& v : m_voices) alSourceStop(v.source);
}

void Audio::SetMusicOn(bool on) {
    m_musicOn = on;
    ApplyMusicGain();
}

void Audio::SetPaused(bool paused) {
    if (!m_device || paused == m_paused) return;
    m_paused = paused;
    // Resuming touches only sources in the paused state, so sounds that had finished or were
    // stopped during the pause stay silent.
    const auto hold = [paused](unsigned source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(source);
        if (!paused && state == AL_PAUSED) alSourcePlay(source);
    };
    for (Voice& v : m_voices) hold(v.source);
    for (Track& t : m_tracks) hold(t.source);
}

// A paused voice counts as taken, since its sound is to carry on after the pause.
Audio::Voice* Audio::FreeVoice() {
    for (Voice& v : m_voices) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) return &v;
    }
    return nullptr;
}

bool Audio::Play(std::string_view name, float volume, float pitch, std::string owner) {
    if (!m_device || m_muted || m_paused || !m_effectsOn) return false;
    const auto buffer = m_buffers.find(name);
    if (buffer == m_buffers.end()) return false;
    Voice* v = FreeVoice();
    if (!v) return false;  // sixteen at once already: one more would not be heard
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer->second));
    // OpenAL takes pitches in (0, 2]; scene data may ask for anything.
    alSourcef(v->source, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 2.0f) : 1.0f);
    // A volume that is not finite falls back to full, because clamp would let a NaN through.
    alSourcef(v->source, AL_GAIN, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f);
    alSourcePlay(v->source);
    v->owner = std::move(owner);
    ++m_played;
    m_duck = kDuck;  // the music steps back under the effect
    ApplyMusicGain();
    return true;
}

// An owner's name stays on a voice after its sound ends, until the voice is reused; stopping an
// already silent source does no harm.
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

void Audio::SetMusic(const std::string& kind) {
    if (kind == m_music) return;
    // Recorded even without a device or a matching tune, which is how Add knows later that the
    // tune was waited for.
    m_music = kind;
    if (!m_device) return;
    // The playing track fades out; the other starts the new tune and fades in.
    Track& out = m_tracks[0].target > 0.0f ? m_tracks[0] : m_tracks[1];
    // At most one track has a target above zero. With neither rising, as at the start, the first
    // track takes the new tune. A change in mid-crossfade reuses the track still fading out: going
    // from A to B and quickly to C cuts off the rest of A.
    Track& in = &out == &m_tracks[0] ? m_tracks[1] : m_tracks[0];
    out.target = 0.0f;
    const auto tune = m_tunes.find(kind);
    if (tune == m_tunes.end()) return;
    alSourceStop(in.source);
    alSourcei(in.source, AL_BUFFER, static_cast<ALint>(tune->second));
    in.kind = kind;
    in.fade = 0.0f;
    in.target = 1.0f;
    ApplyMusicGain();
    alSourcePlay(in.source);
    // Played and then paused at once, because SetPaused resumes only sources that are in the
    // paused state.
    if (m_paused) alSourcePause(in.source);
}

void Audio::Update(double dt) {
    if (!m_device || m_paused) return;
    // A long frame counts as at most a quarter of a second, so a stall moves a fade by no more
    // than 0.25 / 1.2, about 0.21, instead of jumping to its end.
    const float step = static_cast<float>(std::clamp(std::isfinite(dt) ? dt : 0.0, 0.0, 0.25));
    for (Track& t : m_tracks) {
        if (t.fade < t.target) t.fade = std::min(t.target, t.fade + step / kCrossfade);
        else if (t.fade > t.target) t.fade = std::max(t.target, t.fade - step / kCrossfade);
        // Fully faded out and not wanted: the looping source would otherwise play on unheard.
        if (t.fade <= 0.0f && t.target <= 0.0f) {
            ALint state = 0;
            alGetSourcei(t.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourceStop(t.source);
        }
    }
    // Held down while any effect still sounds, then back up.
    bool sounding = false;
    for (Voice& v : m_voices) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        sounding = sounding || state == AL_PLAYING;
    }
    // Recovery from 0.45 to 1 takes 0.55 / 1.5, about 0.37 seconds after the last effect ends.
    m_duck = sounding ? kDuck : std::min(1.0f, m_duck + step * kDuckRecovery);
    ApplyMusicGain();
}

float Audio::musicGain() const {
    if (!m_musicOn) return 0.0f;
    float fade = 0.0f;
    for (const Track& t : m_tracks) fade = std::max(fade, t.fade);
    return fade * m_duck;
}

void Audio::ApplyMusicGain() {
    if (!m_device) return;
    // Switching the music off only zeroes the gain; the tune and its fades run on, so switching it
    // on again picks up further along.
    for (Track& t : m_tracks) alSourcef(t.source, AL_GAIN, m_musicOn ? t.fade * m_duck : 0.0f);
}
