#pragma once
// The food reward and the character reward on a popup: both play their effects when their bar
// completes. One behaviour under the two type names scene files use; only the name of the field
// of the object shown differs ("foodItem", "specialCharacter").
#include "platform/component.h"

class FeedbackPlayer;

class UnlockableReward : public Component {
public:
    Ref<GameObject> shown;  // the food or the character
    Ref<FeedbackPlayer> claimed_FB;
    Ref<FeedbackPlayer> unlocked_FB;

    void VisitFields(FieldVisitor& v) override;

protected:
    explicit UnlockableReward(const char* shownField) : m_shownField(shownField) {}
    void OnActivate() override;

private:
    void OnProgressCompletedlyFilled();

    const char* m_shownField;
};

class UnlockableFoodItem : public UnlockableReward {
    TIFFIN_COMPONENT(UnlockableFoodItem)
    UnlockableFoodItem() : UnlockableReward("foodItem") {}
};

class UnlockableSpecialCharacter : public UnlockableReward {
    TIFFIN_COMPONENT(UnlockableSpecialCharacter)
    UnlockableSpecialCharacter() : UnlockableReward("specialCharacter") {}
};
