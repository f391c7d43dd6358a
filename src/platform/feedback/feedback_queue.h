#pragma once
// What feedback players have played, for the parts that make it seen, heard and felt: the
// window's renderer, audio and haptics drain the queue once per frame. Headless nobody listens,
// so the queue stays off and plays leave nothing behind.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ref.h"

class FeedbackPlayer;
class GameObject;

struct PlayedSound {
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    glm::vec3 position{0.0f};  // the player's world position at play time
};
struct PlayedScalePunch {
    Ref<GameObject> target;
    float amount = 0.0f;  // peak scale added, relative (0.2 = 20 % larger)
    float duration = 0.0f;
};
struct PlayedParticles {
    glm::vec3 position{0.0f};
    int count = 0;
    glm::vec4 color{1.0f};
    float speed = 0.0f;
    float lifetime = 0.0f;
};
struct PlayedShake {
    float amplitude = 0.0f;  // world units
    float duration = 0.0f;
};
struct PlayedHaptic {
    float strength = 0.0f;  // 0..1
    float duration = 0.0f;
};
struct PlayedFade {
    Ref<GameObject> target;  // an overlay (image or canvas) whose alpha is animated
    float fromAlpha = 0.0f;
    float toAlpha = 1.0f;
    float duration = 0.0f;
};
// The player was stopped: its sounds and effects still running end now.
struct StoppedFeedbacks {};

struct PlayedFeedback {
    Ref<FeedbackPlayer> player;
    std::string playerPath;
    double startTime = 0.0;  // game time at which the step starts (play time + its delay)
    std::variant<PlayedSound, PlayedScalePunch, PlayedParticles, PlayedShake, PlayedHaptic, PlayedFade, StoppedFeedbacks> step;
};

class FeedbackQueue {
public:
    static FeedbackQueue& Get();

    // Off by default; the window switches it on before the first frame.
    void SetEnabled(bool enabled);
    bool enabled() const { return m_enabled; }

    void Push(PlayedFeedback entry) {
        if (m_enabled) m_entries.push_back(std::move(entry));
    }
    // Everything queued since the last drain, in play order.
    std::vector<PlayedFeedback> Drain() { return std::exchange(m_entries, {}); }
    size_t size() const { return m_entries.size(); }

private:
    bool m_enabled = false;
    std::vector<PlayedFeedback> m_entries;
};

// The scale multiplier of a punch `elapsed` seconds in: a damped swing that peaks near 1 + amount
// early and settles at exactly 1 when the duration ends.
float PunchScale(float elapsed, float duration, float amount);
