#pragma once
// The screen at the end of a day: the day's coins, and the next button that saves the progress
// and moves on to the next day.
#include <vector>

#include "flow/events/all_events.h"
#include "platform/component.h"

class Button;
class FeedbackPlayer;
class Image;
class TextLabel;

class WinScreenUI : public Component, public WinScreenUIEvents {
    TIFFIN_COMPONENT(WinScreenUI)

    Ref<TextLabel> m_FinalCoins_Text;
    Ref<Button> m_Next_Button;
    std::vector<Ref<Image>> collectingCoins_Images;  // the coins that fly when next is pressed
    Ref<Image> collectiongCoinRePos_Image;  // where those coins start
    Ref<FeedbackPlayer> coinsUpdated_FB;

    // Bound to the next button. The button locks at once; 2 s later the day is left.
    void NextButtonClicked();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    Routine DelayOnNextClicked();
    void ResetCoinImages();
};
