#pragma once
// The bar shown while a day is played: which day it is, and the score.
#include "platform/component.h"

class TextLabel;

class ActiveScreenUI : public Component {
    TIFFIN_COMPONENT(ActiveScreenUI)

    Ref<TextLabel> m_Level_Text;
    Ref<TextLabel> m_Score_Text;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void UpdateScoreText();
};
