/*
 * Adds a turn of speed times delta time about the chosen axis each frame; 90 degrees per second
 * over a 0.02 second frame gives 1.8 degrees.
 */
#include "presentation/rotate_anim.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/transform.h"

void RotateAnim::VisitFields(FieldVisitor& v) {
    v.Field("xRot", xRot);
    v.Field("yRot", yRot);
    v.Field("zRot", zRot);
    v.Field("rotationSpeed", rotationSpeed);
}

void RotateAnim::OnFrame() {
    glm::vec3 axis;
    if (xRot) axis = {1, 0, 0};
    else if (yRot) axis = {0, 1, 0};
    else if (zRot) axis = {0, 0, 1};
    else return;
    const float degrees = rotationSpeed * static_cast<float>(Engine::Get().deltaTime());
    Transform& t = transform();
    // Multiplying on the right makes the axis the object's own, already turned one.
    t.SetLocalRotation(glm::normalize(t.localRotation() * glm::angleAxis(glm::radians(degrees), axis)));
}
