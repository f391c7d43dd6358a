#pragma once
// Events of the game flow: game state, level loading, the day's mini-levels, save and counters.
//
// Each owner inherits its holder (`class GameManager : ..., public GameManagerEvents`), so
// `GameManager::s_OnStateChanged_event` names the event, while a listener needs only this header
// and can subscribe whether or not the owner is in the running scene.
#include "flow/events/game_state.h"
#include "flow/events/mini_level_types.h"
#include "platform/event.h"

class LunchBox;

struct GameManagerEvents {
    // Raised once per actual change of the state, with the new state.
    static inline Event<GameState> s_OnStateChanged_event{"GameManager.s_OnStateChanged_event"};
};

struct LevelLoadSystemEvents {
    static inline Event<> s_LoadLevelCompleted_Event{"LevelLoadSystem.s_LoadLevelCompleted_Event"};
};

struct MiniLevelEvents {
    // New state, and the type of the mini-level that changed.
    static inline Event<MiniLevelState, MiniLevelType> s_OnStateChanged_event{"MiniLevel.s_OnStateChanged_event"};
};

struct LevelManagerEvents {
    // Current mini-level number within the day, counted from 1.
    static inline Event<int> s_CurrentMiniLvlNum_event{"LevelManager.s_CurrentMiniLvlNum_event"};
    static inline Event<LunchBox*> s_SendLunchBox_event{"LevelManager.s_SendLunchBox_event"};
};

struct SimpleSaveSystemEvents {
    static inline Event<> s_SaveSystemUpdated_event{"SimpleSaveSystem.s_SaveSystemUpdated_event"};
};

struct ScoreManagerEvents {
    static inline Event<> s_ScoreUpdated_event{"ScoreManager.s_ScoreUpdated_event"};
};

struct GemManagerEvents {
    static inline Event<> s_GemsUpdated_event{"GemManager.s_GemsUpdated_event"};
};
