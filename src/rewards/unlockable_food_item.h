#pragma once
// The food reward on a popup: plays its effects when its bar completes.
#include "platform/component.h"

class FeedbackPlayer;

class UnlockableFoodItem : public Component {
    TIFFIN_COMPONENT(UnlockableFoodItem)

    Ref<GameObject> foodItem;  // the food shown
    Ref<FeedbackPlayer> claimed_FB;
    Ref<FeedbackPlayer> unlocked_FB;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void OnProgressCompletedlyFilled();
};
