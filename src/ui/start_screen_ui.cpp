/*
 * Unlocks the start button on each activation and locks it when pressed. The press does nothing
 * else here, so starting play is left to other listeners.
 */
#include "ui/start_screen_ui.h"

#include "platform/fields.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "ui/screen_widgets.h"

void StartScreenUI::VisitFields(FieldVisitor& v) { v.Field("m_Start_Button", m_Start_Button); }

void StartScreenUI::VisitOperations(OperationVisitor& v) {
    v.Operation("StarButtonClicked", [this] { StarButtonClicked(); });
}

void StartScreenUI::OnActivate() { screen_widgets::SetInteractable(m_Start_Button, true); }

void StartScreenUI::StarButtonClicked() { screen_widgets::SetInteractable(m_Start_Button, false); }
