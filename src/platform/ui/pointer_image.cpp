/*
 * Keeps the object's pivot at the pointer plus an offset by having its RectTransform solve for the
 * matching anchored position.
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
    if (!parent) {
        rt->SetScreenPosition(Input::mousePosition() + offset);
        return;
    }
    // Reused for the move, so the parents are walked once; at 2 pixels per unit, an offset of 10
    // becomes 20 pixels.
    const UiFrame frame = ui_layout::FrameOf(*parent);
    rt->SetScreenPosition(Input::mousePosition() + offset * frame.unit, frame);
}

void PointerImage::VisitFields(FieldVisitor& v) { v.Field("offset", offset); }
