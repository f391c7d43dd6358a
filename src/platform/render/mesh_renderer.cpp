/*
 * Answers for a renderer's mesh, world box and drawn colour, and lists its fields for a visitor.
 * bounds() goes through mesh(), so asking for the box can fetch the mesh.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/fields.h"
#include "platform/game_object.h"

namespace {
int ColorId() {
    static const int id = ShaderProperty::ToID("_Color");
    return id;
}
}  // namespace

const MeshData& MeshRenderer::mesh() {
    // The shape is compared as set, not in canonical form, so changing a parameter the kind
    // ignores asks the library again and gets the same mesh back.
    if (!m_mesh || !(m_meshShape == shape)) {
        m_mesh = MeshLibrary::Get(shape);
        m_meshShape = shape;
    }
    return *m_mesh;
}

Bounds MeshRenderer::bounds() { return localBounds().Transformed(transform().WorldMatrix()); }

glm::vec4 MeshRenderer::EffectiveColor() const {
    if (auto c = m_block.GetColor(ColorId())) return *c;
    return color;
}

void VisitMeshShape(FieldVisitor& v, MeshShape& shape) {
    v.Field("mesh", shape.kind);
    v.Field("cornerRadius", shape.cornerRadius, kNonNegative);
    v.Field("cornerSegments", shape.cornerSegments);
    v.Field("majorRadius", shape.majorRadius, kNonNegative);
    v.Field("minorRadius", shape.minorRadius, kNonNegative);
    v.Field("length", shape.length);
    v.Field("segments", shape.segments);
    v.Field("rings", shape.rings);
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
    VisitMeshShape(v, shape);
    v.Field("color", color);
    v.Field("castShadows", castShadows);
    v.Field("receiveShadows", receiveShadows);
}
