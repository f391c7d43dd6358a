#pragma once
// A flat picture in the world: a quad of `size` world units in the object's xy plane, centred
// on it, tinted by `color`. `sprite` names the picture ("" draws a plain coloured quad).
#include <string>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/render/bounds.h"
#include "platform/transform.h"

class SpriteRenderer : public Component {
    TIFFIN_COMPONENT(SpriteRenderer)

    std::string sprite;
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f, 1.0f};
    int sortingOrder = 0;  // among sprites, higher draws later

    Bounds localBounds() const { return {glm::vec3(-size * 0.5f, 0.0f), glm::vec3(size * 0.5f, 0.0f)}; }
    Bounds bounds() const { return localBounds().Transformed(transform().WorldMatrix()); }

    void VisitFields(FieldVisitor& v) override;
};
