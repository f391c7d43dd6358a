/*
 * Gives the floor size of each slot kind and works out the box around a food's shapes. LookBounds
 * takes each shape's own box from MeshBounds and carries its corners into the food's frame. No
 * state is kept, so results depend only on the arguments.
 */
#include "box/food_item_data.h"

#include <algorithm>
#include <array>
#include <limits>

glm::vec2 FootprintSize(PlacementType type) {
    switch (type) {
        case PlacementType::one_one: return {1.0f, 1.0f};
        case PlacementType::one_two: return {1.0f, 2.0f};
        case PlacementType::two_two: return {2.0f, 2.0f};
        case PlacementType::two_three: return {2.0f, 3.0f};
        case PlacementType::none: break;
    }
    return {0.0f, 0.0f};
}

Bounds MeshBounds(const MeshShape& shape) {
    const MeshShape s = shape.Canonical();
    switch (s.kind) {
        case MeshKind::Hemisphere: return {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        case MeshKind::Capsule: return {{-0.5f, -0.5f * s.length, -0.5f}, {0.5f, 0.5f * s.length, 0.5f}};
        case MeshKind::Torus: {
            // The ring lies flat in XZ, so the tube adds to its reach there but alone sets its
            // height: radii 0.4 and 0.1 give 0.5 sideways and 0.1 up and down.
            const float out = s.majorRadius + s.minorRadius;
            return {{-out, -s.minorRadius, -out}, {out, s.minorRadius, out}};
        }
        case MeshKind::Quad: return {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
        default: return {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    }
}

Bounds LookBounds(const std::vector<FoodPrimitive>& look) {
    if (look.empty()) return {};
    // Starts inside out, so the first corner replaces both ends; a zero box would wrongly keep the
    // origin in the result.
    Bounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (const FoodPrimitive& p : look) {
        const Bounds mesh = MeshBounds(p.shape);
        const glm::quat r = p.Rotation();
        // Bits 0, 1 and 2 choose max or min on x, y and z: corner 5 is max x, min y, max z.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) ? mesh.max.x : mesh.min.x, (corner & 2) ? mesh.max.y : mesh.min.y,
                                  (corner & 4) ? mesh.max.z : mesh.min.z);
            b.Encapsulate(p.position + r * (p.scale * local));
        }
    }
    return b;
}
