#include "placing/three_d_scroll_bar.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

void ThreeDScrollBar::VisitFields(FieldVisitor& v) {
    v.Field("threeDScrollElements", threeDScrollElements);
    v.Field("fixedPos", fixedPos);
    v.Field("spacing", spacing);
    v.Field("ScrollRight", ScrollRight);
    v.Field("ScrollLeft", ScrollLeft);
    v.Field("rectSnap_Image", rectSnap_Image);
    v.Field("threeDScrollCamera", threeDScrollCamera);
}

Camera* ThreeDScrollBar::ThreeDScrollCamera() const { return threeDScrollCamera.Get(); }

float ThreeDScrollBar::ClampFor(int n) { return static_cast<float>(n) + (static_cast<float>(n) + 0.5f) * -0.25f; }

void ThreeDScrollBar::OnFirstFrame() { m_negativeXclamp = ClampFor(static_cast<int>(threeDScrollElements.size())); }

void ThreeDScrollBar::RemoveMissing(bool alsoInactive) {
    std::erase_if(threeDScrollElements,
                  [alsoInactive](const Ref<ThreeDScrollElement>& e) { return !e || (alsoInactive && !e->isActiveAndEnabled()); });
}

float ThreeDScrollBar::RowDepth() const {
    const Camera* camera = threeDScrollCamera.Get();
    const Image* snap = rectSnap_Image.Get();
    // Without the anchor or the camera the row keeps the authored depth.
    if (!camera || !snap) return fixedPos.z;
    const GameObject& anchor = snap->gameObject();
    const RectTransform* rect = anchor.GetComponent<RectTransform>();
    const glm::vec2 pixels = rect ? rect->screenPosition() : glm::vec2(0.0f);
    // The anchor's own z is the depth in front of the camera, as for any screen point with a depth.
    return camera->ScreenToWorldPoint({pixels.x, pixels.y, anchor.transform().position().z}).z;
}

void ThreeDScrollBar::OnFrame() {
    RemoveMissing(false);

    const size_t n = threeDScrollElements.size();
    if (n >= 1) threeDScrollElements.front()->transform().SetLocalPosition({fixedPos.x, fixedPos.y, RowDepth()});
    // Only the ends are laid out; the middle keeps the positions the scene gives it.
    if (n >= 2)
        threeDScrollElements[n - 1]->transform().SetLocalPosition(threeDScrollElements[n - 2]->transform().localPosition() +
                                                                  glm::vec3(spacing, 0.0f, 0.0f));

    if (n == 1) {
        ScrollRight = ScrollLeft = false;
    } else if (n >= 2) {
        ScrollRight = threeDScrollElements.front()->transform().position().x < fixedPos.x;
        ScrollLeft = threeDScrollElements.back()->transform().position().x > fixedPos.x;
    }

    RemoveMissing(true);
}
