#pragma once
// A light for the window's renderer. Directional and spot lights shine along the object's
// forward axis (+z); point and spot lights fall off over `range`.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/transform.h"

enum class LightType : int32_t { Directional = 0, Spot = 1, Point = 2 };
TIFFIN_ENUM_NAMES(LightType, Directional, Spot, Point)

class Light : public Component {
    TIFFIN_COMPONENT(Light)

    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;  // full cone angle, degrees
    bool shadows = false;

    glm::vec3 direction() const { return transform().forward(); }

    void VisitFields(FieldVisitor& v) override;
};
