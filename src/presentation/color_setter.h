#pragma once
// A per-object colour over a shared look: the colour goes into a block of material parameters
// that the renderer applies on top of its shared colour, so other objects keep theirs.
#include <optional>

#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/render/material_property_block.h"

class FieldVisitor;
class MeshRenderer;

class ColorSetter : public Component {
    TIFFIN_COMPONENT(ColorSetter)

    glm::vec4 color{1.0f};
    Ref<MeshRenderer> meshRenderer;  // on the same object
    // Only clear the component's own block: the renderer keeps the colour it last received.
    bool resetMPB = false;

    // The shader property id of "_Color", the same for the whole run.
    static int s_PPColor();

    // The component's own block, created on first use.
    MaterialPropertyBlock& MPB();
    void ApplyColor();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnDeactivate() override;

private:
    std::optional<MaterialPropertyBlock> mpb;
};
