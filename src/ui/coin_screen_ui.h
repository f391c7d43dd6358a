#pragma once
// The saved coin total, shown beside the win screen. It changes to the new total at the moment
// the finished day is saved.
#include "platform/component.h"

class TextLabel;

class CoinScreenUI : public Component {
    TIFFIN_COMPONENT(CoinScreenUI)

    Ref<TextLabel> m_Coins_Text;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void UpdateCoinsText_OnNextClicked();
};
