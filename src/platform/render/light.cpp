#include "platform/render/light.h"

#include "platform/fields.h"
#include "platform/game_object.h"

const char* ToString(LightType type) {
    switch (type) {
        case LightType::Directional: return "Directional";
        case LightType::Spot: return "Spot";
        case LightType::Point: return "Point";
    }
    return nullptr;
}

void Light::VisitFields(FieldVisitor& v) {
    v.Field("type", type);
    v.Field("color", color);
    v.Field("intensity", intensity, kNonNegative);
    v.Field("range", range);
    v.Field("spotAngle", spotAngle);
    v.Field("shadows", shadows);
}
