/*
 * Shows the showcase and its hint when the game state becomes ShowCaseLunchBoxes, and hides the
 * hint at the first selection.
 */
#include "showcase/show_case_set.h"

#include "flow/events/flow_events.h"
#include "flow/events/showcase_events.h"
#include "platform/fields.h"
#include "platform/game_object.h"

void ShowCaseSet::VisitFields(FieldVisitor& v) {
    v.Field("transformGobj", transformGobj);
    v.Field("tapHereGobj", tapHereGobj);
}

void ShowCaseSet::OnActivate() {
    Listen<&ShowCaseSet::OnGameStateChanged>(GameManagerEvents::s_OnStateChanged_event);
    Listen<&ShowCaseSet::DisableTutorial>(LunchBoxPlacerRaycastEvents::s_Selected_event);
}

void ShowCaseSet::OnGameStateChanged(GameState gameState) {
    if (gameState != GameState::ShowCaseLunchBoxes) return;
    SetShown(transformGobj, true);
    SetShown(tapHereGobj, true);
}

void ShowCaseSet::DisableTutorial() {
    SetShown(tapHereGobj, false);
    // Later selections no longer reach this object unless OnActivate listens again.
    StopListening<&ShowCaseSet::DisableTutorial>(LunchBoxPlacerRaycastEvents::s_Selected_event);
}
