/*
 * Turns the object a little each frame by building a quaternion from the Euler speeds times the
 * frame's delta time, multiplying it onto the right of the current rotation and renormalising, so
 * rounding errors do not build up.
 */
#include "presentation/autorotate.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/transform.h"

void Autorotate::VisitFields(FieldVisitor& v) {
    v.Field("rotationSpeed", rotationSpeed);
    v.Field("localSpace", localSpace);
}

void Autorotate::OnCreate() { m_trans = &transform(); }

void Autorotate::OnFrame() {
    const glm::quat q(glm::radians(rotationSpeed * static_cast<float>(Engine::Get().deltaTime())));
    if (localSpace) m_trans->SetLocalRotation(glm::normalize(m_trans->localRotation() * q));
    else m_trans->SetRotation(glm::normalize(m_trans->rotation() * q));
}
