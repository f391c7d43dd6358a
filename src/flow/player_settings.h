#pragma once
// The player's own settings, kept in the save beside the progress: sound effects, music and
// vibration, each on (1) or off (0). A save from before they existed has none of the keys and
// reads as all on; nothing is written until the player changes one.
#include <string_view>

#include "platform/key_value_store.h"

namespace player_settings {

inline constexpr std::string_view kSoundEffects_Key = "SoundEffects";
inline constexpr std::string_view kMusic_Key = "Music";
inline constexpr std::string_view kVibration_Key = "Vibration";

inline bool IsOn(const KeyValueStore& store, std::string_view key) { return store.GetInt(key, 1) != 0; }
inline void Set(KeyValueStore& store, std::string_view key, bool on) { store.SetInt(key, on ? 1 : 0); }

// Whether the player hears anything: effects or music.
inline bool AnySoundOn(const KeyValueStore& store) { return IsOn(store, kSoundEffects_Key) || IsOn(store, kMusic_Key); }

// The one sound switch of a keyboard (M) and of the page: everything the player hears goes off,
// or, when all of it is off already, back on. Returns whether sound is on now.
inline bool ToggleAllSound(KeyValueStore& store) {
    const bool on = !AnySoundOn(store);
    Set(store, kSoundEffects_Key, on);
    Set(store, kMusic_Key, on);
    return on;
}

}  // namespace player_settings
