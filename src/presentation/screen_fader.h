#pragma once
// A screen cover that fades in when a mini-level completes and out when the next one waits for
// the player. It lives for the whole run (so a new day fades out from the last day's completion);
// its canvas shows during a day and hides for the showcase and the win screen.
#include <cstdint>

#include "flow/events/game_state.h"
#include "flow/events/mini_level_types.h"
#include "flow/generic_singleton.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class FeedbackPlayer;
class FieldVisitor;

enum class ScreenFaderState : int32_t {
    none = 0,
    Showing = 1,  // the cover is shown or fading in
    UnShowing = 2,  // the cover is hidden or fading out
};
TIFFIN_ENUM_NAMES(ScreenFaderState, none, Showing, UnShowing)

class ScreenFader : public GenericSingleton<ScreenFader> {
    TIFFIN_COMPONENT(ScreenFader)

    Ref<GameObject> canvas;
    ScreenFaderState State = ScreenFaderState::none;
    Ref<FeedbackPlayer> show_FB;
    Ref<FeedbackPlayer> unshow_FB;

    void OnMiniLevelStateChanged(MiniLevelState state, MiniLevelType type);
    void OnGameStateChanged(GameState state);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
};
