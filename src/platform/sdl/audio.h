#pragma once
#include "platform/sdl/sdl_only.h"
// The game's sounds on OpenAL Soft. Every clip is synthesised at start, so no sound file ships:
// a pop for food landing in the box, a chime for praise, a whoosh for the lid, coins for the
// day's end, and a soft click for anything else. Feedback players name their clips freely; the
// name picks the sound by what it contains (see ClipForName).
//
// Without a sound device (a server, a test machine) the game is silent: nothing fails.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class SoundClip : int32_t { Pop = 0, Chime, Whoosh, Coins, Click };
inline constexpr int kSoundClipCount = 5;
const char* ToString(SoundClip clip);

// "FoodPop", "spawn", "place", "drop" -> Pop; "praise", "chime", "perfect", "star", "win" -> Chime;
// "lid", "whoosh", "swoosh", "open", "close" -> Whoosh; "coin", "cash", "reward" -> Coins;
// anything else -> Click. Case is ignored.
SoundClip ClipForName(std::string_view name);

// Mono 16-bit samples of a clip at `sampleRate`.
std::vector<int16_t> SynthesizeClip(SoundClip clip, int sampleRate);

class Audio {
public:
    // Opens the named device (nullptr: the system's default). No device is silence, not an error.
    explicit Audio(bool muted = false, const char* deviceName = nullptr);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool available() const { return m_device != nullptr; }
    bool muted() const { return m_muted; }
    void SetMuted(bool muted);
    // Focus lost or minimised: sounds hold where they are and carry on when the game resumes.
    void SetPaused(bool paused);

    // Plays `clip` at `volume` (0..1) and `pitch` (1 = as synthesised); `owner` names who played
    // it, so that StopOwner can end its sounds. Returns whether a sound started.
    bool Play(SoundClip clip, float volume, float pitch, std::string owner = {});
    void StopOwner(const std::string& owner);
    void StopAll();
    // Sounds started since the window opened (for the frame loop's checks and for tests).
    int64_t playedCount() const { return m_played; }

private:
    struct Voice {
        unsigned source = 0;
        std::string owner;
    };
    Voice* FreeVoice();

    void* m_device = nullptr;  // ALCdevice
    void* m_context = nullptr;  // ALCcontext
    unsigned m_buffers[kSoundClipCount] = {};
    std::vector<Voice> m_voices;
    bool m_muted = false;
    bool m_paused = false;
    int64_t m_played = 0;
};
