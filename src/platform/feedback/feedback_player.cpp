/*
 * Turns a prepared list of effect steps into timed entries for the window. The step lists are
 * filled through VisitFields. PlayFeedbacks then counts the play, picks the pitches and raises the
 * event, and only with the queue enabled copies each step into it. StopFeedbacks sends its marker
 * down the same queue.
 */
#include "platform/feedback/feedback_player.h"

#include "platform/engine.h"
#include "platform/feedback/feedback_queue.h"
#include "platform/fields.h"
#include "platform/operations.h"

void FeedbackSound::VisitFields(FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("volume", volume, kUnit);
    v.Field("minPitch", minPitch, kPitch);
    v.Field("maxPitch", maxPitch, kPitch);
    v.Field("delay", delay, kSeconds);
}
void FeedbackScalePunch::VisitFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("amount", amount);
    v.Field("duration", duration, kSeconds);
    v.Field("delay", delay, kSeconds);
}
void FeedbackParticles::VisitFields(FieldVisitor& v) {
    v.Field("at", at);
    v.Field("count", count, Range{0, 1000});
    v.Field("color", color);
    v.Field("speed", speed, Range{0, 100});
    v.Field("lifetime", lifetime, kSeconds);
    v.Field("delay", delay, kSeconds);
}
void FeedbackShake::VisitFields(FieldVisitor& v) {
    v.Field("amplitude", amplitude);
    v.Field("duration", duration, kSeconds);
    v.Field("delay", delay, kSeconds);
}
void FeedbackHaptic::VisitFields(FieldVisitor& v) {
    v.Field("strength", strength, kUnit);
    v.Field("duration", duration, kSeconds);
    v.Field("delay", delay, kSeconds);
}
void FeedbackFade::VisitFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("fromAlpha", fromAlpha, kUnit);
    v.Field("toAlpha", toAlpha, kUnit);
    v.Field("duration", duration, kSeconds);
    v.Field("delay", delay, kSeconds);
}

void FeedbackPlayer::PlayFeedbacks() {
    // Leaves before the counters and the random draw, so a refused play has no trace at all.
    if (!isActiveAndEnabled()) return;
    Engine& engine = Engine::Get();
    ++m_playCount;
    ++s_totalPlays;

    // Pitches are drawn in step order on every play, queue or not, so that the random sequence
    // the rest of the game sees is the same headless and in the window.
    for (FeedbackSound& s : sounds) s.lastPitch = s.minPitch == s.maxPitch ? s.minPitch : engine.random().Range(s.minPitch, s.maxPitch);
    if (!sounds.empty()) m_lastPitch = sounds.front().lastPitch;

    // Raised ahead of the queue check, so that headless plays raise it too.
    s_Played_event.Raise(this);

    FeedbackQueue& queue = FeedbackQueue::Get();
    if (!queue.enabled()) return;
    // Read once, so all steps share one base: a play at 10.0 with delays 0 and 0.5 starts them at
    // 10.0 and 10.5.
    const double now = engine.time();
    const std::string path = gameObject().Path();
    const glm::vec3 here = transform().position();
    GameObject* self = &gameObject();
    const auto push = [&](float delay, auto step) { queue.Push({Ref<FeedbackPlayer>(this), path, now + delay, std::move(step)}); };
    const auto orSelf = [self](const Ref<GameObject>& r) { return r ? r : Ref<GameObject>(self); };
    // Entries go in by kind, not by start time: a sound delayed by 0.5 still precedes a shake with
    // no delay. Readers must go by startTime.
    for (const FeedbackSound& s : sounds) push(s.delay, PlayedSound{s.clip, s.volume, s.lastPitch, here});
    for (const FeedbackScalePunch& p : scalePunches) push(p.delay, PlayedScalePunch{orSelf(p.target), p.amount, p.duration});
    // The burst's position is fixed now, so an object that moves during the delay does not take it
    // along. Punches and fades carry a reference instead.
    for (const FeedbackParticles& p : particles)
        push(p.delay, PlayedParticles{p.at ? p.at->transform().position() : here, p.count, p.color, p.speed, p.lifetime});
    for (const FeedbackShake& s : shakes) push(s.delay, PlayedShake{s.amplitude, s.duration});
    for (const FeedbackHaptic& h : haptics) push(h.delay, PlayedHaptic{h.strength, h.duration});
    for (const FeedbackFade& f : fades) push(f.delay, PlayedFade{orSelf(f.target), f.fromAlpha, f.toAlpha, f.duration});
}

void FeedbackPlayer::OnFirstFrame() {
    if (playOnStart) PlayFeedbacks();
}

// Works on an inactive player as well, and removes nothing: steps already queued stay ahead of the
// stop entry.
void FeedbackPlayer::StopFeedbacks() {
    FeedbackQueue& queue = FeedbackQueue::Get();
    if (queue.enabled()) queue.Push({Ref<FeedbackPlayer>(this), gameObject().Path(), Engine::Get().time(), StoppedFeedbacks{}});
}

void FeedbackPlayer::VisitFields(FieldVisitor& v) {
    // A visitor that resizes a list may move its steps, so a pointer from SoundStep must not be
    // kept across a visit.
    v.Records("sounds", sounds);
    v.Records("scalePunches", scalePunches);
    v.Records("particles", particles);
    v.Records("shakes", shakes);
    v.Records("haptics", haptics);
    v.Records("fades", fades);
    v.Field("playOnStart", playOnStart);
}

void FeedbackPlayer::VisitOperations(OperationVisitor& v) {
    v.Operation("PlayFeedbacks", [this] { PlayFeedbacks(); });
    v.Operation("StopFeedbacks", [this] { StopFeedbacks(); });
}
