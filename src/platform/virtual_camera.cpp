/*
 * Chooses which view is live and drives the brain's object to it late in the frame. Views take a
 * rising number from a shared counter as they activate, which settles ties in priority. The brain
 * compares the winner with the view it followed before, cuts or starts a blend when they differ,
 * and writes the resulting pose and lens.
 */
#include "platform/virtual_camera.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"

namespace {

uint64_t g_liveCounter = 0;

// Flat at both ends, so a blend starts and stops without a jerk: 0.25 gives about 0.16, 0.5 gives
// 0.5.
float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

void VirtualCamera::OnActivate() { m_liveSince = ++g_liveCounter; }

VirtualCamera* VirtualCamera::Best() {
    Engine* engine = Engine::TryGet();
    if (!engine) return nullptr;
    VirtualCamera* best = nullptr;
    engine->ForEachObjectOfType<VirtualCamera>([&best](VirtualCamera& v) {
        if (!best || v.priority > best->priority || (v.priority == best->priority && v.m_liveSince > best->m_liveSince)) best = &v;
    });
    return best;
}

void VirtualCamera::VisitFields(FieldVisitor& v) {
    v.Field("priority", priority);
    v.Field("fieldOfView", fieldOfView, Range{0, 179});  // 0: the lens the camera has
}

CameraBrain::View CameraBrain::Current() const {
    View view{transform().position(), transform().rotation(), 60.0f};
    if (const Camera* camera = gameObject().GetComponent<Camera>()) view.fieldOfView = camera->fieldOfView;
    return view;
}

void CameraBrain::Apply(const View& view) {
    transform().SetPosition(view.position);
    transform().SetRotation(view.rotation);
    // Remembering the written lens lets OnLateFrame tell the brain's own value from one set
    // elsewhere.
    if (Camera* camera = gameObject().GetComponent<Camera>()) m_written = camera->fieldOfView = view.fieldOfView;
}

void CameraBrain::OnLateFrame() {
    VirtualCamera* best = VirtualCamera::Best();
    if (!best) {
        // No view: the camera stays where it was, and the next view cuts in.
        m_active.Reset();
        m_hadView = false;
        m_blending = false;
        return;
    }
    // Must run before Apply overwrites the lens. The initial -1 makes the first followed view pick
    // up the camera's own value.
    if (const Camera* camera = gameObject().GetComponent<Camera>(); camera && camera->fieldOfView != m_written)
        m_lens = camera->fieldOfView;
    const double now = Engine::Get().time();
    if (best != m_active.Get()) {
        m_blending = m_hadView && defaultBlend > 0.0f;
        if (m_blending) {
            // From where the camera is now, so a change in the middle of a blend does not jump.
            m_blendFrom = Current();
            m_blendStart = now;
            m_blendDuration = defaultBlend;
        }
        m_active = best;
    }
    m_hadView = true;

    // Read again on each late frame, so a blend heads for where a moving view is now.
    const View target{best->transform().position(), best->transform().rotation(), best->fieldOfView > 0.0f ? best->fieldOfView : m_lens};
    if (!m_blending) return Apply(target);
    // The epsilon keeps summed frame times from stretching a blend by one frame.
    const float t = static_cast<float>(std::clamp((now - m_blendStart + 1e-6) / m_blendDuration, 0.0, 1.0));
    if (t >= 1.0f) {
        m_blending = false;
        return Apply(target);
    }
    const float w = EaseInOut(t);
    Apply({glm::mix(m_blendFrom.position, target.position, w), glm::slerp(m_blendFrom.rotation, target.rotation, w),
           glm::mix(m_blendFrom.fieldOfView, target.fieldOfView, w)});
}

void CameraBrain::OnDeactivate() {
    // Forgetting the view makes the brain cut, not blend, when it next follows one.
    m_active.Reset();
    m_hadView = false;
    m_blending = false;
}

void CameraBrain::VisitFields(FieldVisitor& v) { v.Field("defaultBlend", defaultBlend); }
