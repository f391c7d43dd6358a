#pragma once
// Fits the view to the screen's shape once at start: the first row of the aspect table that holds
// the camera's aspect (width over height) sets the field of view, the spot light's height and,
// optionally, where one object stands. Later changes of the screen are not followed. The lens is
// the camera's own: a live view with a lens of its own (a box framing that gives one) overrides
// it while it is live (see BoxFraming).
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/ref.h"

class Camera;
class FieldVisitor;

// One row of the aspect table.
struct ResolutionCamData {
    glm::vec2 aspectRange{0.0f};  // inclusive: x lower bound, y upper bound
    float FOV = 60.0f;  // vertical, degrees
    Ref<GameObject> objectToMove;  // optional
    glm::vec3 objectPos{0.0f};
    bool isLocalMove = false;  // objectPos relative to the object's parent, else a world position
    float SpotLightPos = 0.0f;  // the spot light's new local height

    bool Holds(float aspect) const { return aspectRange.x <= aspect && aspect <= aspectRange.y; }
    void VisitFields(FieldVisitor& v);
};

class ResolutionHandler : public Component {
    TIFFIN_COMPONENT(ResolutionHandler)

    Ref<Camera> cam;
    Ref<GameObject> SpotLight;
    std::vector<ResolutionCamData> resData;

    // The row the handler takes for `aspect`: the first that holds it; nullptr if none does.
    const ResolutionCamData* RowFor(float aspect) const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
};
