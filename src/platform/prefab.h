#pragma once
// Prefabs are recipes: a named object tree in the assets that Instantiate builds afresh.
#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameObject;

struct PrefabRef {
    std::string name;  // "prefabs/food/apple" (assets-relative, without .json); empty = none
    explicit operator bool() const { return !name.empty(); }
};

class Prefabs {
public:
    // Installed by the content layer: builds the prefab's tree as a new root of the active scene,
    // at the given pose, and returns its root (nullptr when the prefab is unknown).
    using Builder = std::function<GameObject*(const PrefabRef&, const glm::vec3&, const glm::quat&, GameObject* parent)>;
    static void SetBuilder(Builder b) { BuilderSlot() = std::move(b); }

    static GameObject* Instantiate(const PrefabRef& prefab, const glm::vec3& position, const glm::quat& rotation,
                                   GameObject* parent = nullptr) {
        return BuilderSlot() ? BuilderSlot()(prefab, position, rotation, parent) : nullptr;
    }

private:
    static Builder& BuilderSlot() {
        static Builder b;
        return b;
    }
};
