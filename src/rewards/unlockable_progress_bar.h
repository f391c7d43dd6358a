#pragma once
// The progress bar of a reward's popup. It grows from where it last stopped to the step of the
// mini-level just finished, then reports once that it has stopped there (s_BarFilled_event) or
// that it has reached 100 % (s_BarFilledCompletely_event), when its frame and label give way to
// the reward's caption.
//
// The step of a reward shown from `showFrom` to `unlockAt` is an equal share per mini-level in
// single precision, rounded halves to even: 1 to 3 gives 33, 67, 100.
#include "flow/events/rewards_events.h"
#include "platform/component.h"

class Image;
class TextLabel;

class UnlockableProgressBar : public Component, public UnlockableProgressBarEvents {
    TIFFIN_COMPONENT(UnlockableProgressBar)

    Ref<Image> barFillImage;
    Ref<Image> maskImage;
    Ref<Image> boxImage;
    Ref<TextLabel> progressText;
    Ref<GameObject> itemTextGobj;
    int currentIndex = 0;  // the developer shortcut's step
    float fillValuePerIndex = 0.5f;  // fill amount per second
    float targetFillValue = 0.0f;
    float currentFillValue = 0.0f;
    float fillPercentPerIndex = 50.0f;  // percent per second
    float targetFillPercent = 0.0f;
    float currentFillPercent = 0.0f;
    bool callOnce = false;

    void SetTargetFill(int showFrom, int unlockAt, int currentminiLvl);
    // The percentage SetTargetFill aims at.
    static float TargetPercent(int showFrom, int unlockAt, int currentminiLvl);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override { callOnce = false; }
    void OnFrame() override { UpdateProgressBar(); }

private:
    void UpdateProgressBar();
};
