// The overlay screens' components that scene files may name.
#include "content/component_registry.h"
#include "ui/active_screen_ui.h"
#include "ui/choose_button.h"
#include "ui/coin_screen_ui.h"
#include "ui/collection_screen_ui.h"
#include "ui/fail_screen_ui.h"
#include "ui/gem_screen_ui.h"
#include "ui/settings_screen_ui.h"
#include "ui/start_screen_ui.h"
#include "ui/ui_manager.h"
#include "ui/win_screen_ui.h"

// Enters the overlay screens' types in the registry. The scene and prefab builders hold that
// registry by reference and look types up during each build, so this has to run before a scene
// using one of them is built.
void RegisterUIComponents(ComponentRegistry& r) {
    r.Register<UIManager>();
    r.Register<WinScreenUI>();
    r.Register<FailScreenUI>();
    r.Register<ActiveScreenUI>();
    r.Register<CoinScreenUI>();
    r.Register<GemScreenUI>();
    r.Register<StartScreenUI>();
    r.Register<SettingsScreenUI>();
    r.Register<ChooseButton>();
    r.Register<CollectionScreenUI>();
}
