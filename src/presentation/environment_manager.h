#pragma once
// Swaps the kitchen scenery of the play days for the showcase's school when the showcase begins.
#include "flow/events/game_state.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;

class EnvironmentManager : public Component {
    TIFFIN_COMPONENT(EnvironmentManager)

    Ref<GameObject> environment1;  // the scenery of the play days
    Ref<GameObject> schoolenvironment1;  // the scenery of the showcase

    void OnGameStateChanged(GameState state);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
};
