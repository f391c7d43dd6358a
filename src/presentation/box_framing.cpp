#include "presentation/box_framing.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "presentation/camera_switcher.h"

void BoxFraming::VisitFields(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("fieldOfView", fieldOfView);
}

glm::vec3 BoxFraming::CameraPosition() const { return transform().position() + position; }

void BoxFraming::Apply(Camera& camera) const {
    camera.transform().SetPosition(CameraPosition());
    camera.transform().SetRotation(rotation);
    if (fieldOfView > 0.0f) camera.fieldOfView = fieldOfView;
}

void BoxFraming::OnActivate() {
    // Where a camera rig drives the camera, its box-bound views take the framing and the camera's
    // own lens stays as the screen fit set it.
    if (CameraSwitcher* rig = Engine::Get().FindObjectOfType<CameraSwitcher>()) {
        rig->FrameBox(CameraPosition(), rotation, fieldOfView);
        return;
    }
    if (Camera* camera = Camera::main()) Apply(*camera);
}

float BoxFraming::DepthToPlane(glm::vec3 position, glm::quat rotation, float fieldOfView, float screenHeight, float planeY) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    // The ray at one unit of depth: forward plus the screen point's offset from the centre.
    const float offset = (2.0f * screenHeight - 1.0f) * std::tan(glm::radians(fieldOfView) * 0.5f);
    const glm::vec3 step = forward + up * offset;
    if (std::abs(step.y) < 1e-6f) return 0.0f;
    return (planeY - position.y) / step.y;
}
