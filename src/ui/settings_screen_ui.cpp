/*
 * Runs the settings panel straight on the key-value store: a switch flips the stored value, then
 * Refresh rewrites the labels from the store, so no second copy of a setting can drift. Showing
 * the panel goes together with shielding PlayerInput, and whatever hides the panel must also lift
 * the shield. Whether the box can restart is asked of the LevelManager afresh, on each refresh and
 * on each frame while the panel is open.
 */
#include "ui/settings_screen_ui.h"

#include <string>
#include <string_view>

#include "flow/level_manager.h"
#include "flow/player_settings.h"
#include "placing/player_input.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "ui/screen_widgets.h"

namespace {

// Stores the opposite of what the key reads now: music that is on is stored as off and logged as
// "Settings: music off". The labels are not touched, so callers refresh afterwards.
void Toggle(std::string_view key, const char* what) {
    KeyValueStore& store = Engine::Get().store();
    const bool on = !player_settings::IsOn(store, key);
    player_settings::Set(store, key, on);
    Log::Info(std::string("Settings: ") + what + (on ? " on" : " off"));
}

// Looked up at each call and not kept, so no pointer is held across a load. Callers take null to
// mean that no day is in play.
LevelManager* DayInPlay() { return Engine::Get().FindObjectOfType<LevelManager>(); }

}  // namespace

void SettingsScreenUI::VisitFields(FieldVisitor& v) {
    v.Field("m_Panel_Gobj", m_Panel_Gobj);
    v.Field("m_Effects_Text", m_Effects_Text);
    v.Field("m_Music_Text", m_Music_Text);
    v.Field("m_Vibration_Text", m_Vibration_Text);
    v.Field("m_Restart_Button", m_Restart_Button);
    v.Field("m_Close_Button", m_Close_Button);
}

void SettingsScreenUI::VisitOperations(OperationVisitor& v) {
    v.Operation("Open", [this] { Open(); });
    v.Operation("Close", [this] { Close(); });
    v.Operation("ToggleEffects", [this] { ToggleEffects(); });
    v.Operation("ToggleMusic", [this] { ToggleMusic(); });
    v.Operation("ToggleVibration", [this] { ToggleVibration(); });
    v.Operation("RestartBox", [this] { RestartBox(); });
}

void SettingsScreenUI::OnActivate() { Refresh(); }

// Lifts the shield even if the panel was still open; otherwise the game beneath would stay
// shielded with no screen left to close.
void SettingsScreenUI::OnDeactivate() { PlayerInput::SetShielded(false); }

void SettingsScreenUI::OnFrame() {
    // M: everything the player hears off, or back on; the panel's switches follow.
    if (Input::GetKeyDown("m")) {
        const bool on = player_settings::ToggleAllSound(Engine::Get().store());
        Log::Info(on ? "Settings: sound on" : "Settings: sound off");
        Refresh();
    }
    // The box may close, or a load begin, while the panel shows.
    if (isOpen()) {
        const LevelManager* day = DayInPlay();
        screen_widgets::SetInteractable(m_Restart_Button, day && day->CanRestartBox());
    }
}

// The panel's own active flag is the only record of being open; an unset panel counts as closed.
bool SettingsScreenUI::isOpen() const { return m_Panel_Gobj && m_Panel_Gobj->activeSelf(); }

void SettingsScreenUI::Open() {
    SetShown(m_Panel_Gobj, true);
    PlayerInput::SetShielded(true);
    Refresh();
    Log::Info("Settings opened");
}

void SettingsScreenUI::Close() {
    SetShown(m_Panel_Gobj, false);
    PlayerInput::SetShielded(false);
    Log::Info("Settings closed");
}

void SettingsScreenUI::ToggleEffects() {
    Toggle(player_settings::kSoundEffects_Key, "sound effects");
    Refresh();
}

void SettingsScreenUI::ToggleMusic() {
    Toggle(player_settings::kMusic_Key, "music");
    Refresh();
}

void SettingsScreenUI::ToggleVibration() {
    Toggle(player_settings::kVibration_Key, "vibration");
    Refresh();
}

void SettingsScreenUI::RestartBox() {
    LevelManager* day = DayInPlay();
    // Checked again here because the operation can be invoked by a binding, whatever the button's
    // state.
    if (!day || !day->CanRestartBox()) return;
    // Closing first lifts the input shield before the box starts over.
    Close();
    day->RestartBox();
}

void SettingsScreenUI::Refresh() {
    const KeyValueStore& store = Engine::Get().store();
    // Builds texts such as "Music: On", reading the store anew for each label.
    const auto label = [&store](const Ref<TextLabel>& text, const char* what, std::string_view key) {
        screen_widgets::SetText(text, std::string(what) + (player_settings::IsOn(store, key) ? ": On" : ": Off"));
    };
    label(m_Effects_Text, "Sound effects", player_settings::kSoundEffects_Key);
    label(m_Music_Text, "Music", player_settings::kMusic_Key);
    label(m_Vibration_Text, "Vibration", player_settings::kVibration_Key);
    const LevelManager* day = DayInPlay();
    screen_widgets::SetInteractable(m_Restart_Button, day && day->CanRestartBox());
}
