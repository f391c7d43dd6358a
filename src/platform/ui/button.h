#pragma once
// A pressable widget. A click runs, in order, the operations bound in the scene data
//   "onClick": [ { "target": "Screens/WinScreen", "operation": "NextButtonClicked" },
//                { "target": "UICanvas", "operation": "ShowDisplayUIScreen", "arguments": ["CoinScreen", 0, true] } ]
// (the first component on the target object that has the operation runs it), then the listeners
// added in code. A click sounds "clickSound", a sound of the sounds file ("" for none). A tap clicks it through the EventSystem; code paths
// and the autoplay bot call Click(), which honours the interactable flag exactly as a finger does.
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/operations.h"

class FieldVisitor;

struct ButtonBinding {
    Ref<GameObject> target;
    std::string operation;
    OperationArguments arguments;  // constants for the operation's parameters, in order
    void VisitFields(FieldVisitor& v);
};

// Listeners added in code. A listener added or removed during a click takes effect from the
// next click.
class ButtonClickedEvent {
public:
    using Listener = std::function<void()>;
    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    void Invoke() const;

private:
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
};

class Button : public Component {
    TIFFIN_COMPONENT(Button)

    bool interactable = true;
    std::string clickSound = "button";
    std::vector<ButtonBinding> bindings;  // "onClick" in the scene data
    ButtonClickedEvent onClick;

    // Whether a press would do anything now: active, enabled and interactable.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Clicks as a tap would; false (and nothing runs) when the button is not interactable.
    bool Click();
    int clickCount() const { return m_clicks; }

    // Checks every binding once the scene is built: a target object that exists, a component on it
    // with the named operation, and arguments that fit its parameters. Lists every problem in
    // `why`, one per line, each starting with its place in the button's fields ("onClick/0: ...").
    bool CheckBinding(std::string& why) const;
    void CheckContent(std::vector<ContentProblem>& problems) const override;

    void VisitFields(FieldVisitor& v) override;

private:
    int m_clicks = 0;
};
