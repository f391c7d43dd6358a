#pragma once
#include "platform/sdl/sdl_only.h"
// What feedback players look and sound like in the window. Once per frame it drains the
// FeedbackQueue: sounds go to Audio; scale punches, particle bursts, camera shakes and overlay
// fades run here in game time, and the renderer asks for them while it draws.
//
// Effects are for the eye only: the game's transforms and widgets are never touched, so a
// windowed run plays exactly as the same run headless.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/feedback/feedback_queue.h"
#include "platform/ref.h"

class Audio;
class GameObject;

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};
    float age = 0.0f;
    float lifetime = 0.6f;
    float size = 0.08f;  // world units at birth; shrinks to nothing
};

class FeedbackEffects {
public:
    explicit FeedbackEffects(Audio* audio = nullptr);

    // Haptic steps go here (strength 0..1, seconds), when someone can buzz.
    std::function<void(float strength, float seconds)> onHaptic;

    // Drains the queue and advances everything to game time `now` (`dt` seconds after the last
    // call). Steps whose start lies ahead wait for it.
    void Update(double now, double dt);
    // Drops everything running or waiting (a scene or the whole game went away).
    void Clear();

    // The world matrix `object` is drawn with, given the one the game computed: every punch on
    // the object or an ancestor scales it about that ancestor's pivot.
    glm::mat4 DrawMatrix(const GameObject& object, const glm::mat4& world) const;
    bool HasPunches() const { return !m_punches.empty(); }
    // Current punch scale of a target (1 when it has none running).
    float PunchOf(const GameObject& target) const;

    // The camera's offset right now, in camera space (x right, y up).
    glm::vec2 ShakeOffset() const;

    // Alpha multiplier of an overlay widget from fades of it or an ancestor (1 when none).
    float AlphaFor(const GameObject& widget) const;
    bool HasFades() const { return !m_fades.empty(); }

    const std::vector<Particle>& particles() const { return m_particles; }
    size_t waitingCount() const { return m_waiting.size(); }

private:
    struct Punch {
        Ref<GameObject> target;
        std::string player;
        double start;
        float amount, duration;
        float scale = 1.0f;
    };
    struct Shake {
        std::string player;
        double start;
        float amplitude, duration;
    };
    struct Fade {
        Ref<GameObject> target;
        double start;
        float from, to, duration;
        float alpha;
    };

    void Start(PlayedFeedback& entry, double now);
    void Stop(const std::string& player);

    Audio* m_audio;
    std::vector<PlayedFeedback> m_waiting;
    std::vector<Punch> m_punches;
    std::vector<Shake> m_shakes;
    std::vector<Fade> m_fades;  // a finished fade holds its last alpha until another replaces it
    std::vector<Particle> m_particles;
    double m_now = 0.0;
    glm::vec2 m_shake{0.0f};
    std::mt19937 m_random{20240501u};  // never the game's generator: effects must not shift the game's draws
};
