/*
 * Shows the saved coin total in a label, reading it from the save system on activation and again
 * on every save update, so no copy is kept here.
 */
#include "ui/coin_screen_ui.h"

#include <string>

#include "flow/events/all_events.h"
#include "flow/simple_save_system.h"
#include "platform/fields.h"
#include "platform/ui/text_label.h"
#include "ui/screen_widgets.h"

void CoinScreenUI::VisitFields(FieldVisitor& v) { v.Field("m_Coins_Text", m_Coins_Text); }

void CoinScreenUI::OnActivate() {
    // Fills the label at once, as the event only reports later saves.
    UpdateCoinsText_OnNextClicked();
    Listen<&CoinScreenUI::UpdateCoinsText_OnNextClicked>(SimpleSaveSystemEvents::s_SaveSystemUpdated_event);
}

void CoinScreenUI::UpdateCoinsText_OnNextClicked() {
    screen_widgets::SetText(m_Coins_Text, std::to_string(SimpleSaveSystem::Read(SimpleSaveSystem::s_Coins_Key)));
}
