#pragma once
// Loads the day scenes: the saved one at start, the next one after the win screen, the same one
// after the fail screen. Tells the game when every pending load has finished.
#include <memory>
#include <string>
#include <vector>

#include "flow/events/all_events.h"
#include "flow/generic_singleton.h"
#include "platform/scene.h"

class LevelLoadSystem : public GenericSingleton<LevelLoadSystem>, public LevelLoadSystemEvents {
    TIFFIN_COMPONENT(LevelLoadSystem)

    static constexpr float startLoadTime = 0.0f;
    static constexpr float winLoadTime = 1.5f;
    static constexpr float failLoadTime = 3.0f;

    void LoadLevel_Additive(const std::string& sceneName);
    void UnLoadLevel_Additive(const std::string& sceneName);

    // Loads the stored day scene again after a pause on the loading screen; the day resumes at
    // the stored box. The fail screen's continue and Restart this box both come here.
    void ReloadStoredDay();

    size_t PendingOperationCount() const { return m_loadOperations.size(); }

    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void OnNextClick();
    void OnContinueClick();
    Routine LoadNewSceneOnStart();
    Routine LoadNewSceneOnWin();
    Routine LoadNewSceneOnFail();
    Routine DelayLevelLoadCompletedEvent();
    void LoadLevel(int sceneIndex);
    void Track(std::shared_ptr<AsyncOperation> op, bool isLoad);
    void OnLoadLevelCompleted(AsyncOperation& op);
    void OnUnLoadLevelCompleted(AsyncOperation& op);
    static int StoredSceneIndex();
    // Has the scene manager read and lay out the stored day on the frames before its load.
    static void PrepareStoredDay();

    std::vector<std::shared_ptr<AsyncOperation>> m_loadOperations;
};
