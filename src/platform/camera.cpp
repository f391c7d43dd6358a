/*
 * Converts points between screen pixels, viewport fractions and world space, and builds the view
 * and projection matrices for drawing. The clamped pixel rectangle gives the aspect ratio, the
 * aspect ratio gives the half extents of the view, and the point and ray conversions rest on
 * these. Nothing is cached here: fields, transform and screen size are read again on each call, so
 * a change shows at the next one.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/screen.h"

Camera* Camera::main() {
    Engine* engine = Engine::TryGet();
    if (!engine) return nullptr;
    if (Camera* tagged = engine->FindObjectOfType<Camera>([](const Camera& c) { return c.gameObject().tag == "MainCamera"; }))
        return tagged;
    return engine->FindObjectOfType<Camera>();
}

std::vector<Camera*> Camera::allCameras() {
    Engine* engine = Engine::TryGet();
    if (!engine) return {};
    std::vector<Camera*> cameras = engine->FindObjectsOfType<Camera>();
    // The sort is stable, so cameras of equal depth keep the order in which the engine returned
    // them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

glm::vec4 Camera::pixelRect() const {
    // Both corners are clamped, not the size, so a rectangle hanging off the screen loses only the
    // part outside: x = -0.25 with width 0.5 covers 0 to 0.25.
    const glm::vec2 lo = glm::clamp(glm::vec2(rect.x, rect.y), 0.0f, 1.0f);
    const glm::vec2 hi = glm::clamp(glm::vec2(rect.x + rect.z, rect.y + rect.w), 0.0f, 1.0f);
    const glm::vec2 screen = Screen::size();
    // A negative width or height becomes an empty rectangle here.
    return {lo * screen, glm::max(hi - lo, 0.0f) * screen};
}

float Camera::aspect() const {
    const glm::vec4 r = pixelRect();
    // A minimised window has no area; keep the maths finite until it comes back.
    return r.z > 0.0f && r.w > 0.0f ? r.z / r.w : 1.0f;
}

uint32_t Camera::cullingMask() const {
    if (cullingLayers.empty()) return 0xffffffffu;
    return Layers::GetMask(cullingLayers);
}

glm::vec2 Camera::HalfExtents() const {
    const float a = aspect();
    if (orthographic) return {orthographicSize * a, orthographicSize};
    // Half the vertical angle gives the half height at depth 1: 60 degrees gives tan 30 = 0.577,
    // and with an aspect of 2 the half width is 1.155.
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    return {t * a, t};
}

glm::vec2 Camera::ScreenToViewportPoint(glm::vec2 pixels) const {
    const glm::vec4 r = pixelRect();
    // An empty side divides by 1, which keeps the result finite.
    const glm::vec2 size(r.z > 0.0f ? r.z : 1.0f, r.w > 0.0f ? r.w : 1.0f);
    return (pixels - glm::vec2(r.x, r.y)) / size;
}

glm::vec2 Camera::ViewportToScreenPoint(glm::vec2 viewport) const {
    const glm::vec4 r = pixelRect();
    return glm::vec2(r.x, r.y) + viewport * glm::vec2(r.z, r.w);
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    const glm::vec2 ndc = ScreenToViewportPoint(glm::vec2(screen)) * 2.0f - 1.0f;
    const glm::vec2 half = HalfExtents();
    const float z = screen.z;
    // In perspective the offset grows with depth, so at z = 0 every pixel gives the camera's own
    // position; in orthographic it is the same at every depth.
    const glm::vec3 local = orthographic ? glm::vec3(ndc * half, z) : glm::vec3(ndc * half * z, z);
    return transform().position() + transform().rotation() * local;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const glm::vec2 half = HalfExtents();
    // Undoes the scaling of ScreenToWorldPoint, so the same half extents must be used in both.
    const glm::vec2 ndc = orthographic ? glm::vec2(local) / half : glm::vec2(local) / (half * local.z);
    return {ViewportToScreenPoint(ndc * 0.5f + 0.5f), local.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 pixels) const {
    const glm::vec2 ndc = ScreenToViewportPoint(pixels) * 2.0f - 1.0f;
    const glm::vec2 half = HalfExtents();
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    Ray ray;
    if (orthographic) {
        ray.origin = position + rotation * glm::vec3(ndc * half, nearClipPlane);
        ray.direction = glm::normalize(rotation * glm::vec3(0.0f, 0.0f, 1.0f));
    } else {
        // Start on the near plane: nothing nearer is drawn, so nothing nearer can be picked.
        const glm::vec3 local(ndc * half, 1.0f);
        // The local point has depth 1, so scaling it puts the origin at depth nearClipPlane
        // exactly. Distances along the ray therefore count from the near plane, not from the
        // camera.
        ray.origin = position + rotation * (local * nearClipPlane);
        ray.direction = glm::normalize(rotation * local);
    }
    return ray;
}

glm::mat4 Camera::viewMatrix() const {
    // The conjugate equals the inverse only for a unit quaternion, hence the normalize. The
    // translation applies first, then the rotation.
    const glm::mat4 worldToLocal =
        glm::mat4_cast(glm::conjugate(glm::normalize(transform().rotation()))) * glm::translate(glm::mat4(1.0f), -transform().position());
    // The flip comes last, in camera space: a point 5 units ahead ends at z = -5, as the
    // right-handed projections below expect.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * worldToLocal;
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const glm::vec2 half = HalfExtents();
        return glm::orthoRH_NO(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

void Camera::VisitFields(FieldVisitor& v) {
    v.Field("orthographic", orthographic);
    v.Field("fieldOfView", fieldOfView, kFieldOfViewDegrees);
    v.Field("orthographicSize", orthographicSize);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    // The rectangle is written as two pairs so that a scene file cannot mistake it for a colour.
    glm::vec2 position(rect.x, rect.y), size(rect.z, rect.w);
    v.Field("viewportPosition", position);
    v.Field("viewportSize", size);
    // The pairs are copies, so values the visitor puts in them reach the rectangle only through
    // this assignment.
    rect = {position, size};
    v.Field("depth", depth);
    v.Field("clearFlags", clearFlags);
    v.Field("backgroundColor", backgroundColor);
    v.Field("cullingLayers", cullingLayers);
}
