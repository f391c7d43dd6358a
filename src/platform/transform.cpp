#include "platform/transform.h"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"

namespace {
uint64_t g_nextWorldVersion = 1;

// Bit for bit, so that a write of the value already held (an animation holding a pose) keeps the
// world pose cached, and any other write, a signed zero included, does not.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): bits are the point
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (Same(p, m_localPosition)) return;
    m_localPosition = p;
    MarkWorldStale();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    if (Same(q, m_localRotation)) return;
    m_localRotation = q;
    MarkWorldStale();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (Same(s, m_localScale)) return;
    m_localScale = s;
    MarkWorldStale();
}

void Transform::MarkWorldStale() {
    if (m_worldStale) return;
    m_worldStale = true;
    m_worldVersion = g_nextWorldVersion++;
    for (const auto& child : m_owner.children()) child->transform().MarkWorldStale();
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

// Each part is computed from the parent's as it always was (matrix times matrix, the parent's
// matrix times the local position, rotation times rotation), so cached poses are the same to the
// bit as poses walked up the chain on every call.
void Transform::UpdateWorld() const {
    if (const GameObject* parent = m_owner.parent()) {
        const WorldPose& p = parent->transform().World();
        m_world.matrix = p.matrix * LocalMatrix();
        m_world.position = glm::vec3(p.matrix * glm::vec4(m_localPosition, 1.0f));
        m_world.rotation = p.rotation * m_localRotation;
        m_world.scale = p.scale * m_localScale;
    } else {
        m_world.matrix = LocalMatrix();
        m_world.position = m_localPosition;
        m_world.rotation = m_localRotation;
        m_world.scale = m_localScale;
    }
    m_worldStale = false;
}

void Transform::SetPosition(const glm::vec3& world) {
    const GameObject* parent = m_owner.parent();
    SetLocalPosition(parent ? parent->transform().InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const glm::quat& world) {
    const GameObject* parent = m_owner.parent();
    SetLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1.0f));
}
