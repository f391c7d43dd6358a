/*
 * Draws a frame in two layers: the 3D world into multisampled buffers resolved to m_worldFbo, then
 * widgets, joysticks and ad placeholders over a copy of it in m_resolveFbo. Render collects the
 * meshes into m_items, which feeds the shadow map, the camera passes and the byte key that lets an
 * unchanged world be reused. Meshes are drawn instanced, in batches over one shared buffer; flat
 * things go through Shape, one quad each. Present and ReadPicture use what Render left in
 * m_resolveFbo. The GL context must be current throughout, destruction included.
 */
#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/screen.h"
#include "platform/sdl/feedback_effects.h"
#include "platform/sdl/shaders.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/widget_list.h"

namespace {

// The look when a scene brings no light of its own: a warm key from above, front and left, and
// a sky that keeps the shadowed sides friendly.
const glm::vec3 kDefaultKeyDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
// Handed to the shader without ToLinear, unlike a scene light's colour, so any change here is a
// change to a linear value.
const glm::vec3 kDefaultKeyColor{0.80f, 0.76f, 0.70f};
const glm::vec3 kSkyColor{0.50f, 0.52f, 0.58f};
const glm::vec3 kGroundColor{0.33f, 0.30f, 0.27f};
// Behind everything when no camera draws (the loading screen usually covers it).
const glm::vec4 kEmptyBackground{0.99f, 0.93f, 0.84f, 1.0f};
// Casters bigger than this (floors, tables) still cast, but do not stretch the shadow map's view.
constexpr float kMaxFittedCaster = 12.0f;
// Caps the half width of the light's view, so that texels do not grow without end: at 40 a 2048
// map has texels of 80 / 2048, about 0.04 units. A wider scene is covered only round its centre.
constexpr float kMaxShadowRadius = 40.0f;

// Negative channels become 0 first, because pow of a negative base with a fractional exponent is
// NaN. 0.5 becomes about 0.218; 0 and 1 stay as they are.
glm::vec3 ToLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// Only the haystack is lowered, so needles must be written in lower case. The lambda takes
// unsigned char because tolower is undefined for negative values.
bool Contains(const std::string& haystack, const char* needle) {
    std::string lower = haystack;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(needle) != std::string::npos;
}

// Sprite names say what shape to draw: there are no picture files, only friendly shapes.
int SpriteShape(const std::string& sprite, bool onButton) {
    // The numbers become SHAPE in the fragment program: 1 is the rounded card, 2 a disc, 3 a ring,
    // 6 the gear, while 4 and 5 are kept for Label's text. An image without a sprite gets 0, or
    // the card when it sits on a button.
    if (sprite.empty()) return onButton ? 1 : 0;
    for (const char* k : {"gear", "cog", "settings"})
        if (Contains(sprite, k)) return 6;
    // Rings are tested before discs, because their names often hold both words: "circle_outline"
    // must give 3, and the next loop would make it 2.
    for (const char* k : {"ring", "outline", "circle_line"})
        if (Contains(sprite, k)) return 3;
    for (const char* k : {"circle", "dot", "disc", "coin", "round", "knob"})
        if (Contains(sprite, k)) return 2;
    return 1;  // any other picture: a soft rounded card
}

bool IsHandSprite(const std::string& sprite) {
    for (const char* k : {"hand", "finger", "pointer", "tap"})
        if (Contains(sprite, k)) return true;
    return false;
}

// Per-instance attributes of the mesh programs (see shaders.h): a mat4 takes four locations and
// a mat3 three.
constexpr GLuint kModelAttribute = 2;
// The locations follow one another: the model matrix fills 2 to 5, the normal matrix 6 to 8.
// Upload enables the whole run from kModelAttribute to kShadowsAttribute, so a new attribute has
// to keep it unbroken and agree with the vertex shaders.
constexpr GLuint kNormalAttribute = 6;
constexpr GLuint kColorAttribute = 9;
constexpr GLuint kShadowsAttribute = 10;

// While a buffer is bound to GL_ARRAY_BUFFER, GL reads the pointer argument of
// glVertexAttribPointer as a byte offset, hence the cast.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Tests whatever is bound to GL_FRAMEBUFFER at that moment, so it has to be called after the
// attachments are made and before the framebuffer is unbound.
void CheckFramebuffer(const char* what) {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw RenderError(std::string(what) + " framebuffer is incomplete (status " + std::to_string(status) + ")");
}

}  // namespace

// The depth program is compiled in the initialiser list, so the context must be current before the
// body runs. Mesh and shape programs and the size-dependent targets are left until a frame needs
// them.
Renderer::Renderer(RenderSettings settings) : m_settings(settings), m_depth("shadow", shaders::kDepthVertex, shaders::kDepthFragment) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Held to what the driver offers: a setting of 8 with a maximum of 4 gives 4, and a negative
    // setting gives 0.
    m_samples = std::clamp(settings.samples, 0, static_cast<int>(maxSamples));
    // GL may round a sample count up to the next one it supports, so asking for 1 could yield
    // more; 0 is plain single-sampled storage.
    if (m_samples == 1) m_samples = 0;

    // The unit square's corners in triangle strip order. Shape draws these four for each flat
    // thing and sends the real rectangle in uRect.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &m_quadVao);
    glGenBuffers(1, &m_quadVbo);
    glBindVertexArray(m_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // With a size of 0 or less no map is made, and DrawWorld skips the shadow pass by testing
    // m_shadowFbo.
    if (settings.shadowMapSize > 0) {
        const int n = std::clamp(settings.shadowMapSize, 256, 4096);
        // Written back because RenderShadowMap takes its viewport and texel rectangles from
        // m_settings: a request for 100 makes a 256 map, and has to be drawn as one.
        m_settings.shadowMapSize = n;
        glGenTextures(1, &m_shadowMap);
        glBindTexture(GL_TEXTURE_2D, m_shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, n, n, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Lookups now return the result of a depth comparison instead of the depth. ES 3 allows
        // GL_LINEAR on a depth texture only in this mode; without it the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &m_shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowMap, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment, so colour writing and reading are switched off for this
        // framebuffer.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        CheckFramebuffer("shadow map");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Made before the first Upload, which already points a new mesh's instance attributes into
    // m_instanceVbo.
    glGenBuffers(1, &m_instanceVbo);
    glGenBuffers(1, &m_shadowVbo);

    // One coarse ball serves all particles. m_particleMesh points at an entry of m_meshes, so that
    // container must leave its entries in place when others are added.
    MeshShape bead;
    bead.kind = MeshKind::Sphere;
    bead.segments = 10;
    bead.rings = 6;
    m_particleMesh = &Upload(*MeshLibrary::Get(bead));
}

// The targets go through DestroyTargets, which copes with a multisampled set that was never made.
// The shadow objects are tested because they exist only when the settings asked for a map.
Renderer::~Renderer() {
    DestroyTargets();
    for (auto& [data, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteVertexArrays(1, &m_quadVao);
    glDeleteBuffers(1, &m_quadVbo);
    glDeleteBuffers(1, &m_instanceVbo);
    glDeleteBuffers(1, &m_shadowVbo);
    if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowMap) glDeleteTextures(1, &m_shadowMap);
}

// Frees what depends on the frame's size. The ids are zeroed because EnsureTargets and
// EnsureMultisampled take a nonzero id to mean that the target exists; glDeleteRenderbuffers
// ignores the zeros among its four.
void Renderer::DestroyTargets() {
    if (m_msaaFbo) glDeleteFramebuffers(1, &m_msaaFbo);
    if (m_resolveFbo) glDeleteFramebuffers(1, &m_resolveFbo);
    if (m_worldFbo) glDeleteFramebuffers(1, &m_worldFbo);
    GLuint rbs[] = {m_msaaColor, m_msaaDepth, m_resolveColor, m_worldColor};
    glDeleteRenderbuffers(4, rbs);
    m_msaaFbo = m_resolveFbo = m_worldFbo = m_msaaColor = m_msaaDepth = m_resolveColor = m_worldColor = 0;
    m_size = {0, 0};
    // The kept picture went with m_worldFbo, so DrawWorld has to draw again even if its key were
    // to match.
    m_worldValid = false;
}

// Makes the resolve target alone. The multisampled set waits for EnsureMultisampled, so a loading
// screen never pays for it.
void Renderer::EnsureTargets(glm::ivec2 size) {
    if (size == m_size && m_resolveFbo) return;
    DestroyTargets();
    MakeColorTarget(size, m_resolveFbo, m_resolveColor, "resolve");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set last: DestroyTargets zeroes m_size, and if MakeColorTarget throws the size stays
    // different, so the next frame tries again.
    m_size = size;
}

// Leaves the new framebuffer bound, so the caller binds what it needs next. The ids reach the
// members before the check, so that DestroyTargets still finds them after a throw.
void Renderer::MakeColorTarget(glm::ivec2 size, GLuint& fbo, GLuint& color, const char* what) {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    CheckFramebuffer(what);
}

// Must run after EnsureTargets, whose m_size it uses. Besides the multisampled pair it makes
// m_worldFbo, which holds the resolved world from one frame to the next, apart from the interface
// drawn over it.
void Renderer::EnsureMultisampled() {
    if (m_msaaFbo) return;
    MakeColorTarget(m_size, m_worldFbo, m_worldColor, "world");
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glGenRenderbuffers(1, &m_msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_RGBA8, m_size.x, m_size.y);
    glGenRenderbuffers(1, &m_msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
    // No stencil: nothing uses it, and the rasteriser then tests and keeps depth alone.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH_COMPONENT24, m_size.x, m_size.y);
    glGenFramebuffers(1, &m_msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
    CheckFramebuffer("scene");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the GPU copy of a mesh, made on first sight. The key is the address of the MeshData, so
// the data must stay put and unchanged while the renderer lives. Draw items and batches keep
// pointers to the returned entry.
const Renderer::GpuMesh& Renderer::Upload(const MeshData& data) {
    if (auto it = m_meshes.find(&data); it != m_meshes.end()) return it->second;
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 6);
    for (size_t i = 0; i < data.positions.size(); ++i) {
        const glm::vec3 p = data.positions[i];
        // A vertex without a normal of its own gets one pointing up, so each vertex still fills
        // its six floats.
        const glm::vec3 n = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    GpuMesh m;
    m.count = static_cast<GLsizei>(data.indices.size());
    // Carried along for DrawBatch, which culls back faces only on closed meshes.
    m.closed = data.closed;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    // This binding is recorded in the vertex array, so it comes after glBindVertexArray and stays
    // bound; a draw then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    // A divisor of 1 steps these attributes once per instance instead of once per vertex. The
    // vertex array remembers that, so later draws only move the pointers.
    for (GLuint a = kModelAttribute; a <= kShadowsAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Gives every instance attribute a buffer from the start. The shadow pass moves only locations
    // 2 to 5, and the others, enabled as well, keep what was set here or by the last DrawBatch.
    PointMeshInstances(0);
    glBindVertexArray(0);
    return m_meshes.emplace(&data, m).first->second;
}

// Rebuilds m_items from the mesh renderers that have indices and an alpha above 0.001. The world
// matrix is stored with any punch applied, so shadows, cameras and the world key agree on where a
// thing stands. The items hold raw renderer pointers and are meant for this frame alone.
void Renderer::Collect(const FeedbackEffects* effects) {
    m_items.clear();
    const bool punches = effects && effects->HasPunches();
    for (MeshRenderer* r : Engine::Get().FindObjectsOfType<MeshRenderer>()) {
        const MeshData& data = r->mesh();
        if (data.indices.empty()) continue;
        const glm::vec4 color = r->EffectiveColor();
        if (color.a <= 0.001f) continue;
        const GameObject& o = r->gameObject();
        glm::mat4 world = o.transform().WorldMatrix();
        if (punches) world = effects->DrawMatrix(o, world);
        // Masking with 31 keeps the shift within 32 bits: layer 3 gives 8, and layer 33 shares its
        // bit with layer 1.
        m_items.push_back({r, &Upload(data), world, color, 1u << (o.layer() & 31), r->castShadows, r->receiveShadows});
    }
    // Fewer state changes: renderers of one mesh draw together.
    std::sort(m_items.begin(), m_items.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
}

// The first directional light in the engine's order wins and later ones are ignored. A direction
// of almost no length is replaced before normalize could make NaN of it. White at intensity 1
// comes out as 0.85 per channel, and a negative intensity as black.
Renderer::KeyLight Renderer::FindKeyLight() const {
    for (Light* l : Engine::Get().FindObjectsOfType<Light>()) {
        if (l->type != LightType::Directional) continue;
        glm::vec3 d = l->direction();
        if (glm::length(d) < 1e-4f) d = kDefaultKeyDirection;
        return {glm::normalize(d), ToLinear(glm::vec3(l->color)) * std::max(l->intensity, 0.0f) * 0.85f, l->shadows};
    }
    return {kDefaultKeyDirection, kDefaultKeyColor, true};
}

// One program per number of local lights, with the number compiled in. Counts run from 0 to
// kMaxLocalLights inclusive, so m_meshPrograms needs one entry more than the maximum. An id of 0
// marks one not built yet.
GlProgram& Renderer::MeshProgram(int localLights) {
    GlProgram& program = m_meshPrograms[localLights];
    if (!program.id()) {
        // Built when a scene first needs it: most scenes only ever use one of them.
        const std::string fragment = "#version 300 es\n#define LOCAL_LIGHTS " + std::to_string(localLights) + "\n" + shaders::kMeshFragment;
        program = GlProgram("mesh", shaders::kMeshVertex, fragment.c_str());
        // Uniforms go to the program in use, hence Use before Set. Texture unit 1 is where
        // DrawCamera binds the shadow map.
        program.Use();
        program.Set("uShadowMap", 1);
    }
    return program;
}

// Packs the point and spot lights into three arrays, picks the program for their number and leaves
// it in use, with m_mesh pointing at it for DrawCamera's own uniforms. Lights beyond
// kMaxLocalLights are dropped in the engine's order, not by distance. The arrays hold nothing
// useful past count, so only count entries are sent.
void Renderer::UseMeshProgram() {
    glm::vec4 position[kMaxLocalLights], direction[kMaxLocalLights], color[kMaxLocalLights];
    int count = 0;
    for (Light* l : Engine::Get().FindObjectsOfType<Light>()) {
        if (l->type == LightType::Directional || count == kMaxLocalLights) continue;
        // Half the cone in radians: a 60 degree spot gives 30 degrees. The clamp keeps the half
        // angle between 0.5 and 89.5 degrees.
        const float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
        const float range = std::max(l->range, 0.01f);
        // The w component is one over the range squared, 0.04 for a range of 5; the floor of 0.01
        // on the range keeps the division finite.
        position[count] = glm::vec4(l->transform().position(), 1.0f / (range * range));
        const bool spot = l->type == LightType::Spot;
        const glm::vec3 d = l->direction();
        // The w component is the cosine at the cone's edge, 0.866 for a 60 degree spot. A point
        // light sends -2, which no cosine can fall below. A zero direction is passed on as it is,
        // since normalize would turn it into NaN.
        direction[count] = glm::vec4(glm::length(d) > 0.0f ? glm::normalize(d) : d, spot ? std::cos(half) : -2.0f);
        // The w component is the cosine at three quarters of the half angle: 22.5 degrees, about
        // 0.924, for a 60 degree spot. That is above the edge's 0.866, which leaves a band between
        // the two.
        color[count] = glm::vec4(ToLinear(glm::vec3(l->color)) * std::max(l->intensity, 0.0f), spot ? std::cos(half * 0.75f) : 1.0f);
        ++count;
    }
    m_mesh = &MeshProgram(count);
    m_mesh->Use();
    if (count > 0) {
        m_mesh->SetArray("uLocalPosition", position, count);
        m_mesh->SetArray("uLocalDirection", direction, count);
        m_mesh->SetArray("uLocalColor", color, count);
    }
}

// Draws the depth of the opaque casters as the key light sees them and returns the matrix from
// world to the light's clip space. It fits a box round the casters, builds the light's view,
// gathers batches, then keeps the old map, patches a part or draws it whole. With no caster it
// returns the zero matrix, which DrawCamera reads as no shadows.
glm::mat4 Renderer::RenderShadowMap(const KeyLight& key) {
    Bounds fit;
    bool any = false, anyCaster = false;
    for (const DrawItem& item : m_items) {
        // The same alpha limit as in DrawCamera: what is drawn there as see-through casts nothing.
        // The batch loop below repeats this test.
        if (!item.castShadows || item.color.a < 0.999f) continue;
        anyCaster = true;
        const Bounds b = item.renderer->localBounds().Transformed(item.world);
        // The size is the box's diagonal: a flat 10 by 10 floor measures about 14.1 and is left
        // out of the fit. It is still drawn into the map.
        if (glm::length(b.size()) > kMaxFittedCaster) continue;
        if (!any) fit = b;
        else {
            fit.Encapsulate(b.min);
            fit.Encapsulate(b.max);
        }
        any = true;
    }
    if (!anyCaster) return glm::mat4(0.0f);
    if (!any) {  // only big casters: fit them after all
        for (const DrawItem& item : m_items)
            if (item.castShadows) {
                const Bounds b = item.renderer->localBounds().Transformed(item.world);
                if (!any) fit = b;
                fit.Encapsulate(b.min);
                fit.Encapsulate(b.max);
                any = true;
            }
    }
    const glm::vec3 center = fit.center();
    // The length of the extents reaches the box's corners from any side, so the light can turn
    // without the view changing size. The lower bound keeps a tiny caster from giving a projection
    // with no width.
    const float radius = std::clamp(glm::length(fit.extents()), 0.5f, kMaxShadowRadius);
    // lookAt needs an up vector that is not parallel to the view direction; for a light pointing
    // almost straight down or up, Z replaces Y.
    const glm::vec3 up = std::abs(key.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAtRH(center - key.direction * radius * 3.0f, center, up);
    // The eye stands three radii back, with near at one and far at five. For a radius of 2 the
    // fitted casters lie 4 to 8 from the eye, and the range 2 to 10 leaves one radius spare at
    // either end.
    const glm::mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, radius, radius * 5.0f);
    const glm::mat4 lightViewProjection = projection * view;

    // One instanced draw per mesh; m_items is sorted by mesh.
    const int n = m_settings.shadowMapSize;
    // Turns a box in clip space into the texel rectangle it may touch, as min x, min y, max x, max
    // y. In a 1024 map -0.5 to 0.5 covers 256 to 768 and is widened to 255 to 769.
    const auto texels = [n](const Bounds& clip) {
        // Whole texels round what the caster covers, and one more each way for rounding.
        const float size = static_cast<float>(n);
        const glm::vec2 lo = glm::floor((glm::vec2(clip.min) * 0.5f + 0.5f) * size) - 1.0f;
        const glm::vec2 hi = glm::ceil((glm::vec2(clip.max) * 0.5f + 0.5f) * size) + 1.0f;
        // A NaN or infinite bound cannot be cast to int, so such a caster counts as touching the
        // whole map.
        if (!std::isfinite(lo.x + lo.y + hi.x + hi.y)) return glm::ivec4(0, 0, n, n);
        // A caster wholly beside the map ends with both edges on the same border, which makes its
        // rectangle empty.
        const glm::vec2 a = glm::clamp(lo, 0.0f, size), b = glm::clamp(hi, 0.0f, size);
        return glm::ivec4(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
    };
    m_shadowInstances.clear();
    m_shadowRects.clear();
    m_batches.clear();
    for (const DrawItem& item : m_items) {
        if (!item.castShadows || item.color.a < 0.999f) continue;
        // A change of mesh opens a new batch, which is enough because Collect sorted the items by
        // mesh. Mirroring does not matter here, since culling is off in this pass.
        if (m_batches.empty() || m_batches.back().mesh != item.mesh)
            m_batches.push_back({item.mesh, false, static_cast<GLsizei>(m_shadowInstances.size()), 0});
        m_shadowInstances.push_back(lightViewProjection * item.world);
        // The instance matrix already ends in the light's clip space, so the local box goes there
        // in one step.
        m_shadowRects.push_back(texels(item.renderer->localBounds().Transformed(m_shadowInstances.back())));
        ++m_batches.back().count;
        ++m_stats.shadowCasters;
    }
    // The map keeps last frame's picture: when every caster stands where it stood in the same
    // light, drawing it again would give the same depths.
    m_shadowKey.clear();
    // Equal keys mean equal meshes and counts in the same order. That is what lets the instance
    // and rectangle lists be compared with last frame's index by index.
    for (const Batch& b : m_batches) m_shadowKey.push_back({b.mesh, b.count});
    // The instance matrices contain the light's view, so a turned light or a changed fit fails
    // this test too.
    if (m_shadowValid && m_shadowKey == m_lastShadowKey && m_shadowInstances == m_lastShadowInstances) {
        m_stats.shadowMapReused = true;
        return lightViewProjection;
    }
    // In the same light with the same casters, only the texels that a moved caster covered or
    // covers now can change: the map is drawn again there alone, with every caster, and the rest
    // keeps its depths.
    const bool patch = m_shadowValid && m_shadowKey == m_lastShadowKey && lightViewProjection == m_lastLightViewProjection;
    // Starts inside out, with the minimum at n and the maximum at 0: the first rectangle replaces
    // it, and with none it stays empty.
    glm::ivec4 dirty(n, n, 0, 0);
    if (patch)
        for (size_t i = 0; i < m_shadowInstances.size(); ++i) {
            if (m_shadowInstances[i] == m_lastShadowInstances[i]) continue;
            // A caster that went from texels 100..150 to 140..190 along one axis makes 100..190
            // dirty. All moved casters share this one rectangle.
            for (const glm::ivec4& r : {m_shadowRects[i], m_lastShadowRects[i]})
                dirty = {std::min(dirty.x, r.x), std::min(dirty.y, r.y), std::max(dirty.z, r.z), std::max(dirty.w, r.w)};
        }
    // Swapping keeps the old vectors' storage for the next frame. The instances are copied
    // instead, because they are still uploaded further down.
    std::swap(m_shadowKey, m_lastShadowKey);
    m_lastShadowInstances = m_shadowInstances;
    std::swap(m_shadowRects, m_lastShadowRects);
    m_lastLightViewProjection = lightViewProjection;
    m_shadowValid = true;

    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, n, n);
    if (patch) {
        m_stats.shadowMapPatched = true;
        if (dirty.z <= dirty.x || dirty.w <= dirty.y) return lightViewProjection;  // what moved lies outside the map
        // The scissor limits glClear as well as drawing, so the depths outside the rectangle
        // survive.
        glEnable(GL_SCISSOR_TEST);
        glScissor(dirty.x, dirty.y, dirty.z - dirty.x, dirty.w - dirty.y);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_DEPTH_TEST);
    // glClear leaves the depth buffer alone while the depth mask is off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // open meshes (quads) cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Moves the stored depths a little away from the light, more on slopes, so that a lit surface
    // does not shadow itself; uShadowBias in DrawCamera works to the same end.
    glPolygonOffset(2.0f, 4.0f);
    m_depth.Use();
    glBindBuffer(GL_ARRAY_BUFFER, m_shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_shadowInstances.size() * sizeof(glm::mat4)), m_shadowInstances.data(),
                 GL_STREAM_DRAW);
    for (const Batch& b : m_batches) {
        glBindVertexArray(b.mesh->vao);
        PointShadowInstances(b.first);
        DrawCalls(b.mesh->count, b.count);
        ++m_stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    return lightViewProjection;
}

// ES 3 cannot start an instanced draw at a given instance, so a batch is reached by moving the
// attribute pointers: with 120 bytes each, instance 3 starts at byte 360. The pointers are
// recorded in the bound vertex array, so the mesh's own must be bound first.
void Renderer::PointMeshInstances(GLsizei first) const {
    // The offsets below count floats: the model matrix from 0, the normal matrix from 16, the
    // colour from 25 and the shadow flag at 29. A new or padded member would shift them, and stops
    // the build here.
    static_assert(sizeof(Instance) == 30 * sizeof(float), "instances are packed floats");
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    const GLsizei stride = sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + sizeof(float) * 4 * c));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, stride, Offset(base + (16 + c * 3) * sizeof(float)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + 25 * sizeof(float)));
    glVertexAttribPointer(kShadowsAttribute, 1, GL_FLOAT, GL_FALSE, stride, Offset(base + 29 * sizeof(float)));
}

// Takes over locations 2 to 5 of the mesh's vertex array for m_shadowVbo. The camera pass uses the
// same vertex arrays, so DrawBatch has to point them back before each draw.
void Renderer::PointShadowInstances(GLsizei first) const {
    const size_t base = static_cast<size_t>(first) * sizeof(glm::mat4);
    glBindBuffer(GL_ARRAY_BUFFER, m_shadowVbo);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), Offset(base + sizeof(float) * 4 * c));
}

// One draw call however many instances it has: 36 indices and 10 instances add 120 triangles. The
// shadow pass comes through here too, so its work is in these totals as well as in
// shadowDrawCalls.
void Renderer::DrawCalls(GLsizei indices, GLsizei instances) {
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, instances);
    ++m_stats.drawCalls;
    m_stats.triangles += indices / 3 * instances;
}

// The determinant's sign tells whether the matrix mirrors: a scale of (-1, 1, 1) gives -1, and two
// negative axes give 1 again. Callers drop an item with 0 before AddInstance, whose inverse would
// not exist.
int Renderer::Winding(const DrawItem& item) {
    const float det = glm::determinant(glm::mat3(item.world));
    if (std::abs(det) < 1e-12f) return 0;  // squashed flat: nothing to see
    return det < 0.0f ? -1 : 1;
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scaling, where
// the plain matrix would tilt them.
void Renderer::AddInstance(const DrawItem& item, bool receive) {
    const glm::mat3 linear(item.world);
    m_instances.push_back({item.world, glm::inverseTranspose(linear), item.color, receive ? 1.0f : 0.0f});
}

// Call right after AddInstance: it claims the newest instance. The last batch grows only if mesh
// and winding match and it ends just before that instance. With first 4, count 3 and eight
// instances, the newest is 7 = 4 + 3, so the count becomes 4.
void Renderer::AddBatch(const GpuMesh& mesh, bool mirrored) {
    const GLsizei last = static_cast<GLsizei>(m_instances.size()) - 1;
    if (!m_batches.empty() && m_batches.back().mesh == &mesh && m_batches.back().mirrored == mirrored &&
        m_batches.back().first + m_batches.back().count == last) {
        ++m_batches.back().count;
        return;
    }
    m_batches.push_back({&mesh, mirrored, last, 1});
}

// Replaces the buffer's whole storage on each call, so a later camera starts from its own list and
// nothing of the former one remains.
void Renderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)), m_instances.data(), GL_STREAM_DRAW);
}

// Expects the mesh program in use and the instances uploaded. Winding, culling and attribute
// pointers are set anew for each batch, so batches can be drawn in any order.
void Renderer::DrawBatch(const Batch& batch) {
    // The camera's view mirrors the world (see Camera), so front faces wind clockwise on screen;
    // a mirrored object flips that once more.
    glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
    // An open mesh, such as a quad, has to be visible from both sides.
    if (batch.mesh->closed) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glBindVertexArray(batch.mesh->vao);
    PointMeshInstances(batch.first);
    DrawCalls(batch.mesh->count, batch.count);
}

// Scales the camera's rectangle from the game's screen pixels to the target, as x, y, width,
// height: with a screen 400 wide and a target 800 wide, x 100 and width 200 become 200 and 400.
// The lower bound of 1 avoids dividing by an empty screen.
glm::ivec4 Renderer::Viewport(const Camera& camera, glm::ivec2 size) {
    const glm::vec2 scale = glm::vec2(size) / glm::max(Screen::size(), glm::vec2(1.0f));
    const glm::vec4 r = camera.pixelRect();
    return {std::lround(r.x * scale.x), std::lround(r.y * scale.y), std::lround(r.z * scale.x), std::lround(r.w * scale.y)};
}

// Draws one camera: clear, uniforms, opaque batches, particles, then see-through meshes and
// sprites with blending. All instances are gathered first and uploaded once, and the batches
// remember their places in that list. A viewport without area returns before touching GL.
void Renderer::DrawCamera(Camera& camera, glm::ivec2 size, const KeyLight& key, const glm::mat4& lightViewProjection,
                          const FeedbackEffects* effects) {
    const glm::ivec4 vp = Viewport(camera, size);
    if (vp.z <= 0 || vp.w <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    glViewport(vp.x, vp.y, vp.z, vp.w);
    // The viewport does not limit glClear; the scissor does, which keeps a camera on part of the
    // screen from wiping its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    glDepthMask(GL_TRUE);
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4 bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CameraClearFlags::Depth) {
        // Keeps the colours of the cameras before and forgets their depths, so this camera draws
        // over them.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    glm::mat4 view = camera.viewMatrix();
    if (effects) {
        const glm::vec2 shake = effects->ShakeOffset();
        // Multiplied on the left of the view, the shift happens in camera space, so the picture
        // shakes across the screen whichever way the camera faces. It is negated because the world
        // moves against the camera.
        if (shake != glm::vec2(0.0f)) view = glm::translate(glm::mat4(1.0f), glm::vec3(-shake, 0.0f)) * view;
    }
    const glm::mat4 viewProjection = camera.projectionMatrix() * view;
    const uint32_t mask = camera.cullingMask();
    // The zero matrix stands for no shadow map. The receive flag of every instance then becomes 0,
    // and the identity is sent only to keep the uniform defined.
    const bool shadows = lightViewProjection != glm::mat4(0.0f);

    UseMeshProgram();
    m_mesh->Set("uViewProjection", viewProjection);
    // Straight to the shadow map's texture coordinates and depth (the light's projection is
    // orthographic: no divide).
    const glm::mat4 toTexture = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
    // Halving and then adding 0.5 takes clip coordinates to texture ones: -1 gives 0, 0 gives 0.5
    // and 1 gives 1.
    m_mesh->Set("uLightViewProjection", shadows ? toTexture * lightViewProjection : glm::mat4(1.0f));
    m_mesh->Set("uCameraPosition", camera.transform().position());
    m_mesh->Set("uKeyDirection", key.direction);
    m_mesh->Set("uKeyColor", key.color);
    m_mesh->Set("uSkyColor", kSkyColor);
    m_mesh->Set("uGroundColor", kGroundColor);
    m_mesh->Set("uShadowBias", 0.0008f);
    // Unit 1 is the one uShadowMap reads. Unit 0 is made active again straight away, because Shape
    // binds its texture to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Opaque meshes: a batch per mesh and winding, nearest first, so that what they hide fails
    // the depth test before it is shaded. A mesh's distance is that of its far side: a floor
    // under everything goes last, not first.
    m_order.clear();
    for (const DrawItem& item : m_items) {
        // This alpha test and the one in the see-through loop must stay exact opposites, or an
        // item would be drawn twice or not at all.
        if (!(item.layerBit & mask) || item.color.a < 0.999f) continue;
        ++m_stats.meshes;
        const int winding = Winding(item);
        if (winding == 0) continue;
        const Bounds b = item.renderer->localBounds().Transformed(item.world);
        // View space looks along negative z, so the minus makes distances positive: a centre 10
        // away with a radius of 2 sorts as 12.
        const float far = -(view * glm::vec4(b.center(), 1.0f)).z + glm::length(b.extents());
        m_order.push_back({&item, winding < 0, far});
    }
    // Mesh and winding come first, so that equal ones lie side by side for AddBatch to join.
    // Distance comes last, which makes the first member of each batch its nearest.
    std::sort(m_order.begin(), m_order.end(), [](const Ordered& a, const Ordered& b) {
        if (a.item->mesh != b.item->mesh) return a.item->mesh < b.item->mesh;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        return a.far < b.far;
    });
    m_instances.clear();
    m_batches.clear();
    std::vector<float>& nearest = m_batchDepths;
    nearest.clear();
    for (const Ordered& o : m_order) {
        AddInstance(*o.item, shadows && o.item->receiveShadows);
        // A grown batch list means that AddBatch opened a new one. Its first member's distance
        // then stands for the whole batch, keeping nearest and m_batches in step.
        const size_t before = m_batches.size();
        AddBatch(*o.item->mesh, o.mirrored);
        if (m_batches.size() != before) nearest.push_back(o.far);
    }
    // Sorts indices instead of the batches themselves, because the particle and see-through
    // batches added next are found by their position in m_batches.
    m_batchOrder.resize(m_batches.size());
    for (size_t i = 0; i < m_batchOrder.size(); ++i) m_batchOrder[i] = i;
    std::stable_sort(m_batchOrder.begin(), m_batchOrder.end(), [&nearest](size_t a, size_t b) { return nearest[a] < nearest[b]; });
    // Particles belong to layer 0, so a camera whose mask lacks that bit does not show them.
    if (effects && (mask & 1u)) {
        for (const Particle& p : effects->particles()) {
            // The share of life left, from 1 to 0, with a floor that avoids dividing by a zero
            // lifetime. The square root keeps a bead large for longer: with a quarter of its life
            // left it still has half its size.
            const float life = 1.0f - p.age / std::max(p.lifetime, 1e-3f);
            const float s = p.size * std::sqrt(std::max(life, 0.0f));
            if (s <= 0.0f) continue;
            // There is no renderer behind a particle. AddInstance reads only the matrix and the
            // colour, and the item must not reach code that asks for bounds.
            const DrawItem bead{nullptr,
                                m_particleMesh,
                                glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(s)),
                                glm::vec4(glm::vec3(p.color), 1.0f),
                                1u,
                                false,
                                false};
            AddInstance(bead, false);
            AddBatch(*m_particleMesh, false);
            ++m_stats.particles;
        }
    }
    // Marks where the particles end: batches below m_batchOrder.size() are sorted opaque ones,
    // from there to here are particles, and see-through meshes follow.
    const size_t opaqueBatches = m_batches.size();

    // See-through meshes and sprites, back to front (sprites by their sorting order first); each
    // see-through mesh is a batch of its own.
    struct Clear {
        // Meshes use 0, so a sprite with a negative sorting order is drawn before them all and one
        // with a positive order after.
        float order;
        // Distance in front of the camera; within one order the larger value is drawn first.
        float depth;
        const DrawItem* mesh;
        SpriteRenderer* sprite;
        size_t batch;  // of a see-through mesh; kNoBatch when there is nothing to draw
    };
    constexpr size_t kNoBatch = static_cast<size_t>(-1);
    std::vector<Clear> clear;
    for (const DrawItem& item : m_items) {
        if (!(item.layerBit & mask) || item.color.a >= 0.999f) continue;
        // The fourth column is the object's origin, so a see-through mesh is sorted by that point
        // and not by its far side.
        const glm::vec4 c = view * item.world[3];
        clear.push_back({0.0f, -c.z, &item, nullptr, kNoBatch});
    }
    for (SpriteRenderer* s : Engine::Get().FindObjectsOfType<SpriteRenderer>()) {
        if (!((1u << (s->gameObject().layer() & 31)) & mask) || s->color.a <= 0.001f) continue;
        const glm::vec4 c = view * glm::vec4(s->transform().position(), 1.0f);
        clear.push_back({static_cast<float>(s->sortingOrder), -c.z, nullptr, s, kNoBatch});
    }
    std::stable_sort(clear.begin(), clear.end(),
                     [](const Clear& a, const Clear& b) { return a.order != b.order ? a.order < b.order : a.depth > b.depth; });
    for (Clear& c : clear) {
        if (!c.mesh) continue;
        const int winding = Winding(*c.mesh);
        if (winding == 0) continue;  // squashed flat: stays without a batch
        c.batch = m_batches.size();
        AddInstance(*c.mesh, shadows && c.mesh->receiveShadows);
        m_batches.push_back({c.mesh->mesh, winding < 0, static_cast<GLsizei>(m_instances.size()) - 1, 1});
    }

    // After the last AddInstance and before the first DrawBatch: an instance added later would be
    // missing from the buffer.
    UploadInstances();
    for (const size_t i : m_batchOrder) DrawBatch(m_batches[i]);
    for (size_t i = m_batchOrder.size(); i < opaqueBatches; ++i) DrawBatch(m_batches[i]);  // particles

    if (clear.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through things are still hidden by opaque ones, but write no depth of their own, so one
    // cannot block another drawn after it.
    glDepthMask(GL_FALSE);
    // A sprite puts a shape program in use, so a mesh that follows one has to switch back. The
    // mesh program keeps its uniforms meanwhile, and they need not be sent again.
    bool meshProgram = true;
    for (const Clear& c : clear) {
        if (c.mesh) {
            if (!meshProgram) {
                m_mesh->Use();
                meshProgram = true;
            }
            if (c.batch != kNoBatch) DrawBatch(m_batches[c.batch]);
            ++m_stats.meshes;
            continue;
        }
        meshProgram = false;
        SpriteRenderer& s = *c.sprite;
        glm::mat4 world = s.transform().WorldMatrix();
        if (effects && effects->HasPunches()) world = effects->DrawMatrix(s.gameObject(), world);
        // Shape works in the units of m_shapeTransform. Here that is the sprite's own space,
        // centred on its origin; DrawOverlay later puts the screen's projection in its place.
        m_shapeTransform = viewProjection * world;
        glDisable(GL_CULL_FACE);
        const glm::vec2 half = s.size * 0.5f;
        ShapeStyle style;
        style.shape = SpriteShape(s.sprite, false);
        style.radius = style.shape == 3 ? 0.12f * std::min(s.size.x, s.size.y) : 0.18f * std::min(s.size.x, s.size.y);
        Shape(-half, half, s.color, style);
        ++m_stats.sprites;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// One program for each shape from 0 to 6, with and without radial fill. The shape is clamped the
// same way for the index and for the source, so a number out of range gets the nearest variant in
// both.
GlProgram& Renderer::ShapeProgram(int shape, bool radial) {
    GlProgram& program = m_shapePrograms[std::clamp(shape, 0, 6)][radial ? 1 : 0];
    if (!program.id()) {
        // Built when first drawn: a frame uses a handful of them.
        const std::string fragment = "#version 300 es\n#define SHAPE " + std::to_string(std::clamp(shape, 0, 6)) + "\n#define RADIAL " +
                                     (radial ? "1" : "0") + "\n" + shaders::kShapeFragment;
        program = GlProgram("shape", shaders::kShapeVertex, fragment.c_str());
        program.Use();
        // Shapes read texture unit 0, which DrawCamera and DrawOverlay both leave active.
        program.Set("uTexture", 0);
    }
    return program;
}

// Draws one rectangle in the units of m_shapeTransform, which the caller sets beforehand along
// with blending. Empty rectangles and invisible colours leave before a program is looked up or
// built.
void Renderer::Shape(glm::vec2 min, glm::vec2 max, const glm::vec4& color, const ShapeStyle& style) {
    if (max.x <= min.x || max.y <= min.y || color.a <= 0.0f) return;
    // The first fill value names the radial kind, 1, 2 or 3, as DrawWidget sets it for 90, 180 and
    // 360 degrees; anything above 0.5 needs the radial variant.
    GlProgram& program = ShapeProgram(style.shape, style.fill.x > 0.5f);
    program.Use();
    program.Set("uTransform", m_shapeTransform);
    program.Set("uRect", glm::vec4(min, max));
    program.Set("uColor", color);
    program.Set("uSize", max - min);
    program.Set("uRadius", style.radius);
    program.Set("uFill", style.fill);
    const bool outlined = style.shape == 5;
    if (outlined) {
        program.Set("uOutlineColor", style.outlineColor);
        program.Set("uTextRect", style.textRect);
        glUniform2fv(program.Location("uOutlineSteps"), 8, &style.outlineSteps[0].x);
        // A source factor of one expects colour already multiplied by alpha, unlike the other
        // shapes. The usual function is put back after the draw, because the next shape relies on
        // it.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (style.texture) glBindTexture(GL_TEXTURE_2D, style.texture);
    glBindVertexArray(m_quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (outlined) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++m_stats.drawCalls;
    m_stats.triangles += 2;
}

// Gets the text as a texture from m_text, wrapped to the rectangle's width, and draws it as one
// quad placed by the alignment. Without a texture nothing is drawn or counted.
void Renderer::Label(const std::string& text, glm::vec2 min, glm::vec2 max, float pixelSize, const glm::vec4& color, int alignment,
                     const Outline* outline) {
    // Alignments are numbered row by row from the top left: 4 gives column 1 and row 1, the
    // centre, and 8 the bottom right.
    const int column = alignment % 3;  // left, centre, right
    const int row = alignment / 3;  // top, middle, bottom
    const int wrap = std::max(static_cast<int>(max.x - min.x), 1);
    const TextRenderer::Texture* t = m_text.Get(text, static_cast<int>(std::lround(pixelSize)), wrap, static_cast<TextAlign>(column));
    if (!t) return;
    const glm::vec2 size(t->size);
    float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - size.x) * 0.5f : max.x - size.x;
    // y grows upwards, so the top row hangs from max.y and the bottom row stands on min.y. Centred
    // text taller than its rectangle spills out evenly at both ends.
    float y = row == 0 ? max.y - size.y : row == 1 ? (min.y + max.y - size.y) * 0.5f : min.y;
    // Whole pixels keep glyphs sharp.
    x = std::round(x);
    y = std::round(y);
    ShapeStyle style;
    style.shape = 4;
    style.texture = t->id;
    glm::vec2 margin(0.0f);
    if (outline && outline->color.a > 0.0f) {
        // Whole-pixel steps round the glyphs, drawn in one go with the text on top.
        style.shape = 5;
        style.outlineColor = outline->color;
        const float o = std::max(outline->width, 1.0f);
        // Eight directions, 45 degrees apart. With a width of 2 the first step is (2, 0) and the
        // diagonal one 1.41 each way, rounded to (1, 1). The margin keeps the largest step on each
        // axis.
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            style.outlineSteps[i] = {std::round(std::cos(a) * o), std::round(std::sin(a) * o)};
            margin = glm::max(margin, glm::abs(style.outlineSteps[i]));
        }
        // Where the text begins inside the enlarged quad and how big it is, since the quad now
        // reaches beyond the texture by the margin on every side.
        style.textRect = glm::vec4(margin, size);
    }
    Shape(glm::vec2(x, y) - margin, glm::vec2(x, y) + size + margin, color, style);
    ++m_stats.labels;
}

// Draws the image first and the text over it, so that a button's label lies on its face. The press
// offset and the disabled look apply to both. Fixed lengths are multiplied by unit, so they scale
// with the layout.
void Renderer::DrawWidget(const ShownWidget& w, float alpha, const UiFrame& frame) {
    const float unit = frame.unit.y;
    const EventSystem* events = EventSystem::current();
    const bool disabled = w.button && !w.button->interactable;
    const bool pressed = w.button && !disabled && events && events->pressedButton() == w.button;
    const glm::vec2 press = pressed ? glm::vec2(0.0f, -4.0f * unit) : glm::vec2(0.0f);

    if (const Image* image = w.image) {
        glm::vec4 color = image->color;
        color.a *= alpha;
        const bool followsPointer = w.object->GetComponentInParent<PointerImage>() != nullptr;
        // 0x261D is the character whose UTF-8 bytes are drawn below. If the font lacks it, the
        // image falls through to an ordinary shape.
        if (followsPointer && IsHandSprite(image->sprite) && m_text.HasGlyph(0x261D)) {
            // The pointing hand, as a glyph: a friendly shape without a picture file.
            Label("\xE2\x98\x9D", w.rect.min, w.rect.max, (w.rect.max.y - w.rect.min.y) * 0.9f, color, 4);
        } else {
            ShapeStyle style;
            // A plain pointer image is the finger's soft spot on the glass.
            style.shape = followsPointer && image->sprite.empty() ? 2 : SpriteShape(image->sprite, w.button != nullptr);
            const glm::vec2 size = w.rect.size();
            // For shapes other than the ring, 22 percent of the shorter side but at most 36 units:
            // with a unit of 1, a side of 100 gives 22 and a side of 400 gives 36 instead of 88.
            style.radius = style.shape == 3 ? 0.12f * std::min(size.x, size.y) : std::min(0.22f * std::min(size.x, size.y), 36.0f * unit);
            const ScreenRect shown = image->FilledRect(w.rect);
            // The radial kinds send their number, origin, direction and amount to the shader. Any
            // other kind leaves style.fill alone and shows only through the rectangle that
            // FilledRect returned.
            switch (image->fillMethod) {
                case ImageFillMethod::Radial90: style.fill = {1.0f, image->fillOrigin, image->fillClockwise, image->fillAmount()}; break;
                case ImageFillMethod::Radial180: style.fill = {2.0f, image->fillOrigin, image->fillClockwise, image->fillAmount()}; break;
                case ImageFillMethod::Radial360: style.fill = {3.0f, image->fillOrigin, image->fillClockwise, image->fillAmount()}; break;
                default: break;
            }
            if (disabled) {
                // The usual luminance weights. The colour then goes 70 percent of the way to a
                // slightly lifted grey, 0.53 for a grey of 0.5, and keeps 60 percent of its
                // opacity.
                const float grey = glm::dot(glm::vec3(color), glm::vec3(0.299f, 0.587f, 0.114f));
                color = glm::vec4(glm::mix(glm::vec3(color), glm::vec3(grey * 0.9f + 0.08f), 0.7f), color.a * 0.6f);
            } else if (pressed) {
                color = glm::vec4(glm::vec3(color) * 0.82f, color.a);
            } else if (w.button) {
                // A soft drop shadow lifts the button off the screen until it is pressed.
                Shape(shown.min + glm::vec2(0.0f, -6.0f * unit), shown.max + glm::vec2(0.0f, -6.0f * unit),
                      glm::vec4(0.0f, 0.0f, 0.0f, 0.18f * color.a), style);
            }
            Shape(shown.min + press, shown.max + press, color, style);
        }
        ++m_stats.widgets;
    }
    if (const TextLabel* label = w.text; label && !label->text().empty()) {
        glm::vec4 color = label->color;
        color.a *= alpha * (disabled ? 0.6f : 1.0f);
        Outline outline{label->outlineColor, label->outlineWidth * unit};
        const bool outlined = label->outlineWidth > 0.0f && label->outlineColor.a > 0.0f;
        // Gives the outline the same fade as the text. The label's own alpha is divided out again:
        // 0.8 faded by half is 0.4, and 0.4 / 0.8 leaves the factor 0.5. The floor avoids dividing
        // by zero.
        outline.color.a *= color.a / std::max(label->color.a, 1e-3f);
        Label(label->text(), w.rect.min + press, w.rect.max + press, label->PixelSize(unit, frame.rest), color,
              static_cast<int>(label->alignment), outlined ? &outline : nullptr);
        ++m_stats.widgets;
    }
}

// A fixed stick shows whenever it is visible, other modes only while pressed. The handle is drawn
// last, to lie over the ring and the faint disc; for a radius of 100 its own is 42.
void Renderer::DrawJoysticks() {
    for (Joystick* j : Engine::Get().FindObjectsOfType<Joystick>()) {
        if (!j->visible || (j->mode != JoystickMode::Fixed && !j->IsPressed())) continue;
        const float r = std::max(j->radius, 1.0f);
        const glm::vec2 c = j->PadCenter();
        const glm::vec2 h = j->HandlePosition();
        ShapeStyle ring;
        ring.shape = 3;
        ring.radius = 0.14f * r;
        Shape(c - r, c + r, {1.0f, 1.0f, 1.0f, 0.45f}, ring);
        ShapeStyle disc;
        disc.shape = 2;
        Shape(c - r, c + r, {1.0f, 1.0f, 1.0f, 0.12f}, disc);
        Shape(h - r * 0.42f, h + r * 0.42f, {1.0f, 1.0f, 1.0f, 0.8f}, disc);
        ++m_stats.widgets;
    }
}

// Placed in the game's screen pixels like the widgets, so the target's size is not needed. The
// height comes in points: 50 at a density of 2 gives 100 pixels, rounded to keep the edge sharp.
void Renderer::DrawBanner(glm::ivec2 size, const OverlayState& overlay) {
    const float h = std::round(overlay.bannerHeightPoints * Screen::density());
    const float w = static_cast<float>(Screen::width());
    (void)size;
    Shape({0.0f, 0.0f}, {w, h}, {0.97f, 0.97f, 0.96f, 1.0f});
    Shape({0.0f, h - 2.0f}, {w, h}, {0.82f, 0.82f, 0.80f, 1.0f});
    ShapeStyle badge;
    badge.shape = 1;
    badge.radius = h * 0.12f;
    Shape({h * 0.25f, h * 0.25f}, {h * 0.25f + h * 0.9f, h * 0.75f}, {0.98f, 0.74f, 0.18f, 1.0f}, badge);
    Label("Ad", {h * 0.25f, h * 0.25f}, {h * 0.25f + h * 0.9f, h * 0.75f}, h * 0.32f, {1, 1, 1, 1}, 4);
    Label("Your banner could be here", {h * 1.4f, 0.0f}, {w - h * 0.25f, h - 2.0f}, h * 0.34f, {0.42f, 0.42f, 0.45f, 1.0f}, 4);
    ++m_stats.widgets;
}

// The circle in screen pixels, origin bottom left. On a 1080 by 1920 screen u is 960, which puts
// the centre at (984, 1824) with a radius of 57.6. DrawInterstitial works out the same u for its
// layout, so the two must change together.
CloseButtonCircle InterstitialCloseButton() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float u = std::min(w, h * 0.5f);
    return {{w - 0.1f * u, h - 0.1f * u}, 0.06f * u};
}

// There is no depth test here, so the order of the calls is the order of the layers: sheet, card,
// texts, then the close button.
void Renderer::DrawInterstitial(glm::ivec2 size, const OverlayState& overlay) {
    (void)size;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float u = std::min(w, h * 0.5f);  // one unit of the placeholder's layout
    Shape({0.0f, 0.0f}, {w, h}, {0.12f, 0.13f, 0.20f, 0.96f});

    ShapeStyle card;
    card.shape = 1;
    card.radius = 0.06f * u;
    // u is at most half the height, so the card reaches no more than 0.21 of the height above and
    // below the middle, whatever the screen's proportions.
    const glm::vec2 cardMin(0.1f * w, 0.5f * h - 0.42f * u), cardMax(0.9f * w, 0.5f * h + 0.42f * u);
    Shape(cardMin, cardMax, {0.99f, 0.97f, 0.93f, 1.0f}, card);
    Label("Advertisement", {cardMin.x, cardMax.y - 0.22f * u}, {cardMax.x, cardMax.y - 0.04f * u}, 0.08f * u, {0.16f, 0.17f, 0.24f, 1.0f},
          4);
    // Rounded up, so the count shows 1 until the time is really over: 0.2 seconds left reads 1,
    // and 0 or less reads 0.
    const int seconds = static_cast<int>(std::ceil(std::max(overlay.interstitialSecondsLeft, 0.0)));
    Label(std::to_string(seconds), {cardMin.x, cardMin.y + 0.12f * u}, {cardMax.x, cardMin.y + 0.55f * u}, 0.26f * u,
          {0.95f, 0.45f, 0.30f, 1.0f}, 4);
    Label("The game goes on when it closes", {cardMin.x + 0.06f * u, cardMin.y + 0.03f * u}, {cardMax.x - 0.06f * u, cardMin.y + 0.14f * u},
          0.038f * u, {0.45f, 0.45f, 0.50f, 1.0f}, 4);

    // The close button, its ring running down with the countdown.
    const CloseButtonCircle button = InterstitialCloseButton();
    const float r = button.radius;
    const glm::vec2 c = button.centre;
    ShapeStyle disc;
    disc.shape = 2;
    Shape(c - r, c + r, {1.0f, 1.0f, 1.0f, 0.18f}, disc);
    ShapeStyle ring;
    ring.shape = 3;
    ring.radius = 0.18f * r;
    const double total = std::max(overlay.interstitialSeconds, 1e-3);
    // 3 selects the full-circle fill, as for Radial360 in DrawWidget. The last value is the share
    // of time left: 2 of 5 seconds gives 0.4. The clamp covers a countdown that starts above the
    // total or runs below zero.
    ring.fill = {3.0f, 2.0f, 1.0f, static_cast<float>(std::clamp(overlay.interstitialSecondsLeft / total, 0.0, 1.0))};
    Shape(c - r, c + r, {1.0f, 1.0f, 1.0f, 0.9f}, ring);
    Label("\xC3\x97", c - r, c + r, r * 1.3f, {1.0f, 1.0f, 1.0f, 0.9f}, 4);
    ++m_stats.widgets;
}

// Draws the interface into the resolved picture, one thing over another: widgets, joysticks,
// banner, interstitial. It sets all the state it needs, because after a reused world no camera
// pass has run in this frame.
void Renderer::DrawOverlay(glm::ivec2 size, const FeedbackEffects* effects, const OverlayState& overlay) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Widget rects are in the game's screen pixels, origin bottom left.
    const glm::vec2 screen = glm::max(Screen::size(), glm::vec2(1.0f));
    // The screen's size fills the viewport whatever the target measures: a 400 by 800 screen on an
    // 800 by 1600 target is drawn at twice the scale.
    m_shapeTransform = glm::orthoRH_NO(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);

    const bool fades = effects && effects->HasFades();
    for (const ShownWidget& w : ShownWidgets()) {
        const float alpha = fades ? effects->AlphaFor(*w.object) : 1.0f;
        if (alpha <= 0.0f) continue;
        DrawWidget(w, alpha, ui_layout::FrameOf(*w.object));
    }
    DrawJoysticks();
    if (overlay.bannerVisible) DrawBanner(size, overlay);
    if (overlay.interstitialShowing) DrawInterstitial(size, overlay);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Writes what the world's picture depends on into m_worldKey as raw bytes, after Collect has
// filled m_items. Anything that the camera pass, the lights or the shadow map newly read has to be
// added here as well; otherwise a change to it alone would leave the old picture standing.
void Renderer::TakeWorldKey(const std::vector<Camera*>& cameras, glm::ivec2 size, const FeedbackEffects* effects) {
    std::vector<unsigned char>& k = m_worldKey;
    k.clear();
    // Appends the bytes of the value itself. The assertion keeps out types such as std::string,
    // whose bytes hold a pointer and not the text.
    const auto put = [&k](const auto& v) {
        static_assert(std::is_trivially_copyable_v<std::decay_t<decltype(v)>>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
        k.insert(k.end(), bytes, bytes + sizeof v);
    };
    put(size);
    put(effects ? effects->ShakeOffset() : glm::vec2(0.0f));
    // Each list is preceded by its length, so that entries of one list cannot be taken for those
    // of the next.
    put(cameras.size());
    for (const Camera* c : cameras) {
        put(Viewport(*c, size));
        put(c->clearFlags);
        put(c->backgroundColor);
        put(c->viewMatrix());
        put(c->projectionMatrix());
        put(c->cullingMask());
        put(c->transform().position());
    }
    const std::vector<Light*> lights = Engine::Get().FindObjectsOfType<Light>();
    put(lights.size());
    for (const Light* l : lights) {
        put(l->type);
        put(l->color);
        put(l->intensity);
        put(l->range);
        put(l->spotAngle);
        put(l->shadows);
        put(l->direction());
        put(l->transform().position());
    }
    put(m_items.size());
    for (const DrawItem& item : m_items) {
        put(reinterpret_cast<std::uintptr_t>(item.mesh));  // which mesh, by its address
        put(item.world);
        put(item.color);
        put(item.layerBit);
        put(item.castShadows);
        put(item.receiveShadows);
    }
    if (effects) {
        put(effects->particles().size());
        for (const Particle& p : effects->particles()) {
            put(p.position);
            put(p.color);
            put(p.age);
            put(p.lifetime);
            put(p.size);
        }
    }
    const bool punches = effects && effects->HasPunches();
    const std::vector<SpriteRenderer*> sprites = Engine::Get().FindObjectsOfType<SpriteRenderer>();
    put(sprites.size());
    for (const SpriteRenderer* sp : sprites) {
        glm::mat4 world = sp->transform().WorldMatrix();
        if (punches) world = effects->DrawMatrix(sp->gameObject(), world);
        put(world);
        put(sp->color);
        put(sp->size);
        put(sp->sortingOrder);
        put(sp->gameObject().layer());
        // The picture depends on the name only through the shape it picks, so two names for the
        // same shape give the same key.
        put(SpriteShape(sp->sprite, false));
    }
}

// Draws the world through all cameras and resolves it into m_worldFbo, or leaves the picture there
// if the key equals the last one. The caller copies from m_worldFbo in both cases.
void Renderer::DrawWorld(const std::vector<Camera*>& cameras, glm::ivec2 size, const FeedbackEffects* effects) {
    EnsureMultisampled();
    TakeWorldKey(cameras, size, effects);
    if (m_worldValid && m_worldKey == m_lastWorldKey) {
        // The same world as last frame: its picture still holds. The frame shows what that
        // drawing drew and draws none of it.
        m_stats.meshes = m_worldStats.meshes;
        m_stats.shadowCasters = m_worldStats.shadowCasters;
        m_stats.sprites = m_worldStats.sprites;
        m_stats.particles = m_worldStats.particles;
        m_stats.shadowMapReused = true;
        m_stats.worldReused = true;
        return;
    }
    // From here m_lastWorldKey describes the picture about to be drawn, and the older vector's
    // storage serves the next key.
    std::swap(m_worldKey, m_lastWorldKey);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    // The first camera usually clears the whole picture itself; then clearing it first too
    // would only cost the time.
    const bool firstClearsAll = !cameras.empty() && cameras.front()->clearFlags == CameraClearFlags::SolidColor &&
                                Viewport(*cameras.front(), size) == glm::ivec4(0, 0, size.x, size.y);
    // Relies on Render having set the clear colour, turned the scissor off and the depth mask on,
    // so that the whole buffer is covered.
    if (!firstClearsAll) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const KeyLight key = FindKeyLight();
    // One map serves all cameras, so it is drawn before the first. It shares m_batches with the
    // camera pass, which clears the list before filling it again.
    const glm::mat4 lightViewProjection = m_shadowFbo && key.shadows ? RenderShadowMap(key) : glm::mat4(0.0f);
    for (Camera* camera : cameras) DrawCamera(*camera, size, key, lightViewProjection, effects);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_worldFbo);
    // glBlitFramebuffer obeys the scissor too, and DrawCamera leaves it set to its own viewport.
    glDisable(GL_SCISSOR_TEST);
    // Reading from multisampled storage, this blit merges the samples of each pixel. ES 3 then
    // demands equal rectangles and formats, so scaling has to wait for Present.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_worldValid = true;
    m_worldStats = m_stats;
}

// Builds one frame in order: targets, items, world, overlay. The counters are cleared before the
// size test, so a minimised window reports zeros instead of the last frame's numbers.
void Renderer::Render(glm::ivec2 size, const FeedbackEffects* effects, const OverlayState& overlay) {
    m_stats = {};
    if (size.x <= 0 || size.y <= 0) return;  // minimised: nothing to draw into
    EnsureTargets(size);
    Collect(effects);

    const std::vector<Camera*> cameras = Camera::allCameras();
    // A camera whose viewport rounds to no width or height does not count as showing the world.
    const bool world = std::any_of(cameras.begin(), cameras.end(), [&](const Camera* c) {
        const glm::ivec4 vp = Viewport(*c, size);
        return vp.z > 0 && vp.w > 0;
    });
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, size.x, size.y);
    glClearColor(kEmptyBackground.r, kEmptyBackground.g, kEmptyBackground.b, 1.0f);
    glDepthMask(GL_TRUE);
    if (world) {
        DrawWorld(cameras, size, effects);
        // The interface goes onto a copy. Drawn into m_worldFbo itself, it would still be there
        // when the world is reused in the next frame.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_worldFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        // No camera shows the world (the loading screen): the multisampled buffers are not
        // needed, nor made, nor resolved.
        m_worldValid = false;
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The interface smooths its own edges: drawn over the resolved picture, each of its pixels
    // is blended once instead of once per sample.
    DrawOverlay(size, effects, overlay);
    m_text.EndFrame();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With no vertex array bound, a later element buffer binding cannot land in one of the meshes'
    // arrays.
    glBindVertexArray(0);
}

// Copies the last frame into the window's framebuffer. Equal sizes are copied pixel for pixel;
// otherwise the picture is stretched to fill, without keeping its proportions. Before the first
// frame there is nothing to show and it returns.
void Renderer::Present(glm::ivec2 drawable) const {
    if (!m_resolveFbo || drawable.x <= 0 || drawable.y <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, drawable.x, drawable.y, GL_COLOR_BUFFER_BIT,
                      drawable == m_size ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the last frame as RGBA bytes, or an untouched Picture when no frame has been drawn yet.
// glReadPixels into memory waits for the GPU to finish, so this is costly inside a running game.
Picture Renderer::ReadPicture() const {
    Picture p;
    if (!m_resolveFbo) return p;
    p.width = m_size.x;
    p.height = m_size.y;
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    std::vector<uint8_t> rows(p.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    // A row is width times 4 bytes, always a multiple of 4, so this alignment adds no padding and
    // the rows fill the buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows start at the bottom; a picture's at the top.
    const size_t stride = static_cast<size_t>(p.width) * 4;
    // With a height of 3, row 0 takes GL's row 2, row 1 keeps its place and row 2 takes GL's row
    // 0.
    for (int y = 0; y < p.height; ++y) std::memcpy(&p.rgba[y * stride], &rows[(p.height - 1 - y) * stride], stride);
    // The frame is opaque, whatever alpha the blending left behind.
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}
