#include "platform/bullet/bullet_shapes.h"
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace physics::detail {
namespace {

// Bullet keeps a collision margin inside boxes and cylinders and rounds their edges by it. Its
// default (0.04) is meant for metre-sized crates; food is a few centimetres to a few decimetres
// across, so a box would rock on rounded corners. A small margin, and never more than a tenth of
// the thinnest side, keeps edges sharp while GJK still works on the margin for shallow contacts.
constexpr float kMaxMargin = 0.005f;
constexpr float kMarginFraction = 0.1f;
// Degenerate sizes (a zero scale during an animation) would make Bullet divide by zero.
constexpr float kMinExtent = 1e-4f;

float SafeMargin(float thinnest) { const char* v = std::getenv("T_MARGIN"); return std::min(v ? float(std::atof(v)) : kMaxMargin, kMarginFraction * thinnest); }

int ClampAxis(int axis) { return axis < 0 || axis > 2 ? 1 : axis; }

// Radial scale of a shape around an axis: Bullet's round shapes cannot be elliptic, so the larger
// of the two other scales wins (the collider grows rather than letting things sink into it).
float RadialScale(glm::vec3 absScale, int axis) {
    switch (axis) {
        case 0: return std::max(absScale.y, absScale.z);
        case 2: return std::max(absScale.x, absScale.y);
        default: return std::max(absScale.x, absScale.z);
    }
}

}  // namespace

BuiltShape BuildShape(const ColliderShape& desc, glm::vec3 scale) {
    const glm::vec3 absScale = glm::abs(scale);
    BuiltShape built;
    built.inOwner.setIdentity();
    built.inOwner.setOrigin(ToBt(desc.center * scale));

    switch (desc.type) {
        case ShapeType::Box: {
            const glm::vec3 half = glm::max(glm::abs(desc.size) * absScale * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            built.thinnest = std::min({half.x, half.y, half.z});
            box->setMargin(SafeMargin(built.thinnest));
            if (std::getenv("T_HULL")) box->initializePolyhedralFeatures();
            built.volume = 8.0f * half.x * half.y * half.z;
            built.shape = std::move(box);
            break;
        }
        case ShapeType::Sphere: {
            const float r = std::max(std::abs(desc.radius) * std::max({absScale.x, absScale.y, absScale.z}), kMinExtent);
            built.shape = std::make_unique<btSphereShape>(r);
            built.thinnest = r;
            built.volume = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
            built.round = true;
            break;
        }
        case ShapeType::Capsule: {
            const int axis = ClampAxis(desc.axis);
            const float r = std::max(std::abs(desc.radius) * RadialScale(absScale, axis), kMinExtent);
            const float total = std::abs(desc.height) * absScale[axis];
            const float straight = std::max(total - 2.0f * r, 0.0f);  // Bullet's height excludes the caps
            if (axis == 0) built.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 2) built.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else built.shape = std::make_unique<btCapsuleShape>(r, straight);
            built.thinnest = r;
            built.volume = glm::pi<float>() * r * r * (straight + 4.0f / 3.0f * r);
            built.round = true;
            break;
        }
        case ShapeType::Cylinder: {
            const int axis = ClampAxis(desc.axis);
            const float r = std::max(std::abs(desc.radius) * RadialScale(absScale, axis), kMinExtent);
            const float halfHeight = std::max(std::abs(desc.height) * absScale[axis] * 0.5f, kMinExtent);
            btVector3 half(r, r, r);
            half[axis] = halfHeight;
            if (std::getenv("T_HULL")) {
                const int n = std::getenv("T_HULLN") ? std::atoi(std::getenv("T_HULLN")) : 16;
                auto hull = std::make_unique<btConvexHullShape>();
                const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                for (int i = 0; i < n; ++i) {
                    const float ang = 2.0f * glm::pi<float>() * float(i) / float(n);
                    for (float sgn : {-1.0f, 1.0f}) {
                        btVector3 v(0, 0, 0);
                        v[axis] = sgn * halfHeight;
                        v[a1] = r * std::cos(ang);
                        v[a2] = r * std::sin(ang);
                        hull->addPoint(v, false);
                    }
                }
                hull->recalcLocalAabb();
                hull->setMargin(std::getenv("T_HULLM") ? std::atof(std::getenv("T_HULLM")) : 0.001f);
                hull->initializePolyhedralFeatures();
                built.shape = std::move(hull);
            } else
            if (axis == 0) built.shape = std::make_unique<btCylinderShapeX>(half);
            else if (axis == 2) built.shape = std::make_unique<btCylinderShapeZ>(half);
            else built.shape = std::make_unique<btCylinderShape>(half);
            built.thinnest = std::min(r, halfHeight);
            if (!std::getenv("T_HULL")) built.shape->setMargin(SafeMargin(built.thinnest));
            built.volume = glm::pi<float>() * r * r * 2.0f * halfHeight;
            built.round = true;
            break;
        }
    }
    return built;
}

}  // namespace physics::detail
