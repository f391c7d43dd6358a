// The three reward components of the popups' display objects.
#include "flow/events/rewards_events.h"
#include "platform/animator.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "rewards/unlockable_lunch_box.h"
#include "rewards/unlockable_reward.h"

namespace {
// An effect that is not set is skipped, so a reward may go without one.
void Play(const Ref<FeedbackPlayer>& fb) {
    if (fb) fb->PlayFeedbacks();
}
}  // namespace

// The bar events are static: whichever bar completes, every reward on screen reacts. The popups
// show one reward at a time, so that is the one on screen.

void UnlockableReward::VisitFields(FieldVisitor& v) {
    v.Field(m_shownField, shown);
    v.Field("claimed_FB", claimed_FB);
    v.Field("unlocked_FB", unlocked_FB);
}
void UnlockableReward::OnActivate() {
    Listen<&UnlockableReward::OnProgressCompletedlyFilled>(UnlockableProgressBarEvents::s_BarFilledCompletely_event);
}
void UnlockableReward::OnProgressCompletedlyFilled() {
    Play(claimed_FB);
    Play(unlocked_FB);
}

void UnlockableLunchBox::VisitFields(FieldVisitor& v) {
    v.Field("lunchBox", lunchBox);
    v.Field("claimed_FB", claimed_FB);
    v.Field("unlocked_FB", unlocked_FB);
}
void UnlockableLunchBox::OnActivate() {
    Listen<&UnlockableLunchBox::OpenLunchBox>(UnlockablePoperEvents::s_LunchboxUnlocked_event);
    Listen<&UnlockableLunchBox::EnableBox>(UnlockableProgressBarEvents::s_BarFilledCompletely_event);
}
void UnlockableLunchBox::OpenLunchBox() {
    animator = lunchBox ? lunchBox->GetComponent<Animator>() : nullptr;
    if (animator) animator->SetTrigger("OPEN");
    Play(claimed_FB);
}
void UnlockableLunchBox::EnableBox() { Play(unlocked_FB); }
