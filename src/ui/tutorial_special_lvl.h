#pragma once
// In a special level: a hint when the box's first layer of outlines starts, gone at the first
// pick. Only the scene's first special box shows it.
#include <vector>

#include "platform/component.h"

class TutorialSpecialLvl : public Component {
    TIFFIN_COMPONENT(TutorialSpecialLvl)

    std::vector<Ref<GameObject>> specialItemsTuts;  // the first is the one shown

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void EnableTutorail();
    void DisableTutorial();

    bool m_shown = false;
};
