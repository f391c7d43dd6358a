#pragma once
#include <glm/vec3.hpp>

#include "platform/component.h"

class FieldVisitor;

// Where a box rests on its place point: the point's position plus `offset`; turned as the point
// is, or (useInverseRotation) facing from the world's origin towards the point.
class LunchBoxPlaceOffset : public Component {
    TIFFIN_COMPONENT(LunchBoxPlaceOffset)

    glm::vec3 offset{0.0f};
    bool useInverseRotation = false;

    const glm::vec3& Offset() const { return offset; }
    bool UseInverseRotation() const { return useInverseRotation; }

    void VisitFields(FieldVisitor& v) override;
};
