// The cues of the sounds file: the raise of a cue's event queues the cue's sound, picked by the
// event's arguments where the cue names them, for as long as the listener lives.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/sound_cue_events.h"
#include "content/asset_errors.h"
#include "content/sound_library.h"
#include "flow/events/box_events.h"
#include "flow/events/placing_events.h"
#include "platform/feedback/feedback_queue.h"

namespace {

std::vector<std::string> QueuedClips() {
    std::vector<std::string> clips;
    for (const PlayedFeedback& f : FeedbackQueue::Get().Drain())
        if (const auto* sound = std::get_if<PlayedSound>(&f.step)) clips.push_back(sound->clip);
    return clips;
}

class SoundCues : public ::testing::Test {
protected:
    void SetUp() override {
        FeedbackQueue::Get().SetEnabled(true);
        FeedbackQueue::Get().Drain();
    }
    void TearDown() override { FeedbackQueue::Get().SetEnabled(false); }
};

TEST_F(SoundCues, AnEventPlaysItsCuesSoundByItsArgumentsUntilTheListenerGoes) {
    AssetErrors errors;
    const SoundBank bank = LoadSoundBank(TIFFIN_SOURCE_ASSETS, errors);
    ASSERT_TRUE(errors.empty()) << errors.Joined();
    auto& undo = FoodPlacerEvents::s_UndoButtonClicked_event;
    auto& praise = PerfectionCheckerEvents::s_Perfection_event;
    const size_t listenersBefore = undo.ListenerCount() + praise.ListenerCount();
    {
        const SoundCueListener cues(bank.cues);
        undo.Raise();
        praise.Raise("Wow");
        praise.Raise("Glorious");
        praise.Raise("no such word");
        EXPECT_EQ(QueuedClips(), (std::vector<std::string>{"undo", "praise_wow", "praise_glorious"}));
    }
    EXPECT_EQ(undo.ListenerCount() + praise.ListenerCount(), listenersBefore);
    undo.Raise();
    praise.Raise("Wow");
    EXPECT_TRUE(QueuedClips().empty());
}

}  // namespace
