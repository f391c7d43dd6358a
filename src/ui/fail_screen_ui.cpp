/*
 * Shows the current score on activation and turns a press of the continue button into an event.
 * The press locks the button, and the next activation unlocks it.
 */
#include "ui/fail_screen_ui.h"

#include <string>

#include "flow/counters.h"
#include "platform/fields.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "ui/screen_widgets.h"

void FailScreenUI::VisitFields(FieldVisitor& v) {
    v.Field("m_FinalScore_Text", m_FinalScore_Text);
    v.Field("m_FinalCoins_Text", m_FinalCoins_Text);
    v.Field("m_Continue_Button", m_Continue_Button);
}

void FailScreenUI::VisitOperations(OperationVisitor& v) {
    v.Operation("ContinueButtonClicked", [this] { ContinueButtonClicked(); });
}

void FailScreenUI::OnActivate() {
    screen_widgets::SetInteractable(m_Continue_Button, true);
    // Copied once, so the failed day's score must still be in place when the screen is activated.
    screen_widgets::SetText(m_FinalScore_Text, std::to_string(ScoreManager::Instance()->CurrentScore));
}

void FailScreenUI::ContinueButtonClicked() {
    s_ContinueButtonClick_Event.Raise();
    screen_widgets::SetInteractable(m_Continue_Button, false);
}
