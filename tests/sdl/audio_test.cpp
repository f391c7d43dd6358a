// The sound device: named sounds, the player's two switches, the music's crossfade and duck, and
// the silent fallback without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "content/sound_library.h"
#include "platform/sdl/audio.h"
#include "wave_output.h"

namespace {

// Checks what Play() returns and what musicGain() reads while Update() is stepped by hand, first
// without a device and then on one that writes to a wave file. The fixture renders the shipped
// sounds and loads them into a new Audio for each test, keeping the rendered bank so that a test
// can hand it over in parts. Fades follow the time given to Update(), but a playing effect ends in
// the device's own time, so one test really has to sleep.
TEST(Audio, WithoutADeviceTheGameIsSilentAndNothingFails) {
    Audio audio(false, "no such sound device");
    EXPECT_FALSE(audio.available());
    SoundBank bank;
    // The sound exists and has a note, so the refused Play() below comes from the lack of a device
    // and not from an unknown name.
    bank.sounds["drop"].notes.emplace_back();
    audio.Load(RenderBank(bank, Audio::kSampleRate));
    EXPECT_FALSE(audio.Play("drop", 1.0f, 1.3f, "Placer/Spawn"));
    audio.StopOwner("Placer/Spawn");
    audio.SetMusic("day");
    audio.Update(0.5);
    audio.SetPaused(true);
    audio.SetMuted(true);
    audio.SetEffectsOn(false);
    audio.SetMusicOn(false);
    EXPECT_EQ(audio.playedCount(), 0);
}

// A bank of the shipped sounds on the wave writer; skips where OpenAL has no wave backend.
class AudioOnWave : public ::testing::Test {
protected:
    void SetUp() override {
        AssetErrors errors;
        m_bank = RenderBank(LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors), Audio::kSampleRate);
        ASSERT_TRUE(errors.list().empty()) << errors.list().front().ToString();
        m_audio = std::make_unique<Audio>();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
        // use m_audio without a check.
        if (!m_audio->available()) GTEST_SKIP() << "OpenAL cannot open its wave writer here";
        m_audio->Load(m_bank);
    }
    RenderedBank m_bank;
    std::unique_ptr<Audio> m_audio;
};

TEST_F(AudioOnWave, NamedSoundsPlayAndTheEffectsSwitchSilencesThem) {
    Audio& audio = *m_audio;
    EXPECT_TRUE(audio.Play("drop", 1.0f, 1.0f));
    EXPECT_FALSE(audio.Play("no such sound", 1.0f, 1.0f)) << "a name the bank lacks plays nothing";
    audio.SetEffectsOn(false);
    EXPECT_FALSE(audio.Play("drop", 1.0f, 1.0f));
    audio.SetEffectsOn(true);
    // Each switch is put back before the next is tried, so every refusal has a single cause.
    audio.SetMuted(true);
    EXPECT_FALSE(audio.Play("drop", 1.0f, 1.0f)) << "muted is everything off";
    audio.SetMuted(false);
    audio.SetPaused(true);
    EXPECT_FALSE(audio.Play("drop", 1.0f, 1.0f)) << "a paused game makes no new sound";
    audio.SetPaused(false);
    EXPECT_TRUE(audio.Play("drop", 1.0f, 1.0f));
    // Six calls, four of them refused: a refused sound is not counted.
    EXPECT_EQ(audio.playedCount(), 2);
}

TEST_F(AudioOnWave, MusicCrossfadesBetweenScenesDucksUnderEffectsAndFollowsItsSwitch) {
    Audio& audio = *m_audio;
    audio.SetMusic("day");
    EXPECT_EQ(audio.musicGain(), 0.0f) << "a tune fades in";
    // 120 steps of 1/60 s are 2 s, enough for the fade to reach exactly full.
    for (int i = 0; i < 120; ++i) audio.Update(1.0 / 60.0);
    EXPECT_FLOAT_EQ(audio.musicGain(), 1.0f);

    audio.Play("box_done", 1.0f, 1.0f);
    audio.Update(1.0 / 60.0);
    EXPECT_LT(audio.musicGain(), 0.6f) << "the music steps back while an effect sounds";
    // Real time: the effect has to finish in the device before the music comes back up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int i = 0; i < 120; ++i) audio.Update(1.0 / 60.0);
    EXPECT_FLOAT_EQ(audio.musicGain(), 1.0f);

    audio.SetMusic("showcase");
    // A single step of 0.6 s lands in the middle of the crossfade, where the gain is neither
    // silent nor full.
    audio.Update(0.6);
    EXPECT_GT(audio.musicGain(), 0.3f) << "the old tune is still fading out as the new one comes in";
    EXPECT_LT(audio.musicGain(), 0.9f);
    audio.SetMusicOn(false);
    // No Update() in between: the switch acts at once instead of fading.
    EXPECT_EQ(audio.musicGain(), 0.0f);
    // Back on first, so that the silence at the end is due to the missing tune and not to the
    // switch.
    audio.SetMusicOn(true);
    audio.SetMusic("no such scene kind");
    for (int i = 0; i < 120; ++i) audio.Update(1.0 / 60.0);
    EXPECT_EQ(audio.musicGain(), 0.0f) << "a scene without a tune fades the music out";
}

TEST_F(AudioOnWave, SoundsArrivingAPieceAtATimePlayOnceThereAndTheWaitedTuneStarts) {
    Audio& audio = *m_audio;
    RenderedBank piece;
    piece.sampleRate = Audio::kSampleRate;
    // Load() replaces what SetUp loaded, here with nothing, while Add() further down keeps what is
    // already there.
    audio.Load(piece);
    ASSERT_EQ(audio.soundCount() + audio.tuneCount(), 0u);
    audio.SetMusic("day");
    EXPECT_FALSE(audio.Play("drop", 1.0f, 1.0f)) << "not rendered yet: silence, no error";

    piece.sounds.emplace("drop", m_bank.sounds.at("drop"));
    audio.Add(piece);
    EXPECT_TRUE(audio.Play("drop", 1.0f, 1.0f));
    for (int i = 0; i < 30; ++i) audio.Update(1.0 / 60.0);
    EXPECT_EQ(audio.musicGain(), 0.0f) << "the day's tune is not there yet";

    // The same piece is reused, so it is emptied to make the next Add() bring the tune alone.
    piece.sounds.clear();
    piece.tunes.emplace("showcase", m_bank.tunes.at("showcase"));
    audio.Add(piece);
    for (int i = 0; i < 30; ++i) audio.Update(1.0 / 60.0);
    EXPECT_EQ(audio.musicGain(), 0.0f) << "another scene's tune does not play in its place";

    piece.tunes = {{"day", m_bank.tunes.at("day")}};
    audio.Add(piece);
    for (int i = 0; i < 120; ++i) audio.Update(1.0 / 60.0);
    EXPECT_GT(audio.musicGain(), 0.3f) << "the tune asked for starts once it arrives";
    EXPECT_EQ(audio.music(), "day");
    // One sound and two tunes: the later pieces did not push out the earlier ones.
    EXPECT_EQ(audio.soundCount(), 1u);
    EXPECT_EQ(audio.tuneCount(), 2u);
}

}  // namespace
