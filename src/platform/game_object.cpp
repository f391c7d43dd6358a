/*
 * Keeps the scene tree and the active state of its objects in step. Each object has its own flag
 * and a cached state that also depends on its parent. SetActive and SetParent compare the new
 * state with the cached one and call PropagateActive only on a difference. Component hooks run in
 * the middle of these walks and may change the tree, so state is written before hooks run and
 * checked again afterwards.
 */
#include "platform/game_object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

// Out-of-range layers are pulled to the nearest end: 40 becomes 31, -1 becomes 0.
void GameObject::SetLayer(int layer) { m_layer = std::clamp(layer, 0, 31); }

// Reads the parent's cached state, so a parent must be updated before its children. A root counts
// as having an active parent once its scene is loaded.
bool GameObject::ParentActive() const {
    if (m_parent) return m_parent->m_activeInHierarchy;
    return m_scene && m_scene->isLoaded();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // An object awaiting destruction can still be switched off, but never wakes again here.
    if (m_destroyPending && active) return;
    const bool now = active && ParentActive();
    // Under an inactive parent only the own flag changes; the object wakes later, when the
    // parent's walk reaches it.
    if (now != m_activeInHierarchy) PropagateActive(now);
}

void GameObject::PropagateActive(bool active) {
    Engine& engine = Engine::Get();
    // Set before any hook runs, because the loops below use it as their stop sign: a hook that
    // switches the object off runs the whole deactivation in a nested call, and the outer walk
    // then ends.
    m_activeInHierarchy = active;
    for (const auto& c : m_components) engine.Reindex(*c);
    // Hooks may add components or children; walk by index and re-check each time.
    if (active) {
        for (size_t i = 0; i < m_components.size() && m_activeInHierarchy; ++i) {
            Component& c = *m_components[i];
            // A component attached by an earlier hook was already activated in Attach; the
            // m_active test keeps it from being activated twice.
            if (!c.m_enabled || c.m_destroyPending || c.m_active) continue;
            if (!c.m_created) {
                // Marked before the call, so a nested activation cannot run OnCreate again.
                c.m_created = true;
                Engine::Guard(c, [&] { c.OnCreate(); });
                if (!m_activeInHierarchy || !c.m_enabled || c.m_destroyPending) continue;
            }
            if (!c.m_started) engine.QueueFirstFrame(c);
            engine.SetComponentActive(c, true);
            Engine::Guard(c, [&] { c.OnActivate(); });
        }
        for (size_t i = 0; i < m_children.size() && m_activeInHierarchy; ++i) {
            // A child whose own flag is off keeps its whole subtree asleep.
            GameObject& child = *m_children[i];
            if (child.m_activeSelf && !child.m_activeInHierarchy && !child.m_destroyPending) child.PropagateActive(true);
        }
    } else {
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component& c = *m_components[i];
            if (!c.m_active) continue;
            engine.SetComponentActive(c, false);
            Engine::Guard(c, [&] { c.OnDeactivate(); });
            c.EndListening();
        }
        // Comes after the hooks, so routines started in OnDeactivate are covered too.
        engine.StopRoutines(*this);
        for (size_t i = 0; i < m_children.size(); ++i) {
            GameObject& child = *m_children[i];
            if (child.m_activeInHierarchy) child.PropagateActive(false);
        }
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // The owner must be set before Register and the hooks, which may ask for it.
    ref.m_object = this;
    m_components.push_back(std::move(c));
    Engine& engine = Engine::Get();
    engine.Register(ref);
    // Otherwise m_created stays false, and OnCreate waits for a later activation.
    if (m_activeInHierarchy && ref.m_enabled) {
        ref.m_created = true;
        Engine::Guard(ref, [&] { ref.OnCreate(); });
        if (m_activeInHierarchy && ref.m_enabled && !ref.m_destroyPending) {
            engine.QueueFirstFrame(ref);
            engine.SetComponentActive(ref, true);
            Engine::Guard(ref, [&] { ref.OnActivate(); });
        }
    }
    return ref;
}

GameObject& GameObject::CreateChild(std::string childName) {
    auto child = std::make_unique<GameObject>(std::move(childName));
    GameObject& ref = *child;
    ref.m_parent = this;
    ref.m_scene = m_scene;
    ref.m_layer = m_layer;
    // Listed under its parent before it is activated, so the tree is complete by then.
    m_children.push_back(std::move(child));
    ref.m_activeInHierarchy = false;
    if (m_activeInHierarchy) ref.PropagateActive(true);
    return ref;
}

void GameObject::SetParentKeepingWorldPose(GameObject* newParent) {
    // The world pose has to be read before the move, which changes what the local values mean.
    const glm::vec3 position = m_transform.position();
    const glm::quat rotation = m_transform.rotation();
    const glm::vec3 scale = m_transform.lossyScale();
    SetParent(newParent);
    m_transform.SetPosition(position);
    m_transform.SetRotation(rotation);
    const glm::vec3 parentScale = newParent ? newParent->transform().lossyScale() : glm::vec3(1.0f);
    // World size divided by the parent's gives the local scale: 2 under a parent of 4 becomes 0.5.
    // An axis where the parent's scale is zero keeps its local value, since no factor could
    // restore it.
    glm::vec3 local = m_transform.localScale();
    for (int i = 0; i < 3; ++i)
        if (parentScale[i] != 0.0f) local[i] = scale[i] / parentScale[i];
    m_transform.SetLocalScale(local);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == m_parent) return;
    // Walks up from the new parent; meeting this object, even at the first step, would close a
    // loop.
    for (GameObject* p = newParent; p; p = p->m_parent)
        if (p == this) {
            Log::Error("SetParent: " + Path() + " cannot become a child of its own descendant");
            return;
        }
    // A root is owned by its scene's list, so an object without a parent must have a scene here.
    std::vector<std::unique_ptr<GameObject>>& from = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    // Ownership is taken out before the erase, which would otherwise leave nothing to hand on.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    m_parent = newParent;
    m_transform.MarkWorldStale();
    if (newParent) {
        m_scene = newParent->m_scene;
        newParent->m_children.push_back(std::move(self));
    } else {
        m_scene->m_roots.push_back(std::move(self));
    }
    for (GameObject* o : [&] {
             std::vector<GameObject*> all;
             VisitDescendants(true, [&](const GameObject& g) {
                 all.push_back(const_cast<GameObject*>(&g));
                 return true;
             });
             return all;
         }())
        o->m_scene = m_scene;
    // Left until links and scenes are final, as hooks may run here. A move between two active
    // parents triggers none.
    const bool now = m_activeSelf && ParentActive() && !m_destroyPending;
    if (now != m_activeInHierarchy) PropagateActive(now);
}

// Takes one name per round: "Lid/LidBody" looks for "Lid", then for "LidBody" below it. Among
// equal names the first child wins, inactive ones included. A missing part gives null, an empty
// path this object itself.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : cur->m_children)
            if (c->name == part && !c->m_destroyPending) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p = name;
    // Builds from the leaf upwards: "C", "B/C", "A/B/C".
    for (const GameObject* o = m_parent; o; o = o->m_parent) p = o->name + "/" + p;
    return p;
}
