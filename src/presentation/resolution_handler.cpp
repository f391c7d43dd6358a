/*
 * On the first frame, reads the camera's aspect, looks up a row in the table and applies it to the
 * spot light, the lens and an optional object. Without a camera or a matching row, everything
 * keeps its authored values.
 */
#include "presentation/resolution_handler.h"

#include <string>

#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"

void ResolutionCamData::VisitFields(FieldVisitor& v) {
    v.Field("aspectRange", aspectRange);
    v.Field("FOV", FOV);
    v.Field("objectToMove", objectToMove);
    v.Field("objectPos", objectPos);
    v.Field("isLocalMove", isLocalMove);
    v.Field("SpotLightPos", SpotLightPos);
}

void ResolutionHandler::VisitFields(FieldVisitor& v) {
    v.Field("cam", cam);
    v.Field("SpotLight", SpotLight);
    v.Records("resData", resData);
}

const ResolutionCamData* ResolutionHandler::RowFor(float aspect) const {
    for (const ResolutionCamData& row : resData)
        if (row.Holds(aspect)) return &row;
    return nullptr;
}

void ResolutionHandler::OnFirstFrame() {
    Camera* camera = cam.Get();
    if (!camera) return;
    const float aspect = camera->aspect();
    Log::Info("Aspect " + std::to_string(aspect));
    const ResolutionCamData* row = RowFor(aspect);
    if (!row) return;
    Log::Info("------Movement---------2222--");
    if (SpotLight) {
        const glm::vec3& p = SpotLight->transform().localPosition();
        SpotLight->transform().SetLocalPosition({p.x, row->SpotLightPos, p.z});
    }
    camera->fieldOfView = row->FOV;
    if (GameObject* o = row->objectToMove.Get()) {
        if (row->isLocalMove) o->transform().SetLocalPosition(row->objectPos);
        else o->transform().SetPosition(row->objectPos);
    }
}
