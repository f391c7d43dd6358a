/*
 * Keeps the five progress numbers in the key-value store. On the first frame, damaged values are
 * repaired and absent keys filled in; after that Read supplies a value or its default. The win
 * screen's next button first works out the following day, scene and coin total in the savable
 * fields, then Save writes them out together. The global level number moves separately, through
 * SaveGlobalLvlNum, which LevelManager calls for each finished box.
 */
#include "flow/simple_save_system.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "flow/counters.h"
#include "platform/key_value_store.h"
#include "platform/log.h"

namespace {
KeyValueStore& Store() { return Engine::Get().store(); }

// The key is a reference to the static string itself, not a copy; RepairKeys compares its address
// to pick out the global level number.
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

std::function<int(int)>& DayLengths() {
    // Built on first use, so the lengths can be set before a SimpleSaveSystem exists. It stays
    // empty until SetDayLengths fills it.
    static std::function<int(int)> lengths;
    return lengths;
}

int SimpleSaveSystem::Read(const std::string& key) {
    for (const KeyDefault& k : kKeys)
        if (k.key == key) return Store().GetInt(key, k.value);
    return Store().GetInt(key, 0);
}

void SimpleSaveSystem::OnActivate() {
    Listen<&SimpleSaveSystem::ResetAllMemberSavables>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event);
    Listen<&SimpleSaveSystem::SaveOnNextClicked>(WinScreenUIEvents::s_NextButtonClicked_event);
}

void SimpleSaveSystem::SetDayLengths(std::function<int(int)> boxesOfScene) { DayLengths() = std::move(boxesOfScene); }

std::string SimpleSaveSystem::ValueProblem(std::string_view key, int value) {
    // No upper limit is checked for the box number, since it depends on the day's scene;
    // LevelManager compares it with its own list when the day starts.
    if (key == s_GlobalLvlNumber_Key || key == s_DayNum_Key || key == s_MiniLvlNum_Key)
        return value < 1 ? "is " + std::to_string(value) + ", below 1" : std::string();
    if (key == s_SceneIndex_Key)
        return value < 1 || value > kLastDayScene
                   ? "is " + std::to_string(value) + ", not a day scene from 1 to " + std::to_string(kLastDayScene)
                   : std::string();
    if (key == s_Coins_Key) return value < 0 ? "is " + std::to_string(value) + ", below 0" : std::string();
    return {};
}

void SimpleSaveSystem::OnFirstFrame() {
    // Repair must come before the slots are created: once CreateKeySlots had put in the default, a
    // lost global level number could no longer be told from a real one.
    RepairKeys();
    CreateKeySlots();
    globalLvlNum_Visualize = Read(s_GlobalLvlNumber_Key);
}

void SimpleSaveSystem::CreateKeySlots() {
    KeyValueStore& store = Store();
    for (const KeyDefault& k : kKeys)
        if (!store.HasKey(k.key)) store.SetInt(k.key, k.value);
}

void SimpleSaveSystem::RepairKeys() {
    KeyValueStore& store = Store();
    // Any entry at all marks an existing save, so a missing global number there counts as lost
    // rather than not yet created.
    const bool found = !store.Entries().empty();
    for (const KeyDefault& k : kKeys) {
        // The global number is left for later because it is derived from the day and box, which
        // this loop has to put right first.
        if (!store.HasKey(k.key) || &k.key == &s_GlobalLvlNumber_Key) continue;
        const std::string problem = ValueProblem(k.key, store.GetInt(k.key, k.value));
        if (problem.empty()) continue;
        Log::Warning("Save key \"" + k.key + "\" " + problem + ": it takes its default, " + std::to_string(k.value));
        store.SetInt(k.key, k.value);
    }
    // The number of the box being played over the whole game follows from the day and the box: the
    // boxes of every earlier day (scenes run 1..10 in turn from day 1) and this day's own.
    const bool missing = !store.HasKey(s_GlobalLvlNumber_Key);
    const std::string problem = missing ? "is missing" : ValueProblem(s_GlobalLvlNumber_Key, store.GetInt(s_GlobalLvlNumber_Key, 1));
    if (problem.empty() || (missing && !found)) return;  // a first run starts at its default
    // Example: on day 13, box 2, with 40 boxes in a full cycle and 4 and 3 in scenes 1 and 2, 12
    // days have passed. That is one cycle (40) plus two scenes (7), so 47 boxes came before and
    // the number is 49. Without day lengths it is just the box number. The sum is 64-bit because a
    // huge day number could overflow an int before the clamp.
    int64_t before = 0;
    if (const auto& lengths = DayLengths()) {
        const int64_t days = int64_t{Read(s_DayNum_Key)} - 1;
        int64_t cycle = 0;
        for (int scene = 1; scene <= kLastDayScene; ++scene) cycle += lengths(scene);
        before = days / kLastDayScene * cycle;
        for (int scene = 1; scene <= days % kLastDayScene; ++scene) before += lengths(scene);
    }
    const int64_t global = std::clamp<int64_t>(before + Read(s_MiniLvlNum_Key), 1, std::numeric_limits<int32_t>::max());
    Log::Warning("Save key \"" + s_GlobalLvlNumber_Key + "\" " + problem + ": it takes " + std::to_string(global) +
                 ", the number the day and box give");
    store.SetInt(s_GlobalLvlNumber_Key, static_cast<int>(global));
}

// Clears only the pending values in memory; the stored progress is untouched.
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

// The three setters must run before Save, which writes whatever the fields hold. The box number
// goes in first so that the flush in Save covers it too.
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
    // Past the last scene the cycle starts over while the day number keeps counting: day 10 in
    // scene 10 is followed by day 11 in scene 1.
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
    // Raised after the writes, so listeners that read the store find the new values.
    s_SaveSystemUpdated_event.Raise();
}
