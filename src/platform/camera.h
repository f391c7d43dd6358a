#pragma once
// A view into the world: perspective or orthographic, drawn into a rectangle of the screen.
//
// The camera looks along its object's forward axis (+Z) with +Y up, like every other object of the
// engine. Screen points are pixels with the origin at the bottom left of the whole screen; a camera
// with a viewport rect (the food shelf has its own) maps only its own rectangle of the screen.
// Depths are distances along the camera's forward axis, not along the ray.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ray.h"

class FieldVisitor;

// What the renderer does to the camera's rectangle before drawing it.
enum class CameraClearFlags : int32_t { SolidColor = 0, Depth = 1, Nothing = 2 };
TIFFIN_ENUM_NAMES(CameraClearFlags, SolidColor, Depth, Nothing)

class Camera : public Component {
    TIFFIN_COMPONENT(Camera)

    bool orthographic = false;
    float fieldOfView = 60.0f;  // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height in world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Normalized screen rectangle (x, y, width, height) the camera draws into; clamped to the screen.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    // Cameras draw in increasing depth; a higher depth draws on top.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Layers this camera draws, by name; empty draws every layer.
    std::vector<std::string> cullingLayers;

    // The enabled camera on an active object tagged "MainCamera" (first in creation order), else
    // the first enabled camera of any tag; nullptr when there is none.
    static Camera* main();
    // Every enabled camera on an active object, in drawing order (depth, then creation order).
    static std::vector<Camera*> allCameras();

    // The camera's rectangle in pixels: (x, y, width, height).
    glm::vec4 pixelRect() const;
    // Width over height of the camera's rectangle (1 while the screen has no area, e.g. minimised).
    float aspect() const;
    uint32_t cullingMask() const;

    // A ray from the near plane through a screen point, for picking.
    Ray ScreenPointToRay(glm::vec2 pixels) const;
    // The world point under screen point (x, y) at `z` world units in front of the camera.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // (x, y) in pixels and z = depth in front of the camera; z <= 0 means the point is behind the
    // camera (or on its plane), where x and y say nothing useful.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The screen point as a fraction of the camera's rectangle: (0, 0) bottom left, (1, 1) top right.
    glm::vec2 ScreenToViewportPoint(glm::vec2 pixels) const;
    glm::vec2 ViewportToScreenPoint(glm::vec2 viewport) const;

    // OpenGL conventions: the view matrix maps the camera's forward to -Z of eye space (a Z flip
    // of the engine's left-handed world, so it mirrors triangle winding); the projection maps the
    // view volume to clip space with depth in [-1, 1].
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    void VisitFields(FieldVisitor& v) override;

private:
    // Half extents of the view at depth 1 (perspective) or of the view box (orthographic).
    glm::vec2 HalfExtents() const;
};
