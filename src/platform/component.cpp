/*
 * Switches a component on and off, keeping the engine's records and the lifecycle hooks in step,
 * and forwards routines and named operations. Hooks and operations called here run inside
 * Engine::Guard.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/operations.h"

Transform& Component::transform() const { return m_object->transform(); }

bool Component::isActiveAndEnabled() const { return m_enabled && m_object && m_object->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!m_object) return;
    Engine& engine = Engine::Get();
    // Comes before the early return because the index depends on the enabled flag, and before the
    // hooks so that they run with the index updated.
    engine.Reindex(*this);
    if (!m_object->activeInHierarchy() || m_destroyPending) return;
    if (enabled) {
        if (!m_created) {
            // Set before the call, so OnCreate cannot run a second time if it switches this
            // component off and on.
            m_created = true;
            Engine::Guard(*this, [&] { OnCreate(); });
        }
        if (!m_started) engine.QueueFirstFrame(*this);
        engine.SetComponentActive(*this, true);
        Engine::Guard(*this, [&] { OnActivate(); });
    } else if (m_active) {
        engine.SetComponentActive(*this, false);
        Engine::Guard(*this, [&] { OnDeactivate(); });
        // Only after OnDeactivate, which still runs with its subscriptions in place.
        EndListening();
        engine.StopRoutines(*this);
    }
}

void Component::StartRoutine(Routine routine) { Engine::Get().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() { Engine::Get().StopRoutines(*this); }

std::string Component::TraceName() const { return m_object ? m_object->Path() : std::string("<detached>"); }

bool Component::HasOperation(const std::string& name) {
    OperationFinder finder(name);
    VisitOperations(finder);
    return finder.found();
}

bool Component::InvokeOperation(const std::string& name) { return InvokeOperation(name, OperationArguments{}); }

bool Component::InvokeOperation(const std::string& name, const OperationArguments& args) {
    OperationFinder finder(name);
    VisitOperations(finder);
    // Arguments are checked before anything runs; a non-empty result means they do not fit.
    if (!finder.found() || !finder.CheckArguments(args).empty()) return false;
    Engine::Guard(*this, [&] { finder.invoker()(args); });
    return true;
}
