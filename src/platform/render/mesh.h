#pragma once
// Procedural meshes: the primitives the food, boxes and props are built from. Plain data in the
// object's local frame (y up, counter-clockwise front faces, unit normals) that the window's
// renderer uploads as it is; headless code only reads the bounds.
//
// Unit sizes, all centred on the origin unless noted:
//   Cube, RoundedBox, Wedge      1 x 1 x 1 (the wedge's slope falls from the top back edge to the bottom front edge)
//   Sphere                       diameter 1
//   Hemisphere                   diameter 1, dome up, flat face on y = 0 (so it spans y 0..0.5)
//   Cylinder, Cone               diameter 1, height 1, along y (the cone's apex up)
//   Capsule                      diameter 1, total height `length`, along y
//   Torus                        ring in the xz plane, outer diameter 2 * (majorRadius + minorRadius)
//   Quad                         1 x 1 in the xy plane, facing -z (towards a camera looking down +z)
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/enum_names.h"
#include "platform/render/bounds.h"

enum class MeshKind : int32_t { Cube = 0, RoundedBox, Sphere, Hemisphere, Cylinder, Cone, Capsule, Torus, Wedge, Quad };
TIFFIN_ENUM_NAMES(MeshKind, Cube, RoundedBox, Sphere, Hemisphere, Cylinder, Cone, Capsule, Torus, Wedge, Quad)

// A mesh kind and its parameters. Parameters a kind does not use are ignored (and do not split
// the cache); out-of-range values are clamped so that scene data can never ask for a giant mesh.
struct MeshShape {
    MeshKind kind = MeshKind::Cube;
    float cornerRadius = 0.1f;  // RoundedBox: 0 (a cube) .. 0.5
    int cornerSegments = 3;  // RoundedBox: steps across each rounded edge on each face, 1..64
    float majorRadius = 0.35f;  // Torus: radius of the tube's centre line
    float minorRadius = 0.15f;  // Torus: radius of the tube, up to majorRadius
    float length = 2.0f;  // Capsule: total height, at least 1
    int segments = 24;  // steps around the y axis (Torus: around the ring), 3..256
    int rings = 16;  // steps from pole to pole (Torus: around the tube), 2..256

    // The same shape with unused parameters reset and the others clamped: the cache key.
    MeshShape Canonical() const;
    bool operator==(const MeshShape&) const = default;
    bool operator<(const MeshShape& o) const;
};

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // one per position, unit length
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    Bounds bounds;  // of the positions
    bool closed = true;  // watertight (every kind but Quad)
};

MeshData GenerateMesh(const MeshShape& shape);

// Meshes are shared between renderers with the same shape; built on first request.
class MeshLibrary {
public:
    static std::shared_ptr<const MeshData> Get(const MeshShape& shape);
    static size_t CachedCount();
};
