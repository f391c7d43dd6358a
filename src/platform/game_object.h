#pragma once
// A node of the scene graph: name, tag, layer, active flag, children, a transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/transform.h"

class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return m_layer; }
    void SetLayer(int layer);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    GameObject* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    GameObject* Find(std::string_view relativePath) const;  // "Lid/LidBody"
    std::string Path() const;  // "Scene/Root/Child"
    Scene* scene() const { return m_scene; }
    bool destroyed() const { return m_destroyPending; }

    // Creates a new child (inactive scenes build silently; see Scene).
    GameObject& CreateChild(std::string childName);
    // Moves this object under `newParent` (or to its scene's roots), keeping its local pose.
    void SetParent(GameObject* newParent);
    // The same, keeping where it stands in the world: position, rotation and size.
    void SetParentKeepingWorldPose(GameObject* newParent);

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (!c->m_destroyPending)
                if (T* t = As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {  // self included
        for (const GameObject* o = this; o; o = o->m_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {  // self included, hierarchy order
        T* found = nullptr;
        VisitDescendants(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first), for a caller that asks every frame and keeps the buffer.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        VisitDescendants(includeInactive, [&](const GameObject& o) {
            for (const auto& c : o.m_components)
                if (!c->m_destroyPending)
                    if (T* t = As<T>(c.get())) out.push_back(t);
            return true;
        });
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Engine;
    friend class Scene;

    // `c` as a T, or null. Whether a dynamic type is a T never changes, and a dynamic_cast walks
    // the class tree comparing type names, so the answers for the last few types seen are kept
    // (by the address of their type_info; two records of one type would give the same answer).
    template <class T>
    static T* As(Component* c) {  // c is never null
        if constexpr (std::is_base_of_v<Component, T>) {
            struct Seen {
                const std::type_info* type = nullptr;
                bool is = false;
            };
            static thread_local Seen seen[16];
            const std::type_info* type = &typeid(*c);
            Seen& s = seen[(reinterpret_cast<uintptr_t>(type) >> 4) & 15];
            if (s.type != type) s = {type, dynamic_cast<T*>(c) != nullptr};
            return s.is ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }

    Component& Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool activeInHierarchy);
    bool ParentActive() const;

    template <class F>
    bool VisitDescendants(bool includeInactive, F&& f) const {
        if (!includeInactive && !m_activeInHierarchy) return true;
        if (!f(*this)) return false;
        for (const auto& child : m_children)
            if (!child->VisitDescendants(includeInactive, f)) return false;
        return true;
    }

    Transform m_transform{*this};
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyPending = false;
};

// Shows or hides the object a scene field names, or the object of the component it names. A field
// the scene left empty (a screen laid out without that part) does nothing.
template <class T>
void SetShown(const Ref<T>& ref, bool shown) {
    if (!ref) return;
    if constexpr (std::is_same_v<T, GameObject>) ref->SetActive(shown);
    else ref->gameObject().SetActive(shown);
}
