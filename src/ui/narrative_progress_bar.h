#pragma once
// The day's progress between two boxes: "DAY-" and the saved day number, one slot per mini-level
// (finished, coming, still to come) and a fill that grows by a quarter per finished box. It shows
// while the next box waits to be opened and hides while a box is played.
#include <vector>

#include "flow/events/all_events.h"
#include "platform/component.h"

class Image;
class NarrativePBSlot;
class TextLabel;

class NarrativeProgressBar : public Component {
    TIFFIN_COMPONENT(NarrativeProgressBar)

    Ref<GameObject> groupedBar_Gobj;
    Ref<GameObject> currentNarrativeUI_Gobj;
    Ref<Image> barFill_Image;
    std::vector<Ref<NarrativePBSlot>> slots;  // first mini-level first
    Ref<TextLabel> currentNarrative_text;
    int currentIndex = 0;  // the coming mini-level's slot: the number of finished ones
    float fillPerValue = 0.25f;

    void UpdateProgressBar();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    void SetCurrentIndex(int miniLevelNumber) { currentIndex = miniLevelNumber - 1; }
    void OnMiniLvlState(MiniLevelState state, MiniLevelType type);
    void OnGameStateChanged(GameState state);
    void RefreshCaption();
    void ShowBar(bool shown);
};
