#pragma once
// The showcase set: shown with its "tap here" hint when the showcase begins; the hint goes at the
// first selection and does not come back in the same phase.
#include "flow/events/game_state.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;

class ShowCaseSet : public Component {
    TIFFIN_COMPONENT(ShowCaseSet)

    Ref<GameObject> transformGobj;  // what holds the showcase
    Ref<GameObject> tapHereGobj;  // the hint

    void OnGameStateChanged(GameState gameState);
    void DisableTutorial();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
};
