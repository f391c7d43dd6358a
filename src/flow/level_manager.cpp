#include "flow/level_manager.h"

#include <algorithm>

#include "box/lunch_box.h"
#include "box/tidy_packing.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/level_load_system.h"
#include "flow/simple_save_system.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "publisher/pelra_kit.h"
#include "publisher/pelra_manager.h"

// Asking for the state it already has raises nothing. Both copies are written before the event, so
// a listener that reads them sees the new state.
void MiniLevel::ChangeState(MiniLevelState levelState) {
    if (levelState == State) return;
    State = state = levelState;
    s_OnStateChanged_event.Raise(levelState, levelType);
}

void MiniLevel::VisitFields(FieldVisitor& v) {
    v.Field("levelType", levelType);
    v.Field("LunchBox", LunchBox);
    v.Field("ItemSetting", ItemSetting);
}

void LevelManager::VisitFields(FieldVisitor& v) {
    v.Records("miniLevels", miniLevels);
    v.Field("coinsRewardAmount", coinsRewardAmount);
}

// Null for a number outside the list, as after the last box: with 4 entries, 3 gives the last box
// and 4 gives null. Callers test the result after each wait.
MiniLevel* LevelManager::CurrentMiniLevel() {
    if (CurrentMiniLvlNum < 0 || CurrentMiniLvlNum >= static_cast<int>(miniLevels.size())) return nullptr;
    return &miniLevels[CurrentMiniLvlNum];
}

const MiniLevel* LevelManager::CurrentMiniLevel() const { return const_cast<LevelManager*>(this)->CurrentMiniLevel(); }

bool LevelManager::CanRestartBox() const {
    if (m_restarting || !GameManager::HasInstance() || !LevelLoadSystem::HasInstance()) return false;
    const GameManager& gm = *GameManager::Instance();
    if (gm.State != GameState::NewDayLoaded || gm.InterAdState == InterAdState::InterAdStarted) return false;
    const MiniLevel* level = CurrentMiniLevel();
    if (!level || (level->State != MiniLevelState::WaitingForInput && level->State != MiniLevelState::Playing)) return false;
    const LunchBox* box = level->LunchBox.Get();
    return box && (box->State == LunchBoxState::StartClosed || box->State == LunchBoxState::Open || box->State == LunchBoxState::Opened);
}

bool LevelManager::RestartBox() {
    if (!CanRestartBox()) return false;
    m_restarting = true;
    Log::Info("Restarting box " + std::to_string(CurrentMiniLvlNum));
    ScoreManager::Instance()->KeepThroughReload();
    LevelLoadSystem::Instance()->ReloadStoredDay();
    return true;
}

void LevelManager::OnActivate() {
    Listen<&LevelManager::OnPopupsOpened>(UnlockablePoperEvents::s_PopupsOpned_event);
    Listen<&LevelManager::OnAllPopupsClosed>(UnlockablePoperEvents::s_AllPopupsClosed_event);
}

void LevelManager::OnFirstFrame() {
    // Set before the routine starts, because RequestInterstitial may call it directly and an empty
    // function would throw. It captures nothing of this component and reaches GameManager through
    // its singleton.
    m_adContinuation = [] { GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdDone); };
    StartRoutine(StartMiniLevels());
}

PelraMap LevelManager::MissionParameters(const MiniLevel& level) const {
    PelraMap params;
    params.Set("missionType", PelraValue(std::string(ToString(level.LevelType()))));
    params.Set("missionStartedType", PelraValue(std::string("new")));
    return params;
}

// The caller waits for InterAdDone next. That phase is set at once when ads are off or there is no
// PelraManager; otherwise the day stands still until the continuation is called.
void LevelManager::RequestInterstitial(const char* location) {
    GameManager& gm = *GameManager::Instance();
    if (AdPlaySequenceSystem::Instance()->ShowAds) {
        // Must come before the ad call: a continuation called immediately sets InterAdDone, and
        // setting InterAdStarted after it would leave the routine waiting.
        gm.ChangeInterAdState(InterAdState::InterAdStarted);
        if (PelraManager* pelra = PelraManager::Instance.Get()) pelra->ShowInterstitialAd(location, m_adContinuation);
        else m_adContinuation();
    } else {
        gm.ChangeInterAdState(InterAdState::InterAdDone);
    }
}

void LevelManager::PackBoxesOfEarlierRun() {
    // A resumed day: the boxes before the stored one were packed in an earlier run. They come
    // back closed and packed as the shared rule packs them, so the showcase shows the whole day.
    for (int i = 1; i < std::min(CurrentMiniLvlNum, static_cast<int>(miniLevels.size())); ++i) {
        LunchBox* box = miniLevels[i].LunchBox.Get();
        TidyPacking* packing = box ? box->gameObject().GetComponent<TidyPacking>() : nullptr;
        if (!packing) continue;
        const int packed = packing->PackFinishedBox();
        Log::Info("Box " + std::to_string(i) + " packed before the restart with " + std::to_string(packed) + " food items");
    }
}

// Ending for a day resumed after its last box: no box was packed in this session, so there is
// nothing to showcase.
void LevelManager::GrantDayAndComplete() {
    CoinManager::Instance()->UpdateCoins(coinsRewardAmount);
    GameManager::Instance()->ChangeGameState(GameState::DayCompleted, 0.0f);
}

void LevelManager::GrantDayAndShowcase() {
    CoinManager::Instance()->UpdateCoins(coinsRewardAmount);
    // A scene without a showcase ends the day at once.
    if (s_SendLunchBox_event.ListenerCount() == 0) {
        GameManager::Instance()->ChangeGameState(GameState::DayCompleted, 0.0f);
        return;
    }
    // The boxes finished in this session, in the order they were played (a resumed day's earlier
    // boxes were never packed here).
    for (size_t i = 1; i < miniLevels.size(); ++i)
        if (LunchBox* box = miniLevels[i].LunchBox.Get(); box && box->State == LunchBoxState::FinishClosed) s_SendLunchBox_event.Raise(box);
    // Requested after the loop, so the boxes have been handed to the listeners before the state
    // changes.
    GameManager::Instance()->ChangeGameState(GameState::ShowCaseLunchBoxes, 0.0f);
}

Routine LevelManager::StartMiniLevels() {
    co_await Wait(0.1);
    const int count = static_cast<int>(miniLevels.size());
    const int stored = SimpleSaveSystem::Read(SimpleSaveSystem::s_MiniLvlNum_Key);
    // A damaged save: 0 is the placeholder entry, below it is no entry at all, and beyond the end
    // of the list (the end itself means the day was played) lies no box this day has. The day
    // starts at its first box rather than grant the coins of boxes never packed.
    if (stored < 1 || stored > std::max(1, count)) {
        Log::Warning("Save key \"MiniLevelNumber\" is " + std::to_string(stored) + ", no box of this day: it starts at its first box");
        Engine::Get().store().SetInt(SimpleSaveSystem::s_MiniLvlNum_Key, 1);
    }
    CurrentMiniLvlNum = stored < 1 || stored > std::max(1, count) ? 1 : stored;
    s_CurrentMiniLvlNum_event.Raise(CurrentMiniLvlNum);
    PackBoxesOfEarlierRun();

    // Quit after the day's last box and before the win screen's next button: the stored number is
    // already at the end of the list. The day was played; give its coins and the win screen back,
    // once the day's load has settled (its completion resets the coins, NewDayLoaded hides every
    // screen).
    if (CurrentMiniLvlNum >= count) {
        Log::Info("Day already played to its end; completing it");
        co_await WaitUntil([] { return GameManager::Instance()->State == GameState::NewDayLoaded; });
        GrantDayAndComplete();
        co_return;
    }

    const auto boxIs = [this](LunchBoxState s) {
        return [this, s] {
            MiniLevel* level = CurrentMiniLevel();
            return level && level->LunchBox && level->LunchBox->State == s;
        };
    };
    const auto adDone = [] { return GameManager::Instance()->InterAdState == InterAdState::InterAdDone; };

    while (CurrentMiniLvlNum < static_cast<int>(miniLevels.size())) {
        MiniLevel& level = miniLevels[CurrentMiniLvlNum];
        if (!level.LunchBox) {
            Log::Error("Mini-level " + std::to_string(CurrentMiniLvlNum) + " has no lunch box; the day cannot go on");
            co_return;
        }
        level.LunchBox->gameObject().SetActive(true);
        level.ChangeState(MiniLevelState::WaitingForInput);

        co_await WaitUntil(boxIs(LunchBoxState::Open));
        const int missionId = SimpleSaveSystem::Read(SimpleSaveSystem::s_GlobalLvlNumber_Key);
        eventParameters = MissionParameters(CurrentMiniLevel() ? *CurrentMiniLevel() : level);
        PelraAnalyticsService::MissionStarted(missionId, eventParameters);

        co_await WaitUntil(boxIs(LunchBoxState::Opened));
        if (MiniLevel* m = CurrentMiniLevel()) {
            m->ChangeState(MiniLevelState::Playing);
            if (m->ItemSetting) m->ItemSetting->SetActive(true);
        }

        co_await WaitUntil(boxIs(LunchBoxState::Close));
        if (MiniLevel* m = CurrentMiniLevel(); m && m->ItemSetting) m->ItemSetting->SetActive(false);

        co_await WaitUntil(boxIs(LunchBoxState::FinishClosed));
        co_await Wait(2.0);

        RequestInterstitial("boxFinished");
        co_await WaitUntil(adDone);
        GameManager::Instance()->ChangeInterAdState(InterAdState::none);
        if (MiniLevel* m = CurrentMiniLevel()) m->ChangeState(MiniLevelState::ShowPopups);
        co_await Wait(0.1);
        co_await WaitUntil([this] { return !popupsOpned; });

        if (MiniLevel* m = CurrentMiniLevel()) m->ChangeState(MiniLevelState::Completed);
        // The box counts from here: its progress is stored at once, so that a game closed during
        // the transition below resumes at the next box instead of packing this one again. Every
        // number is stored, however long the day, and the global level number goes in the same
        // flush, so that it stays exact.
        Engine::Get().store().SetInt(SimpleSaveSystem::s_MiniLvlNum_Key, CurrentMiniLvlNum + 1);
        SimpleSaveSystem::Instance()->SaveGlobalLvlNum();
        co_await Wait(1.0);

        if (MiniLevel* m = CurrentMiniLevel(); m && m->LunchBox) m->LunchBox->gameObject().SetActive(false);
        RequestInterstitial("nextBoxTransition");
        co_await WaitUntil(adDone);
        GameManager::Instance()->ChangeInterAdState(InterAdState::none);
        ++CurrentMiniLvlNum;
        s_CurrentMiniLvlNum_event.Raise(CurrentMiniLvlNum);

        eventParameters = MissionParameters(miniLevels[CurrentMiniLvlNum - 1]);
        PelraAnalyticsService::MissionCompleted(missionId, eventParameters);

        if (CurrentMiniLvlNum == static_cast<int>(miniLevels.size())) GrantDayAndShowcase();
    }
}
