#pragma once
// The lunch box reward on a popup: plays its effect when its bar completes, and opens its box
// ("OPEN") only once the claim is reported.
#include "platform/component.h"

class Animator;
class FeedbackPlayer;

class UnlockableLunchBox : public Component {
    TIFFIN_COMPONENT(UnlockableLunchBox)

    Ref<GameObject> lunchBox;  // the box shown, with an animator that has the trigger "OPEN"
    Ref<Animator> animator;  // found when the box is opened
    Ref<FeedbackPlayer> claimed_FB;
    Ref<FeedbackPlayer> unlocked_FB;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void OpenLunchBox();
    void EnableBox();
};
