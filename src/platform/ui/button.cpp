/*
 * Runs what a click sets off and checks the bindings before anyone clicks. Click and CheckContent
 * both find the component through OperationOwner, so the arguments are checked against the same
 * component a click would pick. Click works through copies of the bindings and of the listeners,
 * because either may change while it runs.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/feedback/feedback_queue.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"

void ButtonBinding::VisitFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("operation", operation);
    v.Field("arguments", arguments);
}

int ButtonClickedEvent::AddListener(Listener listener) {
    const int id = m_nextId++;
    // Ids count up from 1 and are not reused after a removal, so removing by an old id matches
    // nothing instead of hitting a newer listener.
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void ButtonClickedEvent::RemoveListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

void ButtonClickedEvent::Invoke() const {
    const auto listeners = m_listeners;  // a listener may remove itself
    // An empty std::function throws when called, so one added empty is passed over.
    for (const auto& [id, fn] : listeners)
        if (fn) fn();
}

namespace {
// The first match in component order wins; null when no component has the operation. The target
// keeps ownership.
Component* OperationOwner(GameObject& target, const std::string& operation) {
    for (const auto& c : target.components())
        if (c->HasOperation(operation)) return c.get();
    return nullptr;
}
}  // namespace

bool Button::Click() {
    if (!IsInteractable()) return false;
    // Counted before anything runs, so an operation or listener that reads clickCount() finds this
    // click included.
    ++m_clicks;
    // Heard before what the click does, as a finger's tap is.
    if (!clickSound.empty() && FeedbackQueue::Get().enabled())
        FeedbackQueue::Get().Push(
            {{}, gameObject().Path(), Engine::Get().time(), PlayedSound{clickSound, 1.0f, 1.0f, gameObject().transform().position()}});
    // Copied: a bound operation may rebind or destroy things.
    const std::vector<ButtonBinding> calls = bindings;
    for (const ButtonBinding& b : calls) {
        // Looked up afresh on each turn: a target destroyed by an earlier operation of this same
        // click ends in the warning below, not in a call.
        GameObject* target = b.target.Get();
        Component* owner = target && !target->destroyed() ? OperationOwner(*target, b.operation) : nullptr;
        if (!owner) {
            Log::Warning("Button " + gameObject().Path() + ": nothing to run for \"" + b.operation + "\"");
            // One binding that cannot run does not stop the later ones or the listeners.
            continue;
        }
        owner->InvokeOperation(b.operation, b.arguments);
    }
    onClick.Invoke();
    return true;
}

void Button::CheckContent(std::vector<ContentProblem>& problems) const {
    for (size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        const std::string at = "onClick/" + std::to_string(i);
        Component* owner = b.target ? OperationOwner(*b.target, b.operation) : nullptr;
        if (!b.target) problems.push_back({at + "/target", "no target object"});
        else if (b.operation.empty()) problems.push_back({at + "/operation", "no operation"});
        else if (!owner)
            problems.push_back(
                {at + "/operation", "no component of \"" + b.target->Path() + "\" has the operation \"" + b.operation + "\""});
        else {
            OperationFinder finder(b.operation);
            owner->VisitOperations(finder);
            for (const auto& p : finder.CheckArguments(b.arguments)) problems.push_back({at + "/arguments" + p.at, p.what});
        }
    }
}

bool Button::CheckBinding(std::string& why) const {
    std::vector<ContentProblem> problems;
    CheckContent(problems);
    // Emptied first, since an empty `why` is both the sign to leave out the newline and the
    // success result.
    why.clear();
    for (const ContentProblem& p : problems) why += (why.empty() ? "" : "\n") + p.field + ": " + p.what;
    return why.empty();
}

void Button::VisitFields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("clickSound", clickSound);
    v.Records("onClick", bindings);
}
