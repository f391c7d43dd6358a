#pragma once
// The character reward on a popup: plays its effects when its bar completes.
#include "platform/component.h"

class FeedbackPlayer;

class UnlockableSpecialCharacter : public Component {
    TIFFIN_COMPONENT(UnlockableSpecialCharacter)

    Ref<GameObject> specialCharacter;  // the character shown
    Ref<FeedbackPlayer> claimed_FB;
    Ref<FeedbackPlayer> unlocked_FB;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void OnProgressCompletedlyFilled();
};
