#pragma once
// Stretches a background sprite so that it fills the view of an orthographic camera exactly, in
// both directions (its proportions are not kept). Done once, on the first frame.
#include "platform/component.h"
#include "platform/ref.h"

class Camera;
class FieldVisitor;
class SpriteRenderer;

class ScaleToFitScreen : public Component {
    TIFFIN_COMPONENT(ScaleToFitScreen)

    Ref<SpriteRenderer> sr;  // on the same object, found on the first frame
    // The orthographic camera that draws the sprite; the main camera when unset. (A day's main
    // camera looks into the 3D scene; its background is drawn by a camera of its own.)
    Ref<Camera> cam;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
};
