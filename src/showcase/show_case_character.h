#pragma once
// A character of the showcase, standing at a place point: when the box there has opened it plays
// one of two happy reactions, chosen at random through the animator's "REACTIONINDEX".
#include "platform/component.h"
#include "platform/ref.h"

class Animator;
class FeedbackPlayer;
class FieldVisitor;

class ShowCaseCharacter : public Component {
    TIFFIN_COMPONENT(ShowCaseCharacter)

    static constexpr const char* kReactionIndex = "REACTIONINDEX";

    Ref<Animator> animator;  // among the character's children, found on the first frame
    Ref<FeedbackPlayer> happyReaction_FB;

    void LunchBoxOpenReaction();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
};
