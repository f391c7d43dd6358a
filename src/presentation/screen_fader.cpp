/*
 * Plays the cover's fades on mini-level events and switches its canvas on game state events, with
 * State remembering whether a completion still has to be faded out.
 */
#include "presentation/screen_fader.h"

#include "flow/events/flow_events.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"

void ScreenFader::VisitFields(FieldVisitor& v) {
    v.Field("canvas", canvas);
    v.Field("show_FB", show_FB);
    v.Field("unshow_FB", unshow_FB);
}

void ScreenFader::OnActivate() {
    Listen<&ScreenFader::OnMiniLevelStateChanged>(MiniLevelEvents::s_OnStateChanged_event);
    Listen<&ScreenFader::OnGameStateChanged>(GameManagerEvents::s_OnStateChanged_event);
}

void ScreenFader::OnMiniLevelStateChanged(MiniLevelState state, MiniLevelType) {
    if (state == MiniLevelState::Completed) {
        if (show_FB) show_FB->PlayFeedbacks();
        // Set even without a feedback to play, so the next wait for input still counts as
        // following a completion.
        State = ScreenFaderState::Showing;
    } else if (state == MiniLevelState::WaitingForInput && State == ScreenFaderState::Showing) {
        // The first box after the game starts meets `none` and has nothing to fade out.
        if (unshow_FB) unshow_FB->PlayFeedbacks();
        // Leaving Showing makes a repeated wait for input do nothing until another mini-level
        // completes.
        State = ScreenFaderState::UnShowing;
    }
}

void ScreenFader::OnGameStateChanged(GameState state) {
    if (!canvas) return;
    if (state == GameState::NewDayLoaded) canvas->SetActive(true);
    else if (state == GameState::ShowCaseLunchBoxes || state == GameState::DayCompleted) canvas->SetActive(false);
}
