/*
 * Hands each of a light's settings to a field visitor under a fixed name, flagging only intensity
 * kNonNegative.
 */
#include "platform/render/light.h"

#include "platform/fields.h"
#include "platform/game_object.h"

void Light::VisitFields(FieldVisitor& v) {
    v.Field("type", type);
    v.Field("color", color);
    v.Field("intensity", intensity, kNonNegative);
    v.Field("range", range);
    v.Field("spotAngle", spotAngle);
    v.Field("shadows", shadows);
}
