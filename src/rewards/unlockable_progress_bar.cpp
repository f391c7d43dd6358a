/*
 * Works out how full a reward's bar should be and moves its fill and label there a little each
 * frame. SetTargetFill changes only the targets; the current values are kept, so growth resumes
 * from them at the next popup. One event reports the stop or the completion, and callOnce then
 * holds back further reports until activation clears it.
 */
#include "rewards/unlockable_progress_bar.h"

#include <cmath>
#include <string>

#include "platform/application.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {
// Round to nearest, halves to the even neighbour (the default floating-point rounding).
float RoundHalfEven(float v) { return std::nearbyint(v); }
}  // namespace

void UnlockableProgressBar::VisitFields(FieldVisitor& v) {
    v.Field("barFillImage", barFillImage);
    v.Field("maskImage", maskImage);
    v.Field("boxImage", boxImage);
    v.Field("progressText", progressText);
    v.Field("itemTextGobj", itemTextGobj);
    v.Field("fillValuePerIndex", fillValuePerIndex);
    v.Field("fillPercentPerIndex", fillPercentPerIndex);
}

float UnlockableProgressBar::TargetPercent(int showFrom, int unlockAt, int currentminiLvl) {
    const int steps = unlockAt - showFrom + 1;
    // The scene check refuses such a reward; should one get through, it counts as reached.
    if (steps <= 0) return 100.0f;
    // Counts the current level as done: 1 to 8 at level 3 is 12.5 * 3 = 37.5, which rounds to 38,
    // while level 1 gives 12.5 and rounds to 12. Levels outside the range are not clamped.
    const float p = (100.0f / static_cast<float>(steps)) * static_cast<float>(currentminiLvl - showFrom + 1);
    return RoundHalfEven(p);
}

void UnlockableProgressBar::SetTargetFill(int showFrom, int unlockAt, int currentminiLvl) {
    targetFillPercent = TargetPercent(showFrom, unlockAt, currentminiLvl);
    // Taken from the rounded percentage, so the picture and the label aim at the same point: 67
    // gives 0.67.
    targetFillValue = targetFillPercent / 100.0f;
}

void UnlockableProgressBar::UpdateProgressBar() {
    const float dt = static_cast<float>(Engine::Get().deltaTime());
    // Each value grows while it is at or below its target, so it stops within one step above it.
    if (targetFillValue >= currentFillValue) currentFillValue += fillValuePerIndex * dt;
    if (barFillImage) barFillImage->SetFillAmount(currentFillValue);
    if (targetFillPercent >= currentFillPercent) currentFillPercent += fillPercentPerIndex * dt;
    if (progressText) progressText->SetText(std::to_string(static_cast<int>(RoundHalfEven(currentFillPercent))) + "%");

    // Tested before the plain stop, so a bar whose target is 100 reports completion and not both
    // events.
    if (currentFillPercent >= 100.0f && !callOnce) {
        s_BarFilledCompletely_event.Raise();
        if (boxImage) boxImage->SetEnabled(false);
        if (progressText) progressText->SetEnabled(false);
        if (maskImage) maskImage->SetEnabled(false);
        SetShown(itemTextGobj, true);
        callOnce = true;
    } else if (currentFillPercent >= targetFillPercent && currentFillPercent > 0.0f && currentFillPercent < 100.0f && !callOnce) {
        s_BarFilled_event.Raise();
        callOnce = true;
    }

    if (Application::DevKeys() && Input::GetKeyDown("space")) {
        // Lets the bar report again. The index climbs from 0 to 5, and the sixth press empties the
        // bar and starts over.
        callOnce = false;
        if (currentIndex > 4) {
            currentIndex = 0;
            currentFillValue = targetFillValue = 0.0f;
            currentFillPercent = targetFillPercent = 0.0f;
        } else {
            ++currentIndex;
        }
    }
}
