#pragma once
#include "platform/sdl/sdl_only.h"
// The game's sounds on OpenAL Soft. Every sound and tune is synthesised from the sound bank
// (assets/sounds.json), so no sound file ships. Effects are named by the feedback data; the music
// is one looping tune per scene kind, crossfaded between kinds, ducked under effects and paused
// with the game.
//
// Without a sound device (a server, a test machine) the game is silent: nothing fails.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/synth.h"

class Audio {
public:
    static constexpr int kSampleRate = 44100;

    // Opens the named device (nullptr: the system's default). No device is silence, not an error.
    explicit Audio(bool muted = false, const char* deviceName = nullptr);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Hands the rendered sounds and tunes to the device, in place of any it held; a name played
    // before is silent.
    void Load(const RenderedBank& bank);
    // Adds sounds and tunes as they are rendered (names the device holds keep their sound); the
    // scene's tune starts once it arrives.
    void Add(const RenderedBank& bank);

    bool available() const { return m_device != nullptr; }
    // Everything off at once (--mute, the M key), whatever the switches below say.
    bool muted() const { return m_muted; }
    void SetMuted(bool muted);
    // The player's two switches: sound effects, and music.
    void SetEffectsOn(bool on);
    void SetMusicOn(bool on);
    bool effectsOn() const { return m_effectsOn; }
    bool musicOn() const { return m_musicOn; }
    // Focus lost or minimised: sounds and music hold where they are and carry on when the game
    // resumes.
    void SetPaused(bool paused);
    bool paused() const { return m_paused; }

    // Plays the sound named `name` at `volume` (0..1) and `pitch` (1 = as synthesised); `owner`
    // names who played it, so that StopOwner can end its sounds. Returns whether a sound started;
    // a name the bank lacks plays nothing (tiffin validate makes sure no data asks for one).
    bool Play(std::string_view name, float volume, float pitch, std::string owner = {});
    void StopOwner(const std::string& owner);
    void StopAll();
    bool HasSound(std::string_view name) const { return m_buffers.find(name) != m_buffers.end(); }
    // What the device holds: the effects and the tunes handed over by Load.
    size_t soundCount() const { return m_buffers.size(); }
    size_t tuneCount() const { return m_tunes.size(); }

    // The tune of a scene kind ("day", "showcase"); a kind the bank has no tune for fades the
    // music out. A change crossfades.
    void SetMusic(const std::string& kind);
    const std::string& music() const { return m_music; }
    // Moves fades and ducking on by `dt` seconds.
    void Update(double dt);
    // The music's level now (0..1): its fade, the duck under effects and the switch.
    float musicGain() const;

    // Sounds started since the window opened (for the frame loop's checks and for tests).
    int64_t playedCount() const { return m_played; }

private:
    struct Voice {
        unsigned source = 0;
        std::string owner;
    };
    struct Track {
        unsigned source = 0;
        std::string kind;
        float fade = 0.0f;
        float target = 0.0f;
    };
    Voice* FreeVoice();
    void ApplyMusicGain();
    void ClearBuffers();

    void* m_device = nullptr;  // ALCdevice
    void* m_context = nullptr;  // ALCcontext
    std::map<std::string, unsigned, std::less<>> m_buffers;
    std::map<std::string, unsigned, std::less<>> m_tunes;
    std::vector<Voice> m_voices;
    Track m_tracks[2];  // the tune playing and the one fading out
    std::string m_music;
    float m_duck = 1.0f;
    bool m_muted = false;
    bool m_paused = false;
    bool m_effectsOn = true;
    bool m_musicOn = true;
    int64_t m_played = 0;
};
