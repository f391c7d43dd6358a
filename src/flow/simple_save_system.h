#pragma once
// The player's progress: five integer keys in the key-value store, created on the first run and
// advanced when a finished day is left through the win screen.
#include <functional>
#include <string>
#include <string_view>

#include "flow/events/all_events.h"
#include "flow/generic_singleton.h"

class SimpleSaveSystem : public GenericSingleton<SimpleSaveSystem>, public SimpleSaveSystemEvents {
    TIFFIN_COMPONENT(SimpleSaveSystem)

    static inline const std::string s_GlobalLvlNumber_Key = "GlobalLevelNumber";
    static inline const std::string s_DayNum_Key = "DayNumber";
    static inline const std::string s_SceneIndex_Key = "SceneIndex";
    static inline const std::string s_Coins_Key = "Coins";
    static inline const std::string s_MiniLvlNum_Key = "MiniLevelNumber";

    static constexpr int kDefaultGlobalLvlNumber = 1;
    static constexpr int kDefaultDayNumber = 1;
    static constexpr int kDefaultSceneIndex = 1;
    static constexpr int kDefaultCoins = 0;
    static constexpr int kDefaultMiniLvlNumber = 1;

    // Day scenes cycle through build indices 1..10.
    static constexpr int kLastDayScene = 10;

    int savable_GlobalLvlNumber = 0;
    int savable_DayNumber = 0;
    int savable_SceneIndex = 0;
    int savable_Coins = 0;
    int savable_MiniLvlNumber = 0;
    int globalLvlNum_Visualize = 0;

    int MiniLvlNum() const { return m_MiniLvlNum; }

    void SaveGlobalLvlNum();
    int CurrentGlobalLvlNum() const;
    void DeleteSavedData();
    void QuickSaveMiniLvlNum();

    // Stored value or its default, as every reader of these keys does.
    static int Read(const std::string& key);

    // What is wrong with `value` under one of the five keys, in plain words ("below 1"), or empty
    // when it is a value the game can play on. Other keys are never wrong.
    static std::string ValueProblem(std::string_view key, int value);
    // How many boxes the day scene of each build index has (1..10), so that a damaged global level
    // number can be worked out again from the day and the box. Unset (tests): a box count of 0.
    static void SetDayLengths(std::function<int(int sceneIndex)> boxesOfScene);

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void CreateKeySlots();
    // Values beyond their key's range take the default (the global level number: the one the day
    // and box give), each with a warning that names the key; the rest of the save stays.
    void RepairKeys();
    void ResetAllMemberSavables();
    void SaveOnNextClicked();
    void SetDayNumberTobeSaved();
    void SetSceneIndexTobeSaved();
    void SetCoinsTobeSaved();
    void Save();

    int m_MiniLvlNum = 0;
};
