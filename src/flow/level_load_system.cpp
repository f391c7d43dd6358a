#include "flow/level_load_system.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/operations.h"

// For bindings in the scene data; the game's own logic never loads scenes additively. Names are
// checked against the build list by the scene manager.
void LevelLoadSystem::VisitOperations(OperationVisitor& v) {
    v.Operation("LoadLevel_Additive", this, &LevelLoadSystem::LoadLevel_Additive);
    v.Operation("UnLoadLevel_Additive", this, &LevelLoadSystem::UnLoadLevel_Additive);
}

void LevelLoadSystem::OnActivate() {
    Listen<&LevelLoadSystem::OnNextClick>(WinScreenUIEvents::s_NextButtonClicked_event);
    Listen<&LevelLoadSystem::OnContinueClick>(FailScreenUIEvents::s_ContinueButtonClick_Event);
    // The first day's load comes a frame after this one's first frame: its reading starts now.
    PrepareStoredDay();
}

void LevelLoadSystem::OnFirstFrame() {
    m_loadOperations.clear();
    StartRoutine(LoadNewSceneOnStart());
}

void LevelLoadSystem::OnNextClick() { StartRoutine(LoadNewSceneOnWin()); }

void LevelLoadSystem::OnContinueClick() { ReloadStoredDay(); }

void LevelLoadSystem::ReloadStoredDay() { StartRoutine(LoadNewSceneOnFail()); }

int LevelLoadSystem::StoredSceneIndex() { return SimpleSaveSystem::Read(SimpleSaveSystem::s_SceneIndex_Key); }

// Asked on the next frame, once the click that led here has saved the day to come. A guess that
// turns out wrong (a damaged save) only costs the load its head start.
void LevelLoadSystem::PrepareStoredDay() {
    Engine::Get().scenes().Prepare([] { return std::max(StoredSceneIndex(), 1); });
}

Routine LevelLoadSystem::LoadNewSceneOnStart() {
    GameManager::Instance()->ChangeGameState(GameState::Loading, 0.0f);
    co_await Wait(startLoadTime);
    LoadLevel(StoredSceneIndex());
}

Routine LevelLoadSystem::LoadNewSceneOnWin() {
    PrepareStoredDay();
    co_await Wait(winLoadTime);
    LoadLevel(StoredSceneIndex());
}

Routine LevelLoadSystem::LoadNewSceneOnFail() {
    GameManager::Instance()->ChangeGameState(GameState::Loading, 0.0f);
    PrepareStoredDay();
    co_await Wait(failLoadTime);
    LoadLevel(StoredSceneIndex());
}

void LevelLoadSystem::LoadLevel(int sceneIndex) {
    SceneManager& scenes = Engine::Get().scenes();
    // A stored index that is not a day scene (a damaged or hand-edited save) would leave the game
    // in Loading for ever; play the first day scene instead.
    // The corrected index is stored too, so that the day cycle goes on from the day played.
    if (sceneIndex < 1 || scenes.FindEntry(sceneIndex) == nullptr) {
        Log::Warning("Stored SceneIndex " + std::to_string(sceneIndex) + " is not a day scene; loading day scene 1");
        sceneIndex = 1;
        Engine::Get().store().SetInt(SimpleSaveSystem::s_SceneIndex_Key, sceneIndex);
    }
    Track(scenes.LoadSceneAsync(sceneIndex), true);
}

void LevelLoadSystem::LoadLevel_Additive(const std::string& sceneName) {
    Track(Engine::Get().scenes().LoadSceneAdditiveAsync(sceneName), true);
}

void LevelLoadSystem::UnLoadLevel_Additive(const std::string& sceneName) {
    Track(Engine::Get().scenes().UnloadSceneAsync(sceneName), false);
}

void LevelLoadSystem::Track(std::shared_ptr<AsyncOperation> op, bool isLoad) {
    if (!op) return;  // refused: nothing tracked, no completion follows
    Ref<LevelLoadSystem> self(this);
    if (isLoad) {
        op->completed = [self](AsyncOperation& done) {
            if (self) self->OnLoadLevelCompleted(done);
        };
    } else {
        op->completed = [self](AsyncOperation& done) {
            if (self) self->OnUnLoadLevelCompleted(done);
        };
    }
    m_loadOperations.push_back(std::move(op));
}

void LevelLoadSystem::OnLoadLevelCompleted(AsyncOperation& op) {
    auto it = std::find_if(m_loadOperations.begin(), m_loadOperations.end(), [&](const auto& p) { return p.get() == &op; });
    if (it == m_loadOperations.end()) return;
    m_loadOperations.erase(it);
    if (m_loadOperations.empty()) StartRoutine(DelayLevelLoadCompletedEvent());
}

void LevelLoadSystem::OnUnLoadLevelCompleted(AsyncOperation& op) {
    std::erase_if(m_loadOperations, [&](const auto& p) { return p.get() == &op; });
}

Routine LevelLoadSystem::DelayLevelLoadCompletedEvent() {
    co_await Wait(0.1);
    s_LoadLevelCompleted_Event.Raise();
}
