#pragma once
// The Settings screen: sound effects, music and vibration on or off, and Restart this box. A gear
// button on the start, the play and the win screens opens it over them; its choices go to the save
// at once (flow/player_settings.h), so they hold across restarts of the game.
//
// It sits on an object of its own that stays active while its screen (`m_Panel_Gobj`, on the
// interface canvas) is closed: the keyboard's M (all sound off, or back on) works whether or not
// the screen shows, and the screen's labels always say what the save says.
// While the panel shows, presses that start on it never reach the game beneath.
#include "platform/component.h"
#include "platform/ref.h"

class Button;
class FieldVisitor;
class OperationVisitor;
class TextLabel;

class SettingsScreenUI : public Component {
    TIFFIN_COMPONENT(SettingsScreenUI)

    Ref<GameObject> m_Panel_Gobj;  // shown while the screen is open
    Ref<TextLabel> m_Effects_Text;
    Ref<TextLabel> m_Music_Text;
    Ref<TextLabel> m_Vibration_Text;
    Ref<Button> m_Restart_Button;  // interactable while the box in play can start again
    Ref<Button> m_Close_Button;

    // Bound to the gear buttons and to the panel's buttons.
    void Open();
    void Close();
    void ToggleEffects();
    void ToggleMusic();
    void ToggleVibration();
    // The box in play starts again from its beginning (LevelManager::RestartBox); the panel closes.
    // Anywhere a box cannot restart it does nothing.
    void RestartBox();

    bool isOpen() const;

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFrame() override;
    void OnDeactivate() override;

private:
    void Refresh();
};
