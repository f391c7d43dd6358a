/*
 * Applies state changes to a reward record and lists its authored fields.
 */
#include "rewards/unlockable_item_pop.h"

#include "platform/fields.h"

void UnlockableItemPop::ChangeState(UnlockableItemPopState state) {
    // Repeating the current state stops here, so setting Unlocked twice raises the event once.
    if (state == State) return;
    State = state_Visulize = state;
    if (state == UnlockableItemPopState::Unlocked) s_Unlocked_event.Raise();
}

void UnlockableItemPop::VisitFields(FieldVisitor& v) {
    v.Field("Name", Name);
    v.Field("Item", Item);
    v.Field("ShowFrom", ShowFrom);
    v.Field("UnlockAtLvl", UnlockAtLvl);
    v.Field("ShowAtEveryLvl", ShowAtEveryLvl);
    v.Field("ShowProgressBar", ShowProgressBar);
    v.Field("ItemType", ItemType);
}
