#pragma once
// Developer keys for recording the game's moments: P, X and F play effects, W completes the day,
// O and C open and close the active box. They act only when the run allows developer keys, so a
// player's key press never changes the flow. Several keys in one frame all act, in that order.
#include "platform/component.h"
#include "platform/ref.h"

class FeedbackPlayer;
class FieldVisitor;

class VideoMomentsControl : public Component {
    TIFFIN_COMPONENT(VideoMomentsControl)

    Ref<FeedbackPlayer> Perfect_FB;
    Ref<FeedbackPlayer> X_FB;
    Ref<FeedbackPlayer> Fail_FB;
    Ref<FeedbackPlayer> FailText_FB;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFrame() override;

private:
    Routine PlayFail();
};
