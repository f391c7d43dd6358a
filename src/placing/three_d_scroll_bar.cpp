#include "placing/three_d_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "box/food_item_set.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/ray.h"
#include "platform/screen.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/virtual_camera.h"

void ThreeDScrollBar::VisitFields(FieldVisitor& v) {
    v.Field("threeDScrollElements", threeDScrollElements);
    v.Field("fixedPos", fixedPos);
    v.Field("spacing", spacing);
    v.Field("ScrollRight", ScrollRight);
    v.Field("ScrollLeft", ScrollLeft);
    v.Field("rectSnap_Image", rectSnap_Image);
    v.Field("threeDScrollCamera", threeDScrollCamera);
    v.Field("rail", rail);
}

Camera* ThreeDScrollBar::ThreeDScrollCamera() const { return threeDScrollCamera.Get(); }

float ThreeDScrollBar::ClampFor(int n) { return static_cast<float>(n) + (static_cast<float>(n) + 0.5f) * -0.25f; }

void ThreeDScrollBar::OnFirstFrame() { m_negativeXclamp = ClampFor(static_cast<int>(threeDScrollElements.size())); }

void ThreeDScrollBar::RemoveMissing(bool alsoInactive) {
    std::erase_if(threeDScrollElements,
                  [alsoInactive](const Ref<ThreeDScrollElement>& e) { return !e || (alsoInactive && !e->isActiveAndEnabled()); });
}

std::optional<glm::vec2> ThreeDScrollBar::SnapPixels() const {
    const Image* snap = rectSnap_Image.Get();
    if (!threeDScrollCamera.Get() || !snap) return std::nullopt;
    const RectTransform* rect = snap->gameObject().GetComponent<RectTransform>();
    return rect ? rect->screenPosition() : glm::vec2(0.0f);
}

std::optional<glm::vec3> ThreeDScrollBar::RowPoint(glm::vec2 snap, float screenX, float aboveRow) const {
    const Camera* camera = threeDScrollCamera.Get();
    // Where the camera's ray through the anchor's height meets the row's level: the row stands
    // there whatever the camera's pose on this screen.
    const Ray ray = camera->ScreenPointToRay({screenX, snap.y});
    const float level = transform().TransformPoint({0.0f, fixedPos.y + aboveRow, 0.0f}).y;
    if (std::abs(ray.direction.y) < 1e-4f) return std::nullopt;
    const float along = (level - ray.origin.y) / ray.direction.y;
    if (along <= 0.0f) return std::nullopt;
    return transform().InverseTransformPoint(ray.GetPoint(along));
}

float ThreeDScrollBar::RowDepth(const std::optional<glm::vec2>& snap) const {
    // Without the anchor or the camera the row keeps the authored depth.
    if (!snap) return fixedPos.z;
    if (const std::optional<glm::vec3> at = RowPoint(*snap, snap->x, 0.0f)) return at->z;
    // A camera that does not look down on the row puts it at the anchor's depth.
    const float anchorZ = rectSnap_Image->gameObject().transform().position().z;
    return threeDScrollCamera->ScreenToWorldPoint({snap->x, snap->y, anchorZ}).z;
}

bool ThreeDScrollBar::CameraBlending() const {
    const Camera* camera = threeDScrollCamera.Get();
    const CameraBrain* brain = camera ? camera->gameObject().GetComponent<CameraBrain>() : nullptr;
    return brain && brain->isActiveAndEnabled() && brain->IsBlending();
}

float ThreeDScrollBar::ScaleFor(float wanted, float follow) {
    // A set's size follows the camera only once the camera is at rest: a new scale reshapes each
    // set's collider, which a blend would do every frame. Until then the sets keep their size and
    // are spread for it; then they grow or shrink to the new one, gliding.
    if (!m_scaled) {
        m_scale = wanted;
        m_scaled = true;
    } else if (!CameraBlending() && m_scale != wanted) {
        m_scale += (wanted - m_scale) * follow;
        if (std::abs(wanted - m_scale) < kScaleSnap) m_scale = wanted;
    }
    return m_scale;
}

bool ThreeDScrollBar::InRow(const ThreeDScrollElement& element) {
    // A set whose food is all packed leaves the row (and takes no taps) until undo brings some back.
    const FoodItemSet* set = element.gameObject().GetComponentInChildren<FoodItemSet>();
    return !set || !set->IsEmpty();
}

void ThreeDScrollBar::ShowInRow(ThreeDScrollElement& element, bool shown) {
    element.gameObject().GetComponentsInChildren(m_sets);
    for (FoodItemSet* set : m_sets)
        if (BoxCollider* c = set->gameObject().GetComponent<BoxCollider>()) c->SetEnabled(shown);
}

ThreeDScrollBar::Edges ThreeDScrollBar::VisibleEdges(const std::optional<glm::vec2>& snap) const {
    // Taken at a set's middle, above the row's level and so nearer a camera that looks down:
    // that is where a set is widest on screen.
    // A thin margin keeps the end sets off the very edge of the glass.
    const float width = static_cast<float>(Screen::width());
    if (!snap) return {false, 0.0f, 0.0f};
    const std::optional<glm::vec3> left = RowPoint(*snap, kEdgeMargin * width, kSetMiddleHeight);
    const std::optional<glm::vec3> right = RowPoint(*snap, (1.0f - kEdgeMargin) * width, kSetMiddleHeight);
    if (!left || !right || right->x <= left->x) return {false, 0.0f, 0.0f};
    // Where the edges lie with the shelf at rest (x = 0): the row is laid out for that, and the
    // drag moves it.
    const float moved = transform().position().x;
    return {true, left->x + moved, right->x + moved};
}

void ThreeDScrollBar::OnFrame() {
    RemoveMissing(false);

    std::vector<ThreeDScrollElement*>& row = m_row;
    row.clear();
    for (const Ref<ThreeDScrollElement>& e : threeDScrollElements) {
        const bool in = e->isActiveAndEnabled() && InRow(*e);
        ShowInRow(*e, in);
        if (in) row.push_back(e.Get());
    }
    const size_t n = row.size();
    // The anchor does not move while the row is laid out: one look at it serves the whole frame.
    const std::optional<glm::vec2> snap = SnapPixels();
    const float depth = RowDepth(snap);
    if (GameObject* r = rail.Get()) {
        const glm::vec3 at = r->transform().localPosition();
        r->transform().SetLocalPosition({at.x, at.y, depth});
    }
    const Edges edges = VisibleEdges(snap);
    float half = kSetHalfWidth;
    if (n >= 1) {
        float first = fixedPos.x, step = spacing, scale = 1.0f;
        m_negativeXclamp = ClampFor(static_cast<int>(n));
        // Sets glide to their places (closing up a gap, or after the screen turned), so nothing
        // jumps under the finger; the first frame puts them there.
        const float dt = static_cast<float>(Engine::Get().deltaTime());
        const float follow = m_laidOut ? std::min(1.0f, dt * kGlideRate) : 1.0f;
        if (edges.valid) {
            // Sets no larger than a few to the screen's width, evenly spread over what the screen
            // shows of the row (centred when they all fit), and the shelf moves exactly as far as
            // it takes to bring the last set whole on screen: it never shows nothing.
            const float view = edges.right - edges.left;
            scale = ScaleFor(std::min(1.0f, view / (kSetsInView * 2.0f * kSetHalfWidth)), follow);
            half = kSetHalfWidth * scale;
            const float span = std::max(view - 2.0f * half, 0.0f);
            const float gaps = static_cast<float>(n - 1);
            step = n == 1 ? 0.0f : std::clamp(span / gaps, 2.0f * half + kGap * scale, 2.6f * half);
            const float row = gaps * step;
            first = edges.left + half + std::max(0.0f, (span - row) * 0.5f);
            m_negativeXclamp = std::max(0.0f, row - span);
        }
        for (size_t i = 0; i < n; ++i) {
            Transform& t = row[i]->transform();
            const float x = first + static_cast<float>(i) * step;
            const float from = t.localPosition().x;
            t.SetLocalPosition({from + (x - from) * follow, fixedPos.y, depth});
            if (edges.valid) t.SetLocalScale(glm::vec3(scale));
        }
        m_laidOut = true;
        // A shorter row may leave the shelf moved further than it now goes: it comes back.
        const glm::vec3 at = transform().localPosition();
        if (at.x < -m_negativeXclamp) transform().SetLocalPosition({at.x + (-m_negativeXclamp - at.x) * follow, at.y, at.z});
    }

    // More shelf beyond an edge of the screen, on either side.
    if (n == 0) {
        ScrollRight = ScrollLeft = false;
    } else if (edges.valid) {
        const float moved = transform().position().x;
        ScrollRight = row.front()->transform().localPosition().x + moved - half < edges.left - kEdgeSlack;
        ScrollLeft = row.back()->transform().localPosition().x + moved + half > edges.right + kEdgeSlack;
    } else {
        ScrollRight = n >= 2 && row.front()->transform().position().x < fixedPos.x;
        ScrollLeft = n >= 2 && row.back()->transform().position().x > fixedPos.x;
    }

    RemoveMissing(true);
}
