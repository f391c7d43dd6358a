#pragma once
// Shows and hides the overlay screens as the game state changes. The screens live below it in the
// bootstrap scene and survive every load with it.
#include "flow/events/all_events.h"
#include "flow/generic_singleton.h"
#include "ui/ui_screen_type.h"

class UIManager : public GenericSingleton<UIManager> {
    TIFFIN_COMPONENT(UIManager)

    Ref<GameObject> m_Start_Screen;
    Ref<GameObject> m_Active_Screen;
    Ref<GameObject> m_Win_Screen;
    Ref<GameObject> m_Fail_Screen;
    Ref<GameObject> m_Coin_Screen;
    Ref<GameObject> m_Loading_Screen;

    // Shows (status true) or hides the screen of `screenType` after `delay` seconds; a delay of 0
    // takes effect on the next frame.
    void ShowDisplayUIScreen(UIScreenType screenType, float delay, bool status);

    // The screen object of a type; null when the scene has none or the type is unknown.
    GameObject* ScreenOf(UIScreenType screenType) const;

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void CheckGameStateAndEnableUI(GameState state);
    void DisableAllDisplay();
    // forState: the state change that asked for it (it is dropped once another has come), or -1.
    Routine DelayUIDisplay(UIScreenType screenType, float delay, bool status, int forState);
    void ShowForThisState(UIScreenType screenType);
    Routine DelayDisableAll();
    // Every screen but the loading screen, which only the next state change may take down.
    void HideAllButLoading();
    void HideAll();
    void SetShown(UIScreenType screenType, bool status);

    int m_stateChanges = 0;
};
