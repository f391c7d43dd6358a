#pragma once
// The screen of a failed day: the score, and the continue button that replays the day.
#include "flow/events/all_events.h"
#include "platform/component.h"

class Button;
class TextLabel;

class FailScreenUI : public Component, public FailScreenUIEvents {
    TIFFIN_COMPONENT(FailScreenUI)

    Ref<TextLabel> m_FinalScore_Text;
    Ref<TextLabel> m_FinalCoins_Text;  // laid out, never filled
    Ref<Button> m_Continue_Button;

    // Bound to the continue button; the button locks after the first press.
    void ContinueButtonClicked();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
};
