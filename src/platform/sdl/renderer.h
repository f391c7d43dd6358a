#pragma once
#include "platform/sdl/sdl_only.h"
// The forward renderer on OpenGL ES 3.0. Every frame it draws, through each enabled camera in
// drawing order: the enabled mesh renderers with their procedural meshes and colours (property
// block colour first), lit by a directional key light with a shadow map, the scene's spot and
// point lights and a soft ambient light; then particles, sprites and see-through meshes back to
// front. The interface goes on top: images, labels, buttons, the on-screen joystick and what the
// front end adds (the publisher's banner and interstitial placeholder). The world is drawn
// multisampled into the renderer's own buffers and resolved, the interface (which smooths its own
// edges) over the resolved picture; Present copies that to the window and ReadPicture reads it
// back for screenshots. The resolved world is kept: a frame in which nothing the world's picture
// depends on has changed (every camera, light, mesh, sprite and particle as it was) draws only
// the interface over it.
//
// It needs the window's GL context to be current, and reads the running engine.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

#include "platform/sdl/gl_program.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/text_renderer.h"

class Camera;
class FeedbackEffects;
class GameObject;
class MeshRenderer;
struct MeshData;
struct ShownWidget;
struct UiFrame;

struct RenderSettings {
    int samples = 4;  // multisampling; clamped to what the driver offers
    // 0: no shadows. At 1024 a box's soft shadow edges look as they do at 2048, for a quarter
    // of the pixels.
    int shadowMapSize = 1024;
};

// What the front end lays over the game, beyond the game's own canvases.
struct OverlayState {
    bool bannerVisible = false;
    float bannerHeightPoints = 50.0f;
    bool interstitialShowing = false;
    double interstitialSecondsLeft = 0.0;
    double interstitialSeconds = 3.0;  // its whole length, for the countdown ring
};

// Where the interstitial placeholder's close button is, in screen pixels (origin bottom left).
struct CloseButtonCircle {
    glm::vec2 centre;
    float radius;
    bool Contains(glm::vec2 p) const { return glm::length(p - centre) <= radius; }
};
CloseButtonCircle InterstitialCloseButton();

class Renderer {
public:
    explicit Renderer(RenderSettings settings = {});  // throws RenderError
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the running engine's world and interface at `size` pixels (the game's Screen size).
    void Render(glm::ivec2 size, const FeedbackEffects* effects = nullptr, const OverlayState& overlay = {});
    // Copies the last frame to the window's framebuffer, scaled to `drawable` if it differs.
    void Present(glm::ivec2 drawable) const;
    // The last frame, top row first.
    Picture ReadPicture() const;

    TextRenderer& text() { return m_text; }
    const RenderSettings& settings() const { return m_settings; }
    int samples() const { return m_samples; }

    struct Stats {
        int drawCalls = 0;  // every draw call of the frame, interface included
        int triangles = 0;  // triangles of those draws
        int shadowDrawCalls = 0;  // of them, the shadow pass's
        bool shadowMapReused = false;  // no caster moved: last frame's shadow map still holds
        bool shadowMapPatched = false;  // only where casters moved was the shadow map drawn again
        bool worldReused = false;  // nothing in the world changed: last frame's picture of it holds
        int meshes = 0;  // meshes drawn in the camera passes (instances, not calls)
        int shadowCasters = 0;
        int sprites = 0;
        int particles = 0;
        int widgets = 0;  // interface shapes and labels
        int labels = 0;  // of them, labels with a texture
    };
    const Stats& stats() const { return m_stats; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        bool closed = true;
    };
    struct DrawItem {
        MeshRenderer* renderer;
        const GpuMesh* mesh;
        glm::mat4 world;
        glm::vec4 color;
        uint32_t layerBit;
        bool castShadows, receiveShadows;
    };
    struct KeyLight {
        glm::vec3 direction;
        glm::vec3 color;
        bool shadows;
    };
    struct ShapeStyle {
        int shape = 0;  // as the shape shader's SHAPE
        float radius = 0.0f;
        glm::vec4 fill{0.0f};
        GLuint texture = 0;
        // Outlined text: the outline's colour, where the text lies in the rect and its steps.
        glm::vec4 outlineColor{0.0f};
        glm::vec4 textRect{0.0f};
        glm::vec2 outlineSteps[8]{};
    };
    // An outline round a label's glyphs: `width` pixels of `color`.
    struct Outline {
        glm::vec4 color;
        float width;
    };

    void EnsureTargets(glm::ivec2 size);  // the resolved picture's
    void EnsureMultisampled();  // the world's, of the targets' size
    static glm::ivec4 Viewport(const Camera& camera, glm::ivec2 size);  // in pixels of `size`
    void DestroyTargets();
    // A framebuffer with one single-sampled colour renderbuffer of `size`, checked as `what`.
    static void MakeColorTarget(glm::ivec2 size, GLuint& fbo, GLuint& color, const char* what);
    const GpuMesh& Upload(const MeshData& data);

    void Collect(const FeedbackEffects* effects);
    // Everything the world's picture is made from this frame, byte for byte (see m_worldKey).
    void TakeWorldKey(const std::vector<Camera*>& cameras, glm::ivec2 size, const FeedbackEffects* effects);
    void DrawWorld(const std::vector<Camera*>& cameras, glm::ivec2 size, const FeedbackEffects* effects);
    KeyLight FindKeyLight() const;
    // The mesh program for the scene's local lights, made current with their uniforms set.
    void UseMeshProgram();
    GlProgram& MeshProgram(int localLights);
    glm::mat4 RenderShadowMap(const KeyLight& key);
    void DrawCamera(Camera& camera, glm::ivec2 size, const KeyLight& key, const glm::mat4& lightViewProjection,
                    const FeedbackEffects* effects);
    // Meshes go to the GPU in batches of one mesh drawn with the same winding, one instance each.
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
        float shadows;
    };
    struct Batch {
        const GpuMesh* mesh;
        bool mirrored;
        GLsizei first, count;  // instances
    };
    // 1, or -1 for a mirrored world matrix; 0 when squashed flat (nothing to see).
    static int Winding(const DrawItem& item);
    void AddInstance(const DrawItem& item, bool receive);
    void AddBatch(const GpuMesh& mesh, bool mirrored);
    void UploadInstances();
    void DrawBatch(const Batch& batch);
    // Points a mesh's per-instance attributes at the instance buffers, from instance `first`.
    void PointMeshInstances(GLsizei first) const;
    void PointShadowInstances(GLsizei first) const;
    void DrawCalls(GLsizei indices, GLsizei instances);  // counts a draw in the stats
    void DrawOverlay(glm::ivec2 size, const FeedbackEffects* effects, const OverlayState& overlay);
    void DrawWidget(const ShownWidget& w, float alpha, const UiFrame& frame);
    void DrawJoysticks();
    void DrawBanner(glm::ivec2 size, const OverlayState& overlay);
    void DrawInterstitial(glm::ivec2 size, const OverlayState& overlay);
    // One flat shape in the current uTransform's space.
    void Shape(glm::vec2 min, glm::vec2 max, const glm::vec4& color, const ShapeStyle& style);
    void Shape(glm::vec2 min, glm::vec2 max, const glm::vec4& color) { Shape(min, max, color, ShapeStyle()); }
    void Label(const std::string& text, glm::vec2 min, glm::vec2 max, float pixelSize, const glm::vec4& color, int alignment,
               const Outline* outline = nullptr);
    // The shape program for a shape (as ShapeStyle::shape), with or without a radial fill.
    GlProgram& ShapeProgram(int shape, bool radial);

    RenderSettings m_settings;
    int m_samples = 0;
    static constexpr int kMaxLocalLights = 4;
    GlProgram m_meshPrograms[kMaxLocalLights + 1];  // by the number of local lights
    GlProgram* m_mesh = nullptr;  // of the camera pass being drawn
    GlProgram m_depth;
    GlProgram m_shapePrograms[7][2];  // by shape, and with a radial fill
    glm::mat4 m_shapeTransform{1.0f};  // what shapes are drawn through
    TextRenderer m_text;

    glm::ivec2 m_size{0, 0};
    GLuint m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
    GLuint m_worldFbo = 0, m_worldColor = 0;  // the world resolved, without the interface
    GLuint m_resolveFbo = 0, m_resolveColor = 0;  // the whole frame
    GLuint m_shadowFbo = 0, m_shadowMap = 0;
    GLuint m_quadVao = 0, m_quadVbo = 0;

    std::unordered_map<const MeshData*, GpuMesh> m_meshes;  // the mesh library keeps every mesh for the run
    const GpuMesh* m_particleMesh = nullptr;
    std::vector<DrawItem> m_items;
    std::vector<Instance> m_instances;  // of the camera pass being drawn
    std::vector<Batch> m_batches;
    // The opaque meshes of a camera pass by mesh, winding and distance; their batches' draw order.
    struct Ordered {
        const DrawItem* item;
        bool mirrored;
        float far;
    };
    std::vector<Ordered> m_order;
    std::vector<float> m_batchDepths;  // each opaque batch's nearest far side
    std::vector<size_t> m_batchOrder;
    std::vector<glm::mat4> m_shadowInstances;
    // What the shadow map holds: its casters' meshes and counts, and their light matrices.
    std::vector<std::pair<const GpuMesh*, GLsizei>> m_shadowKey, m_lastShadowKey;
    std::vector<glm::mat4> m_lastShadowInstances;
    // Each caster's texels in the map (x0, y0, x1, y1), this frame's and those the map was drawn
    // with, and the light the map was drawn in.
    std::vector<glm::ivec4> m_shadowRects, m_lastShadowRects;
    glm::mat4 m_lastLightViewProjection{0.0f};
    bool m_shadowValid = false;
    // What the kept world picture was drawn from, and this frame's; the stats of that drawing.
    std::vector<unsigned char> m_worldKey, m_lastWorldKey;
    bool m_worldValid = false;
    Stats m_worldStats;
    GLuint m_instanceVbo = 0, m_shadowVbo = 0;
    Stats m_stats;
};
