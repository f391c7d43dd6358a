/*
 * Builds one line from the game state, the active scene's name if there is one, and the shown
 * widgets in the order ShownWidgets gives them.
 */
#include "app/autoplay_watchdog.h"

#include "flow/game_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/widget_list.h"

std::string DescribeWhatIsShown() {
    Engine& engine = Engine::Get();
    std::string out = std::string("game state ") + ToString(GameManager::Instance()->State);
    if (const Scene* scene = engine.scenes().activeScene()) out += ", scene " + scene->name();
    std::string shown;
    for (const ShownWidget& w : ShownWidgets()) {
        std::string item;
        // A button is named by its object even when it also has text; a widget with neither a
        // button nor non-empty text leaves item empty and is skipped.
        if (w.button) item = "button " + w.object->name + (w.button->IsInteractable() ? "" : " (not interactable)");
        else if (w.text && !w.text->text().empty()) item = "\"" + w.text->text() + "\"";
        if (item.empty()) continue;
        shown += (shown.empty() ? "" : ", ") + item;
    }
    out += shown.empty() ? ", nothing shown" : ", shown: " + shown;
    return out;
}
