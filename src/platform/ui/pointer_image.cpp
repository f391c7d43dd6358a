/*
 * Places the object's pivot at the pointer plus an offset, and does nothing without a
 * RectTransform.
 */
#include "platform/ui/pointer_image.h"

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/rect_transform.h"

void PointerImage::Follow() {
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    const GameObject* parent = gameObject().parent();
    // The offset scales with the parent's frame: 10 units at 2 pixels per unit move the image 20
    // pixels.
    const glm::vec2 unit = parent ? ui_layout::FrameOf(*parent).unit : glm::vec2(1.0f);
    rt->SetScreenPosition(Input::mousePosition() + offset * unit);
}

void PointerImage::VisitFields(FieldVisitor& v) { v.Field("offset", offset); }
