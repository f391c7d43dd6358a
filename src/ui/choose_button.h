#pragma once
// A radio-style button: of all the active choose buttons, the one clicked last shows its
// selection image.
#include "flow/events/all_events.h"
#include "platform/component.h"

class Image;

class ChooseButton : public Component, public ChooseButtonEvents {
    TIFFIN_COMPONENT(ChooseButton)

    Ref<Image> m_Selected_image;  // shown while this button is the chosen one

    // Bound to the button's click.
    void ChooseButtonClicked();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void DisableSelectionImage();
    void SetSelected(bool selected);
};
