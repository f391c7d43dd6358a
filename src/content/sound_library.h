#pragma once
// The sounds, tunes and cues of assets/sounds.json:
//
//   { "sounds": { "pop": { "volume": 0.8, "notes": [ { "wave": "sine", "freq": 320, "to": 840, "glide": 28,
//                                                       "length": 0.14, "decay": 26, "partials": [[1, 1], [2, 0.2]] } ] } },
//     "music":  { "day": { "tempo": 112, "volume": 0.4,
//                          "melody": { "instrument": { "wave": "triangle", "decay": 3 }, "notes": ["C5", "E5:2", "-"] },
//                          "bass":   { "instrument": { "wave": "sine", "decay": 2 }, "notes": ["C3:4"] } } },
//     "cues":   [ { "event": "FoodPlacer.s_UndoButtonClicked_event", "sound": "undo", "volume": 0.8 },
//                 { "event": "PerfectionChecker.s_Perfection_event", "args": ["Great"], "sound": "praise_great" } ] }
//
// A feedback player's sound step names one of "sounds" by its clip, a button its "clickSound"
// ("button" unless it says), a cue its "sound". The validator checks every name, so a sound that
// would be missing at play time is an asset error.
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "platform/sound/synth.h"

inline constexpr const char* kSoundsFile = "sounds.json";
inline constexpr const char* kButtonSound = "button";  // what a button sounds unless it names another

// Reads assets/sounds.json; problems go to `errors` (the bank holds what was good).
SoundBank LoadSoundBank(const std::string& assetsDir, AssetErrors& errors);

// Reports every sound step of a feedback player and every button's click sound in `doc` (a scene
// or prefab document, file `file`) that names no sound of `bank`.
void CheckSoundReferences(const nlohmann::json& doc, const std::string& file, const SoundBank& bank, AssetErrors& errors);
