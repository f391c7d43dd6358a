#pragma once
#include <glm/vec3.hpp>

#include "platform/component.h"

class FieldVisitor;
class Transform;

// Turns its object by Euler angles per second, applied after its current rotation (about its own
// axes), in local or world space.
class Autorotate : public Component {
    TIFFIN_COMPONENT(Autorotate)

    glm::vec3 rotationSpeed{0.0f};  // degrees per second about x, y and z
    bool localSpace = false;

    Transform* Trans() const { return m_trans; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Transform* m_trans = nullptr;
};
