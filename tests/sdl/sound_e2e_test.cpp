// What a player hears, recorded: OpenAL Soft writes the game's output to a wave file (its "wave"
// backend) while the bot plays the first box in real time. Every traced moment that has a sound
// must be heard within 50 ms of its frame, found in the file by the shape of that very sound (a
// music note starting nearby does not count), with music under the game; with both of the
// player's switches off the file is silent while the same moments are traced.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/windowed.h"
#include "content/sound_library.h"
#include "flow/player_settings.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/sdl/audio.h"
#include "platform/trace.h"
#include "sdl/sdl_fixture.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"
#include "wave_output.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWindow = 0.05;  // how far from its frame a sound may start
constexpr char kMarker[] = "button";  // played by the test first: it finds the file's clock

struct Expected {
    int64_t frame = 0;
    double delay = 0.0;  // the feedback step's own
    std::string what;  // the traced moment
    std::string sound;
    float pitch = 1.0f;
    double at = 0.0;  // seconds into the file, once the clock is known
};

struct Recording {
    std::vector<float> samples;  // mono, as written
    int rate = 0;
    double markerAt = 0.0;  // test clock, seconds from the loop's start
    std::vector<double> frameAt;  // test clock at the start of each frame, by frame number
    std::vector<Expected> expected;
    bool skipped = false;
    std::string why;
};

struct PlayedListener {
    std::vector<Expected>* out;
    static void OnPlayed(void* self, FeedbackPlayer* player) {
        auto* l = static_cast<PlayedListener*>(self);
        for (const FeedbackSound& s : player->sounds)
            l->out->push_back({Engine::Get().frameCount(), s.delay, "Feedback.Played " + player->gameObject().Path(), s.clip, s.lastPitch});
    }
};

// Plays `seconds` of the game in real time from a first launch, the player's sound on or off.
Recording Play(double seconds, bool soundOn) {
    Recording rec;
    const WaveOutput& wave = WaveOutput::Shared();
    TempDir data;
    RunOptions o = WindowTestOptions(data);
    o.autoplay = true;
    // Off as the player switches it off: in the save.
    if (!soundOn) o.startSave = {{std::string(player_settings::kSoundEffects_Key), 0}, {std::string(player_settings::kMusic_Key), 0}};
    const WindowConfig w = HiddenWindow();

    std::string trace;
    std::vector<Expected> played;
    PlayedListener listener{&played};
    Trace::CaptureToString(&trace);
    const Subscription hearsPlayed = FeedbackPlayer::s_Played_event.Listen<&PlayedListener::OnPlayed>(&listener);
    try {
        WindowedGame game(o, w);
        if (!game.audio().available()) {
            rec.skipped = true;
            rec.why = "OpenAL cannot open its wave writer here";
        }
        // The marker first, alone, before the game's first frame.
        game.FinishPreparingSounds();
        const Clock::time_point start = Clock::now();
        const auto now = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        const bool marked = soundOn && game.audio().Play(kMarker, 1.0f, 1.0f, "test");
        rec.markerAt = now();
        constexpr double kAfterMarker = 0.2;
        rec.frameAt.push_back(0.0);  // frame numbers start at 1
        const int frames = static_cast<int>(seconds / kFrame);
        for (int f = 1; f <= frames && !rec.skipped; ++f) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>((kAfterMarker + (f - 1) * kFrame) * 1e6)));
            rec.frameAt.push_back(now());
            if (!game.Step(kFrame, false)) break;
        }
        if (soundOn && !marked && !rec.skipped) {
            rec.skipped = true;
            rec.why = "the sound device takes no sound";
        }
    } catch (const WindowError& e) {
        rec.skipped = true;
        rec.why = e.what();
    }
    Trace::CaptureToString(nullptr);
    if (rec.skipped) return rec;

    // What the trace says happened, and which of it has a sound: every feedback player's play
    // (its steps as they were played) and every event a cue of the sounds file follows.
    AssetErrors errors;
    const SoundBank bank = LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
    size_t nextPlayed = 0;
    for (const json& j : JsonLines(trace)) {
        if (j.value("kind", "") != "event") continue;
        const std::string name = j.value("name", "");
        const int64_t frame = j.value("frame", int64_t{0});
        if (name == "Feedback.Played") {
            const std::string who = "Feedback.Played " + j["args"][0].get<std::string>();
            for (; nextPlayed < played.size() && played[nextPlayed].frame == frame && played[nextPlayed].what == who; ++nextPlayed)
                rec.expected.push_back(played[nextPlayed]);
            continue;
        }
        for (const SoundCue& c : bank.cues)
            if (c.event == name && (c.args.empty() || c.args == j["args"].dump()))
                rec.expected.push_back({frame, 0.0, name + " " + j["args"].dump(), c.sound, c.pitch});
    }
    EXPECT_EQ(nextPlayed, played.size()) << "every play of a feedback player is traced, in order";
    rec.samples = wave.Read(rec.rate);
    return rec;
}

// `sound` as the device plays it at `pitch`: read `pitch` times as fast.
std::vector<float> AtPitch(const std::vector<int16_t>& pcm, float pitch, size_t upTo) {
    std::vector<float> out;
    for (double x = 0.0; x + 1.0 < static_cast<double>(pcm.size()) && out.size() < upTo; x += pitch) {
        const size_t i = static_cast<size_t>(x);
        const double f = x - static_cast<double>(i);
        out.push_back(static_cast<float>((pcm[i] * (1.0 - f) + pcm[i + 1] * f) / 32768.0));
    }
    return out;
}

struct Match {
    double at = 0.0;  // seconds into the file
    double likeness = 0.0;  // the normalised correlation: 1 for the very same shape at any loudness
    double gain = 0.0;  // how loud it is there, against the reference
};

// Where from `from` to `to` (seconds) the file holds `ref`. Of good matches the earliest wins: a
// stroke plays the same sound a few frames apart.
Match BestMatch(const std::vector<float>& s, int rate, const std::vector<float>& ref, double from, double to) {
    double refEnergy = 0.0;
    for (float v : ref) refEnergy += static_cast<double>(v) * v;
    std::vector<Match> scores;
    const auto lo = static_cast<int64_t>(from * rate), hi = static_cast<int64_t>(to * rate);
    for (int64_t at = std::max<int64_t>(lo, 0); at <= hi && at + static_cast<int64_t>(ref.size()) <= static_cast<int64_t>(s.size());
         at += 2) {
        double dot = 0.0, energy = 0.0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const double x = s[static_cast<size_t>(at) + i];
            dot += x * ref[i];
            energy += x * x;
        }
        scores.push_back({static_cast<double>(at) / rate, energy > 0.0 ? dot / std::sqrt(energy * refEnergy) : 0.0, dot / refEnergy});
    }
    double best = -1.0;
    for (const Match& m : scores) best = std::max(best, m.likeness);
    for (const Match& m : scores)
        if (m.likeness >= std::max(0.5, 0.8 * best)) return m;
    return {from, std::max(best, 0.0), 0.0};
}

// Where the marker starts in the file: the first moment it is loud.
std::optional<double> FirstSound(const std::vector<float>& s, int rate) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 0.02f) return static_cast<double>(i) / rate;
    return std::nullopt;
}

double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(SoundEndToEnd, EveryMomentOfABoxIsHeardOnTimeWithMusicUnderIt) {
    const Recording rec = Play(9.0, true);
    if (rec.skipped) GTEST_SKIP() << rec.why;
    ASSERT_GT(rec.samples.size(), static_cast<size_t>(rec.rate)) << "the wave file holds the run";
    AssetErrors errors;
    const RenderedBank bank = RenderBank(LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors), rec.rate);

    // The marker is the first thing in the file.
    const std::optional<double> loud = FirstSound(rec.samples, rec.rate);
    ASSERT_TRUE(loud) << "the marker is heard";
    // What tells a sound from the others and from the music: 80 ms of it from where it is first
    // loud (a swell starts quietly), and how far into the sound that is.
    struct Reference {
        std::vector<float> samples;
        double lead = 0.0;
    };
    const auto ReferenceOf = [&](const std::string& sound, float pitch) {
        const std::vector<float> all = AtPitch(bank.sounds.at(sound), pitch, SIZE_MAX);
        float peak = 0.0f;
        for (float v : all) peak = std::max(peak, std::abs(v));
        size_t first = 0;
        while (first < all.size() && std::abs(all[first]) < 0.1f * peak) ++first;
        const size_t n = std::min(all.size() - first, static_cast<size_t>(0.08 * rec.rate));
        return Reference{{all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(first + n)},
                         static_cast<double>(first) / rec.rate};
    };
    // The file with every sound found so far taken out of it, so that sounds on top of each other
    // (a stroke's drops) are each found on their own.
    std::vector<float> rest = rec.samples;
    const auto Find = [&](const std::string& sound, float pitch, double from, double to) {
        const Reference ref = ReferenceOf(sound, pitch);
        Match m = BestMatch(rest, rec.rate, ref.samples, from + ref.lead, to + ref.lead);
        m.at -= ref.lead;
        return m;
    };
    const auto TakeOut = [&](const std::string& sound, float pitch, const Match& m) {
        const std::vector<float> all = AtPitch(bank.sounds.at(sound), pitch, SIZE_MAX);
        const auto at = static_cast<size_t>(std::max(0.0, m.at) * rec.rate);
        for (size_t i = 0; i < all.size() && at + i < rest.size(); ++i) rest[at + i] -= static_cast<float>(m.gain) * all[i];
    };
    const Match markerMatch = Find(kMarker, 1.0f, *loud - 0.02, *loud + 0.005);
    TakeOut(kMarker, 1.0f, markerMatch);
    const double marker = markerMatch.at;
    const double fileOffset = marker - rec.markerAt;  // file time = test clock + offset

    std::vector<std::string> kinds;
    for (const Expected& x : rec.expected)
        if (std::find(kinds.begin(), kinds.end(), x.sound) == kinds.end()) kinds.push_back(x.sound);
    EXPECT_GE(kinds.size(), 6u) << "a box has moments of many kinds";

    std::printf("%-58s %-16s %s\n", "traced moment", "sound", "onset delay");
    std::vector<std::pair<double, double>> effects;  // spans of the file an effect sounds in
    int checked = 0;
    std::vector<Expected> inOrder = rec.expected;
    for (Expected& x : inOrder) {
        ASSERT_LT(static_cast<size_t>(x.frame), rec.frameAt.size());
        x.at = rec.frameAt[static_cast<size_t>(x.frame)] + x.delay + fileOffset;
    }
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const Expected& a, const Expected& b) { return a.at < b.at; });
    // First where each one starts, taking each out as it is found.
    std::vector<Match> found;
    for (const Expected& x : inOrder) {
        ASSERT_TRUE(bank.sounds.contains(x.sound)) << x.sound;
        // Searched from a little before its frame (the clock's own jitter) to past the limit, so
        // that a late sound is measured rather than missed.
        found.push_back(Find(x.sound, x.pitch, x.at - 0.01, x.at + kWindow + 0.03));
        TakeOut(x.sound, x.pitch, found.back());
    }
    // Then, each alone (put back into what is left of the file), that it is this sound and not
    // another one of the bank: none, as the game plays it, fits as well there.
    for (size_t k = 0; k < inOrder.size(); ++k) {
        const Expected& x = inOrder[k];
        Match back = found[k];
        back.gain = -back.gain;
        TakeOut(x.sound, x.pitch, back);
        const Match alone = Find(x.sound, x.pitch, x.at - 0.01, x.at + kWindow + 0.03);
        std::string better;
        for (const auto& [other, unused] : bank.sounds)
            if (other != x.sound && Find(other, 1.0f, x.at - 0.01, x.at + kWindow + 0.03).likeness >= alone.likeness) better += " " + other;
        TakeOut(x.sound, x.pitch, found[k]);

        const double delay = found[k].at - x.at;
        std::printf("%-58s %-16s %+5.0f ms  (likeness %.2f, alone %.2f, frame %lld, pitch %.2f)\n", x.what.substr(0, 58).c_str(),
                    x.sound.c_str(), delay * 1000.0, found[k].likeness, alone.likeness, static_cast<long long>(x.frame), x.pitch);
        EXPECT_GT(found[k].likeness, 0.5) << x.what << ": " << x.sound << " is not in the file near frame " << x.frame;
        EXPECT_EQ(better, "") << x.what << ": these fit the file as well as " << x.sound;
        EXPECT_LE(std::abs(delay), kWindow) << x.what << ": " << x.sound << " starts " << delay * 1000.0 << " ms from its frame";
        effects.emplace_back(x.at - 0.05, x.at + static_cast<double>(bank.sounds.at(x.sound).size()) / rec.rate / x.pitch + 0.05);
        ++checked;
    }
    EXPECT_GE(checked, 10) << "a box has many moments with a sound";

    // Music under it: every half second of the day that no effect sounds in is not silent.
    const double dayFrom = marker + 1.5;  // the tune has faded in
    int quietStretches = 0, heard = 0;
    for (double t = dayFrom; t + 0.5 < static_cast<double>(rec.samples.size()) / rec.rate; t += 0.5) {
        if (std::any_of(effects.begin(), effects.end(), [t](const auto& e) { return t + 0.5 > e.first && t < e.second; })) continue;
        ++quietStretches;
        if (Rms(rec.samples, static_cast<size_t>(t * rec.rate), static_cast<size_t>((t + 0.5) * rec.rate)) > 0.01) ++heard;
    }
    ASSERT_GT(quietStretches, 0) << "some stretch is free of effects";
    EXPECT_EQ(heard, quietStretches) << "music plays under the game";
}

TEST(SoundEndToEnd, WithEffectsAndMusicSwitchedOffInTheSettingsNothingIsHeard) {
    const Recording rec = Play(3.0, false);
    if (rec.skipped) GTEST_SKIP() << rec.why;
    ASSERT_GT(rec.samples.size(), static_cast<size_t>(rec.rate)) << "the wave file holds the run";
    EXPECT_FALSE(rec.expected.empty()) << "the game played moments that have sounds";
    float peak = 0.0f;
    for (float v : rec.samples) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 1e-3f);
}

}  // namespace
