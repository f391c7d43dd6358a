#pragma once
// The player's progress: five integer keys in the key-value store, created on the first run and
// advanced when a finished day is left through the win screen.
#include <string>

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

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void CreateKeySlots();
    void ResetAllMemberSavables();
    void SaveOnNextClicked();
    void SetDayNumberTobeSaved();
    void SetSceneIndexTobeSaved();
    void SetCoinsTobeSaved();
    void Save();

    int m_MiniLvlNum = 0;
};
