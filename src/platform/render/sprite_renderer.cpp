/*
 * Passes a sprite's picture name, tint, size and sorting order to a field visitor.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/fields.h"
#include "platform/game_object.h"

void SpriteRenderer::VisitFields(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("size", size);
    v.Field("sortingOrder", sortingOrder);
}
