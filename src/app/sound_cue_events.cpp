/*
 * Turns raised game events into queued sound entries. One event list, walked by ForEachCueable,
 * serves both the check of a loaded bank's cue names and the listener's subscriptions, so the two
 * cannot disagree. The constructor makes a Hook for an event only if some cue names it; a raise
 * then goes through Hook::On, which puts the arguments into text, to Hook::Heard, which pushes an
 * entry for each matching cue.
 */
#include "app/sound_cue_events.h"

#include <algorithm>
#include <type_traits>

#include "content/asset_errors.h"
#include "content/sound_library.h"
#include "flow/events/all_events.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_queue.h"

namespace {

// Calls `each` with every event a cue may follow.
template <class F>
void ForEachCueable(F&& each) {
    each(FoodPlacerRaycastEvents::s_OnFoodItemSet_Selected_event);
    each(FoodPlacerRaycastEvents::s_OnFoodItemSet_UnSelected_event);
    each(FoodPlacerEvents::s_UndoButtonClicked_event);
    each(FoodPlacerEvents::s_ReloadButtonClicked_event);
    each(PerfectionCheckerEvents::s_Perfection_event);
    each(OverFlowColliderEvents::s_Overflowing_event);
    each(SpecialItemPlacerEvents::s_SpecialItemPicked_event);
    each(InsideBoxPlacementCollidersEvents::s_AllPlacementsCompleted_event);
    each(UnlockablePoperEvents::s_PopupsOpned_event);
    each(UnlockableProgressBarEvents::s_BarFilled_event);
    each(UnlockableProgressBarEvents::s_BarFilledCompletely_event);
    each(UnlockableItemPopEvents::s_Unlocked_event);
    each(LunchBoxPlacerRaycastEvents::s_Selected_event);
    each(WinScreenUIEvents::s_WinScreenEnabled_event);
    each(WinScreenUIEvents::s_NextButtonClicked_event);
    each(FailScreenUIEvents::s_ContinueButtonClick_Event);
    each(ChooseButtonEvents::s_OnChooseButtonClick_event);
}

}  // namespace

const std::vector<std::string_view>& CueableEvents() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        ForEachCueable([&out](auto& event) { out.push_back(event.Name()); });
        return out;
    }();
    return names;
}

void CheckCueEvents(const SoundBank& bank, AssetErrors& errors) {
    const auto& known = CueableEvents();
    // The loop goes on past a bad cue, so one check reports them all; the index becomes part of
    // the path, as in "/cues/2/event" for the third cue.
    for (size_t i = 0; i < bank.cues.size(); ++i)
        if (std::find(known.begin(), known.end(), bank.cues[i].event) == known.end())
            errors.Add(kSoundsFile, "/cues/" + std::to_string(i) + "/event",
                       "names no event a cue can follow: \"" + bank.cues[i].event + "\"");
}

// One event listened to, for as long as the hook lives, and its cues.
struct SoundCueListener::Hook {
    std::vector<const SoundCue*> cues;
    bool matchesArgs = false;  // some cue plays only with certain arguments
    // Declared last so that it is destroyed first, while the cues it leads to still exist.
    Subscription listening;

    void Heard(const std::string& args) const {
        const Engine* engine = Engine::TryGet();
        for (const SoundCue* cue : cues) {
            // A cue without arguments plays on every raise, one with arguments only on an exact
            // text match: a raise heard as "A" plays both a plain cue and one asking for "A", but
            // not one asking for "B".
            if (!cue->args.empty() && cue->args != args) continue;
            PlayedFeedback entry;
            entry.playerPath = "cue:" + cue->event;
            entry.startTime = engine ? engine->time() : 0.0;
            entry.step = PlayedSound{cue->sound, cue->volume, cue->pitch, {}};
            FeedbackQueue::Get().Push(std::move(entry));
        }
    }
    template <class... Args>
    static void On(void* self, Args... args) {
        // If any argument is a pointer the text stays empty, so cues that ask for arguments stay
        // silent on that event.
        const auto* hook = static_cast<Hook*>(self);
        // Arguments are matched as the trace writes them; objects (a food set) are not matched.
        if constexpr ((std::is_pointer_v<Args> || ...)) hook->Heard({});
        else hook->Heard(hook->matchesArgs ? TraceArgs(args...) : std::string());
    }
};

namespace {
template <class... Args>
Subscription ListenFor(Event<Args...>& event, SoundCueListener::Hook* hook) {
    return event.template Listen<&SoundCueListener::Hook::On<Args...>>(hook);
}
}  // namespace

SoundCueListener::SoundCueListener(std::vector<SoundCue> cues) : m_cues(std::move(cues)) {
    ForEachCueable([this](auto& event) {
        auto hook = std::make_unique<Hook>();
        for (const SoundCue& c : m_cues)
            if (c.event == event.Name()) {
                // Points into m_cues, which must not grow or be reassigned while hooks exist.
                hook->cues.push_back(&c);
                hook->matchesArgs = hook->matchesArgs || !c.args.empty();
            }
        if (hook->cues.empty()) return;
        // The hook is on the heap, so this address survives the move into m_hooks and that
        // vector's growth.
        hook->listening = ListenFor(event, hook.get());
        m_hooks.push_back(std::move(hook));
    });
}

// Defined here because Hook is incomplete in the header and unique_ptr needs the whole type to
// delete it.
SoundCueListener::~SoundCueListener() = default;
