/*
 * Finds a track's value at a clip time. The three samplers share one search for the key segment
 * and its eased progress; vectors and rotations then blend the segment's two keys, while the
 * active flag takes the first key alone.
 */
#include "platform/animation_clip.h"

#include <algorithm>

float ApplyEasing(Easing e, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (e) {
        case Easing::Linear: return u;
        case Easing::EaseIn: return u * u;
        case Easing::EaseOut: return 1.0f - (1.0f - u) * (1.0f - u);
        // Both halves meet at 0.5: u = 0.25 gives 0.125 and u = 0.75 gives 0.875.
        case Easing::EaseInOut: return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
        case Easing::Step: return 0.0f;
    }
    return u;
}

// With keys at 0 s and 2 s and ease-in, time 1 gives index 0 and 0.25. An empty track also gives
// index 0, so callers must rule it out before they read a key.
void AnimationTrack::Locate(float time, size_t& index, float& eased) const {
    eased = 0.0f;
    // The last key at or before `time`; keys that share a time make a jump to the later one.
    const auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
    if (after == keys.begin()) {
        index = 0;
        return;
    }
    index = static_cast<size_t>(after - keys.begin()) - 1;
    if (after == keys.end()) return;
    const AnimationKey& from = keys[index];
    const float span = after->time - from.time;
    if (span > 0.0f) eased = ApplyEasing(from.easing, (time - from.time) / span);
}

glm::vec3 AnimationTrack::SampleVector(float time) const {
    if (keys.empty()) return glm::vec3(0.0f);
    size_t i = 0;
    float u = 0.0f;
    Locate(time, i, u);
    // The size check keeps the last key from reading past the end.
    if (u <= 0.0f || i + 1 >= keys.size()) return keys[i].value;
    return glm::mix(keys[i].value, keys[i + 1].value, u);
}

glm::quat AnimationTrack::SampleRotation(float time) const {
    if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    size_t i = 0;
    float u = 0.0f;
    Locate(time, i, u);
    // Slerp takes the shorter arc, so keys at 0 and 270 degrees about one axis turn 90 degrees
    // backwards.
    const glm::quat from(glm::radians(keys[i].value));
    if (u <= 0.0f || i + 1 >= keys.size()) return from;
    return glm::slerp(from, glm::quat(glm::radians(keys[i + 1].value)), u);
}

bool AnimationTrack::SampleActive(float time) const {
    if (keys.empty()) return true;
    size_t i = 0;
    float u = 0.0f;
    Locate(time, i, u);
    return keys[i].value.x != 0.0f;
}
