/*
 * Answers the opening of a box with an animation picked by a random index and a feedback effect;
 * either is skipped if absent.
 */
#include "showcase/show_case_character.h"

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"

void ShowCaseCharacter::VisitFields(FieldVisitor& v) { v.Field("happyReaction_FB", happyReaction_FB); }

// A reaction before the first frame would play the effect alone.
void ShowCaseCharacter::OnFirstFrame() { animator = gameObject().GetComponentInChildren<Animator>(); }

void ShowCaseCharacter::LunchBoxOpenReaction() {
    const int reaction = Engine::Get().random().Range(0, 2);
    if (animator) animator->SetInteger(kReactionIndex, reaction);
    if (happyReaction_FB) happyReaction_FB->PlayFeedbacks();
}
