#pragma once
// A prepared effect sequence that the game only plays: sounds, scale punches, particle bursts,
// camera shakes, haptics and overlay fades, each a list of steps in the scene data:
//
//   { "type": "FeedbackPlayer", "fields": {
//       "sounds": [ { "clip": "pop", "volume": 0.8, "minPitch": 0.9, "maxPitch": 1.1 } ],
//       "scalePunches": [ { "target": "Model", "amount": 0.2, "duration": 0.25 } ],
//       "particles": [ { "count": 12, "color": "#FFD34DFF", "speed": 2, "delay": 0.1 } ] } }
//
// Every play counts (per player and in total), picks each sound's pitch with the game's seeded
// random generator (exactly the value when min == max, drawing nothing), raises
// "Feedback.Played" with the player (so the trace has one line per play) and queues its steps
// for the window (FeedbackQueue). A player on an inactive object, or switched off, plays nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/event.h"

class FieldVisitor;

struct FeedbackSound {
    std::string clip;
    float volume = 1.0f;
    float minPitch = 1.0f;
    float maxPitch = 1.0f;
    float delay = 0.0f;
    float lastPitch = 1.0f;  // chosen by the last play; not scene data
    void VisitFields(FieldVisitor& v);
};
struct FeedbackScalePunch {
    Ref<GameObject> target;  // empty: the player's own object
    float amount = 0.2f;
    float duration = 0.25f;
    float delay = 0.0f;
    void VisitFields(FieldVisitor& v);
};
struct FeedbackParticles {
    Ref<GameObject> at;  // where the burst starts; empty: the player's own object
    int count = 12;
    glm::vec4 color{1.0f};
    float speed = 2.0f;
    float lifetime = 0.6f;
    float delay = 0.0f;
    void VisitFields(FieldVisitor& v);
};
struct FeedbackShake {
    float amplitude = 0.1f;
    float duration = 0.2f;
    float delay = 0.0f;
    void VisitFields(FieldVisitor& v);
};
struct FeedbackHaptic {
    float strength = 0.5f;
    float duration = 0.05f;
    float delay = 0.0f;
    void VisitFields(FieldVisitor& v);
};
struct FeedbackFade {
    Ref<GameObject> target;  // empty: the player's own object
    float fromAlpha = 0.0f;
    float toAlpha = 1.0f;
    float duration = 0.3f;
    float delay = 0.0f;
    void VisitFields(FieldVisitor& v);
};

class FeedbackPlayer : public Component {
    TIFFIN_COMPONENT(FeedbackPlayer)

    std::vector<FeedbackSound> sounds;
    std::vector<FeedbackScalePunch> scalePunches;
    std::vector<FeedbackParticles> particles;
    std::vector<FeedbackShake> shakes;
    std::vector<FeedbackHaptic> haptics;
    std::vector<FeedbackFade> fades;
    // Plays once by itself on the player's first frame: sets the look a sequence starts from (a
    // cover that starts hidden).
    bool playOnStart = false;

    static inline Event<FeedbackPlayer*> s_Played_event{"Feedback.Played"};

    void PlayFeedbacks();
    void StopFeedbacks();

    // The sound step the game retunes (the food spawn sound's min and max pitch); null if none.
    FeedbackSound* SoundStep(size_t index = 0) { return index < sounds.size() ? &sounds[index] : nullptr; }

    int playCount() const { return m_playCount; }
    // The pitch the last play gave its first sound; empty before any play or without sounds.
    std::optional<float> lastPitch() const { return m_lastPitch; }

    static int64_t TotalPlays() { return s_totalPlays; }
    static void ResetTotalPlays() { s_totalPlays = 0; }

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    int m_playCount = 0;
    std::optional<float> m_lastPitch;
    static inline int64_t s_totalPlays = 0;
};
