#include "platform/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::WorldMatrix() const {
    const GameObject* parent = m_owner.parent();
    return parent ? parent->transform().WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::position() const {
    const GameObject* parent = m_owner.parent();
    return parent ? parent->transform().TransformPoint(localPosition) : localPosition;
}

glm::quat Transform::rotation() const {
    const GameObject* parent = m_owner.parent();
    return parent ? parent->transform().rotation() * localRotation : localRotation;
}

glm::vec3 Transform::lossyScale() const {
    const GameObject* parent = m_owner.parent();
    return parent ? parent->transform().lossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& world) {
    const GameObject* parent = m_owner.parent();
    localPosition = parent ? parent->transform().InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const glm::quat& world) {
    const GameObject* parent = m_owner.parent();
    localRotation = parent ? glm::inverse(parent->transform().rotation()) * world : world;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const { return glm::vec3(WorldMatrix() * glm::vec4(local, 1.0f)); }

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1.0f));
}
