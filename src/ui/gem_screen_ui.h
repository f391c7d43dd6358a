#pragma once
// A gem counter. Gems are never granted in play, so it keeps the text it was laid out with.
#include "platform/component.h"

class TextLabel;

class GemScreenUI : public Component {
    TIFFIN_COMPONENT(GemScreenUI)

    Ref<TextLabel> m_Gems_Text;  // laid out, never filled

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void UpdateGemsText_OnNextClicked() {}
};
