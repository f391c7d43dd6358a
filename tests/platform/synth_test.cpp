// The game's synthesizer: note names, and every shipped sound and tune rendered as a player hears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/sound_library.h"
#include "platform/sound/synth.h"

namespace {

// Checks the path from note text to audio samples: names become frequencies and beats, sounds and
// tunes become sample buffers, and a whole bank rendered at once must match one rendered in
// slices. The bank tests load the game's real assets, so a bad asset can fail them as well as bad
// code.
constexpr int kRate = 44100;

TEST(Synth, NoteNamesGiveTheirPitchAndNonsenseGivesNone) {
    const std::pair<const char*, double> notes[] = {{"A4", 440.0},   {"C5", 523.25}, {"F#4", 369.99},
                                                    {"Bb3", 233.08}, {"C0", 16.35},  {"-", 0.0}};
    // A rest is a valid note of 0 Hz, so a missing result becomes -1, which is too far from any
    // expected value to pass.
    for (const auto& [name, hz] : notes) EXPECT_NEAR(NoteFrequency(name).value_or(-1.0), hz, 0.01) << name;
    for (const char* bad : {"", "C", "H4", "C9", "c5", "C#", "C5x", "Cb-1"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
    std::string name;
    EXPECT_EQ(TokenBeats("E5:2", &name).value_or(0), 2.0);
    EXPECT_EQ(name, "E5");
    EXPECT_FALSE(TokenBeats("E5:0"));
    EXPECT_FALSE(TokenBeats("E5:x"));
}

// Largest absolute sample in the half-open range; the end is clamped to the buffer, and an empty
// range gives 0.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

TEST(Synth, EveryShippedSoundIsAudibleShortAndEndsWithoutAClick) {
    AssetErrors errors;
    const SoundBank bank = LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
    ASSERT_TRUE(errors.list().empty()) << errors.list().front().ToString();
    ASSERT_FALSE(bank.sounds.empty());
    for (const auto& [name, sound] : bank.sounds) {
        const std::vector<float> s = RenderSound(sound, kRate);
        // At least 882 samples, or 20 ms. It has to stop the test, since the tail check below
        // subtracts 110 from the unsigned size and would wrap on a shorter buffer.
        ASSERT_GT(s.size(), kRate / 50u) << name;
        EXPECT_LT(s.size(), static_cast<size_t>(kRate * 2)) << name << " is no short effect";
        const float peak = Peak(s);
        EXPECT_GT(peak, 0.4f) << name;
        // The last 110 samples, about 2.5 ms, must stay under a twentieth of the peak: below 0.04
        // for a peak of 0.8.
        EXPECT_LT(Peak(s, s.size() - kRate / 400), peak / 20) << name << " ends abruptly";
    }
}

TEST(Synth, TunesLoopOverTheirBeatsAndAreHeardThroughout) {
    AssetErrors errors;
    const SoundBank bank = LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
    for (const char* kind : {"day", "showcase"}) {
        ASSERT_TRUE(bank.tunes.contains(kind)) << kind;
        const SynthTune& tune = bank.tunes.at(kind);
        double beats = 0.0;
        for (const std::string& t : tune.melody) beats += TokenBeats(t).value_or(1.0);
        const std::vector<float> s = RenderTune(tune, kRate);
        // For example, 32 beats at tempo 120 must last 16 s, give or take 10 ms.
        EXPECT_NEAR(static_cast<double>(s.size()) / kRate, beats * 60.0 / tune.tempo, 0.01) << kind;
        // No second of the loop is silent: it is music under the game, not a jingle.
        for (size_t at = 0; at + kRate <= s.size(); at += kRate)
            EXPECT_GT(Peak(s, at, at + kRate), 0.05f) << kind << " at " << at / kRate << " s";
    }
}

TEST(Synth, ABankRenderedInSmallStepsSoundsTheSameAndComesInTheAskedOrder) {
    AssetErrors errors;
    const SoundBank bank = LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
    ASSERT_TRUE(errors.list().empty()) << errors.list().front().ToString();
    const RenderedBank whole = RenderBank(bank, kRate);
    // A step smaller than any note, so that notes, mixing and scaling all stop and go on mid-way.
    BankRenderer slices(bank, kRate, {"day", "pick", "no such sound"});
    RenderedBank got;
    std::vector<std::string> order;
    size_t steps = 0;
    while (slices.Step(500)) {
        ++steps;
        // Collected after every step, so that the list shows the order in which pieces were
        // finished.
        RenderedBank part = slices.TakeFinished();
        EXPECT_EQ(part.sampleRate, kRate);
        for (auto& [kind, pcm] : part.tunes) order.push_back("tune " + kind), got.tunes.insert_or_assign(kind, std::move(pcm));
        for (auto& [name, pcm] : part.sounds) order.push_back(name), got.sounds.insert_or_assign(name, std::move(pcm));
    }
    // The step that returned false may have finished the last piece, which the loop body never
    // collected.
    for (auto& [kind, pcm] : slices.TakeFinished().tunes) order.push_back("tune " + kind), got.tunes.insert_or_assign(kind, std::move(pcm));
    EXPECT_GT(steps, 1000u);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "tune day");
    EXPECT_EQ(order[1], "pick");
    EXPECT_EQ(order.back(), "tune showcase");
    // The list counts every delivery, whereas the maps would hide a repeated piece by overwriting
    // it. The unknown name must add nothing.
    EXPECT_EQ(order.size(), bank.sounds.size() + bank.tunes.size()) << "each piece once";
    // Compared exactly, without tolerance: where a step stops must not alter a single sample.
    EXPECT_TRUE(got.sounds == whole.sounds);
    EXPECT_TRUE(got.tunes == whole.tunes);
    EXPECT_FALSE(slices.Step(500)) << "a finished renderer has nothing left";
}

}  // namespace
