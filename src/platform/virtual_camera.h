#pragma once
// Camera views as scene objects. A VirtualCamera is a pose (its object's transform) and a field of
// view; a CameraBrain on the real camera's object follows the live view with the highest priority,
// blending from wherever the camera is when the view changes.
//
// A virtual camera is live while it is enabled and its object is active in the hierarchy, so views
// are selected by switching either flag (the camera animator switches active flags). Of two live
// views with the same priority the one that went live last wins: enabling a view of equal priority
// takes over.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;

class VirtualCamera : public Component {
    TIFFIN_COMPONENT(VirtualCamera)

    int priority = 10;
    // Vertical, degrees; 0 or less keeps the camera's own (a lens fitted to the screen elsewhere).
    float fieldOfView = 60.0f;

    bool isLive() const { return isActiveAndEnabled(); }
    // Order in which the views went live; later is larger.
    uint64_t liveSince() const { return m_liveSince; }

    // The live view the brains follow: highest priority, then latest to go live; nullptr if none.
    static VirtualCamera* Best();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;

private:
    uint64_t m_liveSince = 0;
};

class CameraBrain : public Component {
    TIFFIN_COMPONENT(CameraBrain)

    // Seconds an ease in-out blend takes when the view changes; 0 or less cuts.
    float defaultBlend = 1.0f;

    // The view the camera follows (or blends to); nullptr while no view is live.
    VirtualCamera* ActiveVirtualCamera() const { return m_active.Get(); }
    bool IsBlending() const { return m_blending; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnLateFrame() override;
    void OnDeactivate() override;

private:
    struct View {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
    };
    View Current() const;
    void Apply(const View& view);

    Ref<VirtualCamera> m_active;
    // The camera's own field of view, for views without one: what the camera had, or what others
    // (a screen fit) set on it since the brain last wrote it.
    float m_lens = 0.0f;
    float m_written = -1.0f;
    bool m_hadView = false;  // a view was live last late frame: a change blends instead of cutting
    bool m_blending = false;
    View m_blendFrom;
    double m_blendStart = 0.0;
    double m_blendDuration = 0.0;
};
