#include "ui/active_screen_ui.h"

#include <string>

#include "flow/counters.h"
#include "flow/simple_save_system.h"
#include "platform/fields.h"
#include "platform/ui/text_label.h"
#include "ui/screen_widgets.h"

void ActiveScreenUI::VisitFields(FieldVisitor& v) {
    v.Field("m_Level_Text", m_Level_Text);
    v.Field("m_Score_Text", m_Score_Text);
}

void ActiveScreenUI::OnActivate() {
    Listen<&ActiveScreenUI::UpdateScoreText>(ScoreManagerEvents::s_ScoreUpdated_event);
    // A freshly shown bar reads the score as it stands: 0 after a day's load, or what a restarted
    // box kept.
    screen_widgets::SetText(m_Score_Text, std::to_string(ScoreManager::HasInstance() ? ScoreManager::Instance()->CurrentScore : 0));
    screen_widgets::SetText(m_Level_Text, "Level- " + std::to_string(SimpleSaveSystem::Read(SimpleSaveSystem::s_DayNum_Key)));
}

void ActiveScreenUI::UpdateScoreText() { screen_widgets::SetText(m_Score_Text, std::to_string(ScoreManager::Instance()->CurrentScore)); }
