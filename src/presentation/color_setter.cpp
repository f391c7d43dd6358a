/*
 * Writes the colour into the component's own parameter block and hands that block to the
 * MeshRenderer found on the first frame. Changing the color field later has no effect on the
 * renderer until ApplyColor runs again.
 */
#include "presentation/color_setter.h"

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"

int ColorSetter::s_PPColor() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}

void ColorSetter::VisitFields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("resetMPB", resetMPB);
}

MaterialPropertyBlock& ColorSetter::MPB() {
    if (!mpb) mpb.emplace();
    return *mpb;
}

void ColorSetter::OnFirstFrame() {
    meshRenderer = gameObject().GetComponent<MeshRenderer>();
    ApplyColor();
}

void ColorSetter::ApplyColor() {
    if (resetMPB) {
        MPB().Clear();
        // Returns before SetPropertyBlock, so the cleared block is not handed to the renderer.
        return;
    }
    MPB().SetColor(s_PPColor(), color);
    if (meshRenderer) meshRenderer->SetPropertyBlock(MPB());
}

void ColorSetter::OnDeactivate() {
    if (mpb) mpb->Clear();
}
