#pragma once
// The events a cue of sounds.json may follow, and the listener that plays the cues' sounds: while
// installed, a raise of a cue's event (with the cue's arguments, as the trace writes them, when the
// cue names any) queues the cue's sound for the window as a feedback player's sound step is queued.
// Nothing is traced and no random number is drawn, so a run sounds different only to the ear.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/synth.h"

// Every event name a cue may give.
const std::vector<std::string_view>& CueableEvents();
// Reports every cue of `bank` whose event no cue can follow (sounds.json, /cues/N/event).
class AssetErrors;
void CheckCueEvents(const SoundBank& bank, AssetErrors& errors);

class SoundCueListener {
public:
    explicit SoundCueListener(std::vector<SoundCue> cues);
    ~SoundCueListener();
    SoundCueListener(const SoundCueListener&) = delete;
    SoundCueListener& operator=(const SoundCueListener&) = delete;

    struct Hook;

private:
    std::vector<SoundCue> m_cues;
    std::vector<std::unique_ptr<Hook>> m_hooks;
};
