/*
 * Listens for the game state event and, at the showcase, hides one scenery object and shows the
 * other; nothing here swaps them back, and other states are ignored.
 */
#include "presentation/environment_manager.h"

#include "flow/events/flow_events.h"
#include "platform/fields.h"
#include "platform/game_object.h"

void EnvironmentManager::VisitFields(FieldVisitor& v) {
    v.Field("environment1", environment1);
    v.Field("schoolenvironment1", schoolenvironment1);
}

void EnvironmentManager::OnActivate() { Listen<&EnvironmentManager::OnGameStateChanged>(GameManagerEvents::s_OnStateChanged_event); }

void EnvironmentManager::OnGameStateChanged(GameState state) {
    if (state != GameState::ShowCaseLunchBoxes) return;
    SetShown(environment1, false);
    SetShown(schoolenvironment1, true);
}
