#include "ui/choose_button.h"

#include "platform/fields.h"
#include "platform/operations.h"
#include "platform/ui/image.h"

void ChooseButton::VisitFields(FieldVisitor& v) { v.Field("m_Selected_image", m_Selected_image); }

void ChooseButton::VisitOperations(OperationVisitor& v) {
    v.Operation("ChooseButtonClicked", [this] { ChooseButtonClicked(); });
}

void ChooseButton::OnActivate() { Listen<&ChooseButton::DisableSelectionImage>(s_OnChooseButtonClick_event); }

void ChooseButton::ChooseButtonClicked() {
    // Every active choose button, this one included, drops its mark first.
    s_OnChooseButtonClick_event.Raise();
    SetSelected(true);
}

void ChooseButton::DisableSelectionImage() { SetSelected(false); }

void ChooseButton::SetSelected(bool selected) {
    // The image's own switch, not its object: the mark may sit on the button's object itself.
    if (m_Selected_image) m_Selected_image->SetEnabled(selected);
}
