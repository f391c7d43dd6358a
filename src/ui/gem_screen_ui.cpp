/*
 * Exposes the gem label as a field and hears the win screen's next press, which changes nothing
 * here.
 */
#include "ui/gem_screen_ui.h"

#include "flow/events/all_events.h"
#include "platform/fields.h"
#include "platform/ui/text_label.h"

void GemScreenUI::VisitFields(FieldVisitor& v) { v.Field("m_Gems_Text", m_Gems_Text); }

void GemScreenUI::OnActivate() { Listen<&GemScreenUI::UpdateGemsText_OnNextClicked>(WinScreenUIEvents::s_NextButtonClicked_event); }
