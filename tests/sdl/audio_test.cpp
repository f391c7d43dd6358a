// The synthesised sounds and the silent fallback without a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/audio.h"

namespace {

// Audio is given a device name that does not exist. Play then returns false and leaves playedCount
// at 0, and stopping, pausing and muting must still be harmless calls.
TEST(Audio, WithoutADeviceTheGameIsSilentAndNothingFails) {
    Audio audio(false, "no such sound device");
    EXPECT_FALSE(audio.available());
    EXPECT_FALSE(audio.Play(SoundClip::Pop, 1.0f, 1.3f, "Placer/Spawn"));
    audio.StopOwner("Placer/Spawn");
    audio.SetPaused(true);
    audio.SetMuted(true);
    EXPECT_EQ(audio.playedCount(), 0);
}

TEST(Audio, EveryClipIsAudibleAndFadesOutWithoutAClick) {
    constexpr int kRate = 44100;
    for (int c = 0; c < kSoundClipCount; ++c) {
        const auto clip = static_cast<SoundClip>(c);
        const std::vector<int16_t> pcm = SynthesizeClip(clip, kRate);
        // At least a fiftieth of a second, 882 samples. It must be an ASSERT: the tail loop
        // subtracts 220 from the unsigned size, which would wrap round on a clip shorter than
        // that.
        ASSERT_GT(pcm.size(), kRate / 50u) << ToString(clip);
        EXPECT_LT(pcm.size(), static_cast<size_t>(kRate * 1.5)) << ToString(clip);
        int peak = 0;
        for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 20000) << ToString(clip);
        int tail = 0;
        // The last 220 samples, about 5 ms, must stay under a twentieth of the clip's own peak:
        // for a peak of 24000, under 1200.
        for (size_t i = pcm.size() - kRate / 200; i < pcm.size(); ++i) tail = std::max(tail, std::abs(static_cast<int>(pcm[i])));
        EXPECT_LT(tail, peak / 20) << ToString(clip) << " ends abruptly";
    }
}

TEST(Audio, ClipNamesPickTheSound) {
    const std::pair<const char*, SoundClip> cases[] = {
        {"FoodPop", SoundClip::Pop},    {"spawn", SoundClip::Pop},       {"PraiseChime", SoundClip::Chime},
        {"Perfect", SoundClip::Chime},  {"LidClose", SoundClip::Whoosh}, {"whoosh", SoundClip::Whoosh},
        {"DayCoins", SoundClip::Coins}, {"button", SoundClip::Click},    {"", SoundClip::Click},
    };
    for (const auto& [name, clip] : cases) EXPECT_EQ(ClipForName(name), clip) << name;
}

}  // namespace
