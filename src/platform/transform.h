#pragma once
// Local pose of an object relative to its parent; world pose derived on demand and kept until the
// local pose of the object or of an ancestor changes, or the object moves to another parent.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}

    GameObject& gameObject() const { return m_owner; }

    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);

    glm::mat4 LocalMatrix() const;
    const glm::mat4& WorldMatrix() const { return World().matrix; }

    glm::vec3 position() const { return World().position; }
    glm::quat rotation() const { return World().rotation; }
    glm::vec3 lossyScale() const { return World().scale; }
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);

    glm::vec3 TransformPoint(const glm::vec3& local) const { return glm::vec3(WorldMatrix() * glm::vec4(local, 1.0f)); }
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    // Changes whenever the world pose may have changed, so a copy of it (a physics body's pose)
    // can tell at a glance that it is still current.
    uint64_t worldVersion() const { return m_worldVersion; }

private:
    friend class GameObject;

    struct WorldPose {
        glm::mat4 matrix{1.0f};
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    const WorldPose& World() const {
        if (m_worldStale) UpdateWorld();
        return m_world;
    }
    void UpdateWorld() const;
    // This object's world pose and every descendant's are out of date. A stale object's
    // descendants are all stale too (one is brought up to date only after its parent), so the
    // walk stops at the first stale one.
    void MarkWorldStale();

    GameObject& m_owner;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    mutable WorldPose m_world;
    mutable bool m_worldStale = true;
    uint64_t m_worldVersion = 0;
};
