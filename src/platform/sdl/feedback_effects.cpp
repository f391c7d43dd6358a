/*
 * Turns queued feedback steps into sounds, haptics and short visual effects measured in game time.
 * Update drains the queue, keeps steps that are not yet due in m_waiting, hands due ones to Start
 * and then advances every running effect. The drawing queries (DrawMatrix, AlphaFor, ShakeOffset,
 * PunchOf) only read what the last Update computed, so Update belongs before drawing in a frame.
 * Targets are held as references that may go empty, and punches and fades on a vanished target are
 * dropped.
 */
#include "platform/sdl/feedback_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"
#include "platform/sdl/audio.h"

namespace {

constexpr size_t kMaxParticles = 4000;  // a runaway scene cannot grow the burst list without bound
constexpr float kGravity = 6.0f;

// Compares addresses only and never reads through target; a null target matches nothing.
bool IsSelfOrAncestor(const GameObject* target, const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == target) return true;
    return false;
}

}  // namespace

FeedbackEffects::FeedbackEffects(Audio* audio) : m_audio(audio) {}

void FeedbackEffects::Clear() {
    m_waiting.clear();
    m_punches.clear();
    m_shakes.clear();
    m_fades.clear();
    m_particles.clear();
    // ShakeOffset returns this stored sum, so without the reset the camera would stay displaced
    // until the next Update.
    m_shake = glm::vec2(0.0f);
}

// Fades and particles carry no player name and run on: a faded overlay keeps its alpha when its
// player stops.
void FeedbackEffects::Stop(const std::string& player) {
    if (m_audio) m_audio->StopOwner(player);
    std::erase_if(m_waiting, [&](const PlayedFeedback& f) { return f.playerPath == player; });
    std::erase_if(m_punches, [&](const Punch& p) { return p.player == player; });
    std::erase_if(m_shakes, [&](const Shake& s) { return s.player == player; });
}

void FeedbackEffects::Start(PlayedFeedback& entry, double now) {
    // Effects are timed from the scheduled start, not from the frame that noticed it: a punch due
    // at 2.00 and started at 2.02 is already 0.02 seconds in.
    const double start = entry.startTime;
    std::visit(
        [&](auto& step) {
            using T = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<T, PlayedSound>) {
                if (m_audio) m_audio->Play(step.clip, step.volume, step.pitch, entry.playerPath);
            } else if constexpr (std::is_same_v<T, PlayedScalePunch>) {
                if (!step.target || step.duration <= 0.0f) return;
                // A new punch on the same target takes over rather than stacking up.
                std::erase_if(m_punches, [&](const Punch& p) { return p.target.Get() == step.target.Get(); });
                m_punches.push_back({step.target, entry.playerPath, start, step.amount, step.duration});
            } else if constexpr (std::is_same_v<T, PlayedParticles>) {
                std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
                std::uniform_real_distribution<float> spread(0.6f, 1.0f);
                const int count = std::clamp(step.count, 0, 500);
                // The upward part is at least 0.6 before normalising, so the direction never has
                // zero length. When the list is full the rest of the burst is skipped; particles
                // in flight are not replaced.
                for (int i = 0; i < count && m_particles.size() < kMaxParticles; ++i) {
                    // Mostly upwards, like confetti thrown from the spot.
                    glm::vec3 dir(unit(m_random), std::abs(unit(m_random)) + 0.6f, unit(m_random));
                    dir = glm::normalize(dir);
                    Particle p;
                    p.position = step.position;
                    p.velocity = dir * std::max(step.speed, 0.0f) * spread(m_random);
                    p.color = step.color;
                    // Each particle lives 60 to 100 percent of the asked time, so a burst thins
                    // out instead of vanishing at once: 0.6 seconds becomes 0.36 to 0.6.
                    p.lifetime = std::max(step.lifetime, 0.05f) * spread(m_random);
                    p.size = 0.06f + 0.04f * spread(m_random);
                    m_particles.push_back(p);
                }
            } else if constexpr (std::is_same_v<T, PlayedShake>) {
                if (step.duration > 0.0f) m_shakes.push_back({entry.playerPath, start, step.amplitude, step.duration});
            } else if constexpr (std::is_same_v<T, PlayedFade>) {
                if (!step.target) return;
                // One fade per target, which keeps AlphaFor from multiplying an old, finished fade
                // into the new one.
                std::erase_if(m_fades, [&](const Fade& f) { return f.target.Get() == step.target.Get(); });
                m_fades.push_back({step.target, start, step.fromAlpha, step.toAlpha, step.duration, step.fromAlpha});
            } else if constexpr (std::is_same_v<T, PlayedHaptic>) {
                if (onHaptic) onHaptic(step.strength, step.duration);
            } else if constexpr (std::is_same_v<T, StoppedFeedbacks>) {
                Stop(entry.playerPath);
            }
        },
        entry.step);
    (void)now;
}

void FeedbackEffects::Update(double now, double dt) {
    m_now = now;
    // Queue order matters: a stop removes its player's earlier steps, while steps queued after it
    // in the same batch survive. This loop comes before the waiting list is checked, so a stop
    // also cancels steps that would fall due this frame.
    for (PlayedFeedback& f : FeedbackQueue::Get().Drain()) {
        // A stop acts at once, also on its player's steps that are still waiting.
        if (std::holds_alternative<StoppedFeedbacks>(f.step) || f.startTime <= now) Start(f, now);
        else m_waiting.push_back(std::move(f));
    }
    if (!m_waiting.empty()) {
        // Due steps are moved out first and started afterwards, so Start never runs while
        // m_waiting is being compacted.
        std::vector<PlayedFeedback> due;
        std::erase_if(m_waiting, [&](PlayedFeedback& f) {
            if (f.startTime > now) return false;
            due.push_back(std::move(f));
            return true;
        });
        for (PlayedFeedback& f : due) Start(f, now);
    }

    std::erase_if(m_punches, [&](Punch& p) {
        if (!p.target) return true;
        const float elapsed = static_cast<float>(now - p.start);
        if (elapsed >= p.duration) return true;
        p.scale = elapsed < 0.0f ? 1.0f : PunchScale(elapsed, p.duration, p.amount);
        return false;
    });

    // Rebuilt from zero each frame; shakes running together add up.
    m_shake = glm::vec2(0.0f);
    std::erase_if(m_shakes, [&](const Shake& s) {
        const float elapsed = static_cast<float>(now - s.start);
        if (elapsed >= s.duration) return true;
        if (elapsed < 0.0f) return false;
        // Strength falls off linearly: 0.1 seconds into a 0.4 second shake, 0.75 of the amplitude
        // is left.
        const float fade = 1.0f - elapsed / s.duration;
        // Two unrelated frequencies, so the camera wobbles rather than swings.
        m_shake += s.amplitude * fade * glm::vec2(std::sin(elapsed * 71.0f), std::sin(elapsed * 53.0f + 1.7f));
        return false;
    });

    std::erase_if(m_fades, [&](Fade& f) {
        if (!f.target) return true;
        const float elapsed = static_cast<float>(now - f.start);
        // A fade without duration jumps to its end value, which also avoids dividing by zero.
        // Finished fades stay in the list at u = 1, so the overlay does not snap back to its own
        // alpha.
        const float u = f.duration > 0.0f ? std::clamp(elapsed / f.duration, 0.0f, 1.0f) : 1.0f;
        f.alpha = f.from + (f.to - f.from) * u;
        return false;
    });

    // A negative dt counts as no time, so particles never grow younger.
    const float step = static_cast<float>(std::max(dt, 0.0));
    std::erase_if(m_particles, [&](Particle& p) {
        p.age += step;
        if (p.age >= p.lifetime) return true;
        p.velocity.y -= kGravity * step;
        p.position += p.velocity * step;
        return false;
    });
}

// Looks at punches on this very object, not its ancestors; Start keeps one punch per target, so
// the first match is the only one.
float FeedbackEffects::PunchOf(const GameObject& target) const {
    for (const Punch& p : m_punches)
        if (p.target.Get() == &target) return p.scale;
    return 1.0f;
}

glm::mat4 FeedbackEffects::DrawMatrix(const GameObject& object, const glm::mat4& world) const {
    glm::mat4 m = world;
    for (const Punch& p : m_punches) {
        const GameObject* target = p.target.Get();
        if (!target || p.scale == 1.0f || !IsSelfOrAncestor(target, object)) continue;
        const glm::mat4 pivot = target->transform().WorldMatrix();
        // Moves into the target's space, scales about its origin and moves back, so children
        // spread from the pivot with their parent: at scale 1.2 a point 2 units away is drawn 2.4
        // away. Punches on several ancestors compound.
        m = pivot * glm::scale(glm::mat4(1.0f), glm::vec3(p.scale)) * glm::inverse(pivot) * m;
    }
    return m;
}

glm::vec2 FeedbackEffects::ShakeOffset() const { return m_shake; }

// Nested fades multiply: a widget at 0.5 under a parent at 0.5 is drawn at 0.25.
float FeedbackEffects::AlphaFor(const GameObject& widget) const {
    float a = 1.0f;
    for (const Fade& f : m_fades)
        if (const GameObject* t = f.target.Get(); t && IsSelfOrAncestor(t, widget)) a *= std::clamp(f.alpha, 0.0f, 1.0f);
    return a;
}
