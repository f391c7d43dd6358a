#pragma once
// Single-instance component base: reached through Instance(), kept alive across scene loads, and a
// second copy destroys its own object on creation.
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ref.h"

template <class T>
class GenericSingleton : public Component {
public:
    // The registered instance: found in the loaded scenes or created on first use. The game reads
    // it no earlier than the first frame, so every scene singleton has registered itself by then.
    static T* Instance() {
        if (T* t = s_instance.Get()) return t;
        Engine& engine = Engine::Get();
        if (T* found = engine.FindObjectOfType<T>()) {
            s_instance = found;
            return found;
        }
        GameObject& go = engine.CreateObject(T::kTypeName);
        T& created = go.AddComponent<T>();
        s_instance = &created;
        return &created;
    }
    static bool HasInstance() { return static_cast<bool>(s_instance); }

protected:
    void OnCreate() override {
        if (s_instance && s_instance.Get() != this) {
            Engine::Get().Destroy(gameObject());
            return;
        }
        s_instance = static_cast<T*>(this);
        Engine::Get().DontDestroyOnLoad(gameObject());
    }
    bool IsRegisteredInstance() const { return s_instance.Get() == static_cast<const T*>(this); }

private:
    static inline Ref<T> s_instance;
};
