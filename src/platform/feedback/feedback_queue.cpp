/*
 * Holds the single shared queue, emptied when switched off, and computes the scale curve of a
 * punch.
 */
#include "platform/feedback/feedback_queue.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

FeedbackQueue& FeedbackQueue::Get() {
    static FeedbackQueue q;
    return q;
}

void FeedbackQueue::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) m_entries.clear();
}

float PunchScale(float elapsed, float duration, float amount) {
    if (duration <= 0.0f || elapsed <= 0.0f || elapsed >= duration) return 1.0f;
    // With amount 0.2, t = 1/6 gives 1 + 0.2 * 1 * 5/6, about 1.167.
    const float t = elapsed / duration;
    // Out, back past rest and out again, fading linearly to rest.
    return 1.0f + amount * std::sin(3.0f * glm::pi<float>() * t) * (1.0f - t);
}
