#pragma once
// A title screen with a start button. The game state never shows it; a binding may.
#include "platform/component.h"

class Button;

class StartScreenUI : public Component {
    TIFFIN_COMPONENT(StartScreenUI)

    Ref<Button> m_Start_Button;

    // Bound to the start button; locks it.
    void StarButtonClicked();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
};
