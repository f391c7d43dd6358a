/*
 * Turns level, mini-level and game events into one index, currentIndex, and draws the fill and the
 * slots from it. A mini-level number only stores the index; the drawing waits for WaitingForInput,
 * so the number has to arrive before that state for the right slot to show. The small bodies of
 * the slot and fill-image components live here too.
 */
#include "ui/narrative_progress_bar.h"

#include <string>

#include "flow/simple_save_system.h"
#include "platform/application.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "ui/level_progress_bar.h"
#include "ui/narrative_pb_slot.h"

void NarrativePBSlot::VisitFields(FieldVisitor& v) {
    v.Field("currentLevel", currentLevel);
    v.Field("completedLevel", completedLevel);
    v.Field("nextLevel", nextLevel);
}
void NarrativePBSlot::EnableCurrentLevel(bool status) { SetShown(currentLevel, status); }
void NarrativePBSlot::EnableCompletedLevel(bool status) { SetShown(completedLevel, status); }
void NarrativePBSlot::EnableNextLevel(bool status) { SetShown(nextLevel, status); }

void LevelProgressBar::VisitFields(FieldVisitor& v) { v.Field("fillImage", fillImage); }

void NarrativeProgressBar::VisitFields(FieldVisitor& v) {
    v.Field("groupedBar_Gobj", groupedBar_Gobj);
    v.Field("currentNarrativeUI_Gobj", currentNarrativeUI_Gobj);
    v.Field("barFill_Image", barFill_Image);
    v.Field("slots", slots);
    v.Field("currentNarrative_text", currentNarrative_text);
    v.Field("fillPerValue", fillPerValue);
}

// Draws once with the index held so far, because the events heard from here on bring only later
// changes.
void NarrativeProgressBar::OnActivate() {
    Listen<&NarrativeProgressBar::SetCurrentIndex>(LevelManagerEvents::s_CurrentMiniLvlNum_event);
    Listen<&NarrativeProgressBar::OnMiniLvlState>(MiniLevelEvents::s_OnStateChanged_event);
    Listen<&NarrativeProgressBar::OnGameStateChanged>(GameManagerEvents::s_OnStateChanged_event);
    UpdateProgressBar();
    RefreshCaption();
}

void NarrativeProgressBar::OnFrame() {
    if (!Application::DevKeys() || !Input::GetKeyDown("space")) return;
    // Runs 0, 1, 2 and so on up to 5, then back to 0.
    currentIndex = currentIndex < 5 ? currentIndex + 1 : 0;
    UpdateProgressBar();
}

void NarrativeProgressBar::RefreshCaption() {
    if (currentNarrative_text)
        currentNarrative_text->SetText("DAY-" + std::to_string(SimpleSaveSystem::Read(SimpleSaveSystem::s_DayNum_Key)));
}

void NarrativeProgressBar::ShowBar(bool shown) {
    SetShown(groupedBar_Gobj, shown);
    SetShown(currentNarrativeUI_Gobj, shown);
}

// States other than these two leave the bar as it is, shown or hidden.
void NarrativeProgressBar::OnMiniLvlState(MiniLevelState state, MiniLevelType type) {
    (void)type;
    if (state == MiniLevelState::Playing) {
        ShowBar(false);
    } else if (state == MiniLevelState::WaitingForInput) {
        ShowBar(true);
        UpdateProgressBar();
    }
}

// The caption reads the day number from the save again, so the new number must be stored before
// this state is announced.
void NarrativeProgressBar::OnGameStateChanged(GameState state) {
    if (state != GameState::NewDayLoaded) return;
    currentIndex = 0;
    RefreshCaption();
}

// With fillPerValue 0.25 and currentIndex 2 the fill is 0.5, slot 2 gets the coming look, and
// slots 0 and 1 get the finished look.
void NarrativeProgressBar::UpdateProgressBar() {
    if (barFill_Image) barFill_Image->SetFillAmount(fillPerValue * static_cast<float>(currentIndex));
    const int count = static_cast<int>(slots.size());
    // The index can lie outside the slots: a mini-level number of 0 gives -1, which marks nothing,
    // and one past the end marks every slot finished. An unset slot is skipped.
    if (currentIndex >= 0 && currentIndex < count)
        if (NarrativePBSlot* slot = slots[currentIndex].Get()) {
            slot->EnableCurrentLevel(true);
            slot->EnableNextLevel(false);
        }
    // Slots after the coming one keep the look they were authored with: the next look.
    for (int i = 0; i < currentIndex && i < count; ++i)
        if (NarrativePBSlot* slot = slots[i].Get()) {
            slot->EnableCompletedLevel(true);
            slot->EnableCurrentLevel(false);
            slot->EnableNextLevel(false);
        }
}
