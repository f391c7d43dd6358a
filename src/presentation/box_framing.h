#pragma once
// Where the main camera stands while one lunch box is played. Each box layout frames its own box
// (a wide box needs a wider view, a deep one a steeper look over its front wall), so that every
// slot, marker and piece of food shows and the open lid stays clear of the header and the
// buttons. The framing is applied when the box becomes active; camera views build on it.
//
// Who sets the lens: a framing with a field of view wins over the screen fit (ResolutionHandler's
// aspect table) while its box is in play, since the pose was chosen with that lens. A framing
// without one (0) leaves the camera's own lens, the one the screen fit set; so do the views that
// no box frames (the showcase).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/component.h"

class Camera;
class FieldVisitor;

class BoxFraming : public Component {
    TIFFIN_COMPONENT(BoxFraming)

    glm::vec3 position{0.0f, 4.6f, -4.1f};  // of the camera, relative to the box
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // of the camera (Euler degrees in scene files)
    float fieldOfView = 0.0f;  // vertical, degrees; 0: none, the screen fit's holds

    glm::vec3 CameraPosition() const;
    // Puts `camera` where this framing wants it.
    void Apply(Camera& camera) const;

    // How far in front of a camera at `position` with `rotation` and `fieldOfView` the ray through
    // the screen point at `screenHeight` (a fraction of the height, from the bottom; centred
    // across) meets the level plane y = `planeY`: the depth at which a screen anchor puts a row
    // of things standing on that plane.
    static float DepthToPlane(glm::vec3 position, glm::quat rotation, float fieldOfView, float screenHeight, float planeY);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
};
