#pragma once
// One mini-level's slot on the day's progress bar, with its three looks.
#include "platform/component.h"

class NarrativePBSlot : public Component {
    TIFFIN_COMPONENT(NarrativePBSlot)

    Ref<GameObject> currentLevel;  // the box coming next
    Ref<GameObject> completedLevel;  // a finished box
    Ref<GameObject> nextLevel;  // a box still to come

    void EnableCurrentLevel(bool status);
    void EnableCompletedLevel(bool status);
    void EnableNextLevel(bool status);

    void VisitFields(FieldVisitor& v) override;
};
