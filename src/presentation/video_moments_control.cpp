/*
 * Maps keys to feedbacks and state changes, polled every frame but only while
 * Application::DevKeys() is true. The p and x keys play their feedback at once, f goes through a
 * delayed routine, and w, o and c push the game or the lunch box into a given state.
 */
#include "presentation/video_moments_control.h"

#include "box/lunch_box.h"
#include "flow/game_manager.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/input.h"

namespace {

void PlayIfSet(const Ref<FeedbackPlayer>& feedback) {
    if (feedback) feedback->PlayFeedbacks();
}

}  // namespace

void VideoMomentsControl::VisitFields(FieldVisitor& v) {
    v.Field("Perfect_FB", Perfect_FB);
    v.Field("X_FB", X_FB);
    v.Field("Fail_FB", Fail_FB);
    v.Field("FailText_FB", FailText_FB);
}

void VideoMomentsControl::OnFrame() {
    if (!Application::DevKeys()) return;
    if (Input::GetKeyDown("p")) PlayIfSet(Perfect_FB);
    if (Input::GetKeyDown("x")) PlayIfSet(X_FB);
    // Runs as a routine so that the one-second wait suspends only PlayFail, while OnFrame goes on
    // reading keys.
    if (Input::GetKeyDown("f")) StartRoutine(PlayFail());
    if (Input::GetKeyDown("w")) GameManager::Instance()->ChangeGameState(GameState::DayCompleted, 0.1f);
    // The box is searched for at the key press, not cached, so the key acts on a box present at
    // that moment and does nothing without one.
    if (Input::GetKeyDown("o"))
        if (LunchBox* box = Engine::Get().FindObjectOfType<LunchBox>()) box->ChangeState(LunchBoxState::Open, 0.0f);
    if (Input::GetKeyDown("c"))
        if (LunchBox* box = Engine::Get().FindObjectOfType<LunchBox>()) box->ChangeState(LunchBoxState::Close, 0.0f);
}

Routine VideoMomentsControl::PlayFail() {
    co_await Wait(1.0);
    PlayIfSet(Fail_FB);
    PlayIfSet(FailText_FB);
}
