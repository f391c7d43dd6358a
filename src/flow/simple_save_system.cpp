#include "flow/simple_save_system.h"

#include "flow/counters.h"
#include "platform/key_value_store.h"
#include "platform/log.h"

namespace {
KeyValueStore& Store() { return Engine::Get().store(); }

struct KeyDefault {
    const std::string& key;
    int value;
};
const KeyDefault kKeys[] = {
    {SimpleSaveSystem::s_GlobalLvlNumber_Key, SimpleSaveSystem::kDefaultGlobalLvlNumber},
    {SimpleSaveSystem::s_DayNum_Key, SimpleSaveSystem::kDefaultDayNumber},
    {SimpleSaveSystem::s_SceneIndex_Key, SimpleSaveSystem::kDefaultSceneIndex},
    {SimpleSaveSystem::s_Coins_Key, SimpleSaveSystem::kDefaultCoins},
    {SimpleSaveSystem::s_MiniLvlNum_Key, SimpleSaveSystem::kDefaultMiniLvlNumber},
};
}  // namespace

int SimpleSaveSystem::Read(const std::string& key) {
    for (const KeyDefault& k : kKeys)
        if (k.key == key) return Store().GetInt(key, k.value);
    return Store().GetInt(key, 0);
}

void SimpleSaveSystem::OnActivate() {
    Listen<&SimpleSaveSystem::ResetAllMemberSavables>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event);
    Listen<&SimpleSaveSystem::SaveOnNextClicked>(WinScreenUIEvents::s_NextButtonClicked_event);
}

void SimpleSaveSystem::OnFirstFrame() {
    CreateKeySlots();
    globalLvlNum_Visualize = Read(s_GlobalLvlNumber_Key);
}

void SimpleSaveSystem::CreateKeySlots() {
    KeyValueStore& store = Store();
    for (const KeyDefault& k : kKeys)
        if (!store.HasKey(k.key)) store.SetInt(k.key, k.value);
}

void SimpleSaveSystem::ResetAllMemberSavables() {
    savable_GlobalLvlNumber = savable_DayNumber = savable_SceneIndex = savable_Coins = savable_MiniLvlNumber = 0;
}

void SimpleSaveSystem::SaveGlobalLvlNum() {
    const int next = SaturatingAdd(Read(s_GlobalLvlNumber_Key), 1);
    savable_GlobalLvlNumber = next;
    Store().SetInt(s_GlobalLvlNumber_Key, next);
    globalLvlNum_Visualize = Read(s_GlobalLvlNumber_Key);
}

int SimpleSaveSystem::CurrentGlobalLvlNum() const { return Read(s_GlobalLvlNumber_Key); }

void SimpleSaveSystem::DeleteSavedData() {
    Store().DeleteAll();
    Log::Info("Deleted Saved Data");
}

void SimpleSaveSystem::QuickSaveMiniLvlNum() {
    Store().SetInt(s_MiniLvlNum_Key, m_MiniLvlNum);
    Log::Info("Quick Save MiniLvl");
}

void SimpleSaveSystem::SaveOnNextClicked() {
    SetDayNumberTobeSaved();
    SetSceneIndexTobeSaved();
    SetCoinsTobeSaved();
    Store().SetInt(s_MiniLvlNum_Key, 1);
    Save();
}

void SimpleSaveSystem::SetDayNumberTobeSaved() { savable_DayNumber = SaturatingAdd(Read(s_DayNum_Key), 1); }

void SimpleSaveSystem::SetSceneIndexTobeSaved() {
    int n = SaturatingAdd(Read(s_SceneIndex_Key), 1);
    if (n >= kLastDayScene + 1) n = 1;
    savable_SceneIndex = n;
}

void SimpleSaveSystem::SetCoinsTobeSaved() { savable_Coins = SaturatingAdd(Read(s_Coins_Key), CoinManager::Instance()->CurrentCoins); }

void SimpleSaveSystem::Save() {
    KeyValueStore& store = Store();
    store.SetInt(s_DayNum_Key, savable_DayNumber);
    store.SetInt(s_SceneIndex_Key, savable_SceneIndex);
    store.SetInt(s_Coins_Key, savable_Coins);
    store.Flush();
    s_SaveSystemUpdated_event.Raise();
}
