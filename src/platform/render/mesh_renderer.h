#pragma once
// Draws a procedural mesh in one colour. The window's renderer reads, for every active and
// enabled MeshRenderer: mesh() (local-frame data), the object's world matrix, EffectiveColor()
// and the shadow switches. Headless nothing is drawn; bounds and colours are still answered.
#include <memory>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/render/bounds.h"
#include "platform/render/material_property_block.h"
#include "platform/render/mesh.h"

class MeshRenderer : public Component {
    TIFFIN_COMPONENT(MeshRenderer)

    MeshShape shape;
    glm::vec4 color{1.0f};  // the material's colour, shared look of the object
    bool castShadows = true;
    bool receiveShadows = true;

    // The shared mesh for `shape`, rebuilt (from the library's cache) when the shape changes.
    const MeshData& mesh();
    Bounds localBounds() { return mesh().bounds; }
    Bounds bounds();  // world-space box around the transformed mesh bounds

    // The renderer keeps its own copy of the block it is given.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block; }
    bool HasPropertyBlock() const { return !m_block.isEmpty(); }
    void SetPropertyBlockColor(std::string_view property, const glm::vec4& c) { m_block.SetColor(property, c); }
    void ClearPropertyBlock() { m_block.Clear(); }

    // What is drawn: the block's "_Color" when it holds one, else `color`.
    glm::vec4 EffectiveColor() const;

    void VisitFields(FieldVisitor& v) override;

private:
    std::shared_ptr<const MeshData> m_mesh;
    MeshShape m_meshShape;
    MaterialPropertyBlock m_block;
};

// The mesh fields as a scene file writes them, for other components that carry a shape.
void VisitMeshShape(FieldVisitor& v, MeshShape& shape);
