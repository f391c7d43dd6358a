#pragma once
// Axis-aligned bounding boxes, in whatever frame the caller says (mesh-local or world).
#include <algorithm>

#include <glm/glm.hpp>

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const glm::vec3& p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }

    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }

    // The box around this box's eight corners after `m`: what a renderer culls with. It grows
    // under rotation, as every AABB does.
    Bounds Transformed(const glm::mat4& m) const {
        Bounds out;
        bool first = true;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
            const glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
            if (first) {
                out.min = out.max = p;
                first = false;
            } else {
                out.Encapsulate(p);
            }
        }
        return out;
    }
};
