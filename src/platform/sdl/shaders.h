#pragma once
#include "platform/sdl/sdl_only.h"
// The renderer's GLSL ES 3.00 programs.

namespace shaders {

// Lit meshes: a soft hemisphere ambient, a wrapped directional key light with a filtered shadow
// map, a few spot and point lights, a faint rim so round food reads against the box. Scene colours
// are sRGB; lighting is done in linear light.
// Drawn instanced: each instance brings its model and normal matrices, colour and whether it
// receives the key light's shadow.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
layout(location = 10) in float aShadows;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;  // to the shadow map: texture coordinates and depth
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLight;
flat out vec4 vColor;
flat out int vShadows;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vLight = uLightViewProjection * world;
    // The colour is flat over the mesh: its linear value once per vertex, not per fragment.
    vColor = vec4(pow(max(aColor.rgb, vec3(0.0)), vec3(2.2)), aColor.a);
    vShadows = aShadows > 0.5 ? 1 : 0;
    gl_Position = uViewProjection * world;
}
)";

// Compiled once per number of local lights (LOCAL_LIGHTS, defined in front by the renderer), so
// a scene pays only for the lights it has. Written without branches: the software rasteriser
// runs both sides of every branch anyway, and the bookkeeping of one costs more than the sums.
inline constexpr const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;               // in the shadow map: xy its texture coordinates, z the depth
flat in vec4 vColor;          // linear
flat in int vShadows;         // the key light casts, and this renderer receives
out vec4 fragColor;

uniform vec3 uCameraPosition;
uniform vec3 uKeyDirection;   // where the key light travels, of unit length
uniform vec3 uKeyColor;       // linear, intensity included
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform sampler2DShadow uShadowMap;
uniform float uShadowBias;
#if LOCAL_LIGHTS > 0
uniform vec4 uLocalPosition[LOCAL_LIGHTS];   // xyz, w = 1 / range squared
uniform vec4 uLocalDirection[LOCAL_LIGHTS];  // xyz where a spot shines (unit length), w = cos of the outer cone (-2: a point light)
uniform vec4 uLocalColor[LOCAL_LIGHTS];      // linear rgb, w = cos of the inner cone
#endif

float keyShadow(float nDotL) {
    vec3 p = vLight.xyz;
    // Outside the map is lit, as is whatever does not receive.
    bool inside = vShadows != 0 && p.z < 1.0 && p.x > 0.0 && p.y > 0.0 && p.x < 1.0 && p.y < 1.0;
    float bias = uShadowBias * (1.0 + 2.0 * (1.0 - clamp(nDotL, 0.0, 1.0)));
    float z = p.z - bias;
    // One filtered tap (the sampler compares the four nearest texels and blends them): at 1024
    // texels its soft edge is as wide as four taps' at 2048.
    float s = texture(uShadowMap, vec3(p.xy, z));
    return inside ? s : 1.0;
}

void main() {
    vec3 n = normalize(vNormal);
    n = gl_FrontFacing ? n : -n;
    vec3 v = normalize(uCameraPosition - vWorld);
    vec3 l = -uKeyDirection;
    vec3 albedo = vColor.rgb;

    float nDotL = dot(n, l);
    float wrapped = max((nDotL + 0.35) / 1.35, 0.0);
    float shadow = mix(0.35, 1.0, keyShadow(nDotL));
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float shine = pow(max(dot(n, h), 0.0), 40.0) * 0.22 * step(0.0, nDotL);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;

    vec3 light = ambient + uKeyColor * wrapped * shadow;
    vec3 color = albedo * light + uKeyColor * shine * shadow + rim * uSkyColor * albedo;

#if LOCAL_LIGHTS > 0
    for (int i = 0; i < LOCAL_LIGHTS; ++i) {
        vec3 toLight = uLocalPosition[i].xyz - vWorld;
        float d2 = dot(toLight, toLight);
        vec3 ld = toLight * inversesqrt(max(d2, 1e-8));
        float fall = clamp(1.0 - d2 * uLocalPosition[i].w, 0.0, 1.0);
        fall *= fall;
        float cone = smoothstep(uLocalDirection[i].w, uLocalColor[i].w, dot(-ld, uLocalDirection[i].xyz));
        fall *= uLocalDirection[i].w > -1.5 ? cone : 1.0;
        color += albedo * uLocalColor[i].rgb * max(dot(n, ld), 0.0) * fall;
    }
#endif
    // A gentle shoulder keeps bright colours from clipping flat.
    color = color / (1.0 + 0.12 * color);
    fragColor = vec4(pow(color, vec3(1.0 / 2.2)), vColor.a);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aLightModel;  // per instance: the light's view-projection times the model
void main() { gl_Position = aLightModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Flat shapes: interface images, text, sprites, the joystick and the publisher's placeholders.
// aCorner runs over the unit square; uRect places it (pixels for the interface, the sprite's
// plane for sprites) and uTransform takes it to clip space.
inline constexpr const char* kShapeVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;  // x0, y0, x1, y1
uniform mat4 uTransform;
out vec2 vUV;
void main() {
    vUV = aCorner;
    gl_Position = uTransform * vec4(mix(uRect.xy, uRect.zw, aCorner), 0.0, 1.0);
}
)";

// Built once per shape (SHAPE: 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 ring, 4 text, 5
// outlined text, 6 gear) and with or without a radial fill (RADIAL), both defined in front by the
// renderer: the software rasteriser pays for every branch a shader has, taken or not.
// Outlined text comes premultiplied (blend it with ONE, ONE_MINUS_SRC_ALPHA): the text over its
// outline, which is the text in the outline's colour moved round the glyphs in eight steps.
inline constexpr const char* kShapeFragment = R"(
precision highp float;
in vec2 vUV;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec2 uSize;       // the rect's size, in its own units
uniform float uRadius;    // rounded corners; ring thickness
uniform sampler2D uTexture;
uniform vec4 uFill;       // x: 1 radial 90, 2 radial 180, 3 radial 360; y: origin; z: clockwise; w: amount
uniform vec4 uOutlineColor;
uniform vec4 uTextRect;   // outlined text: the text's texture within the rect, in pixels (x, y, width, height)
uniform vec2 uOutlineSteps[8];  // in pixels

const float PI = 3.14159265;

float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Whether the radial fill shows this point: angles swept from the origin edge or corner.
bool filled(vec2 uv) {
    int method = int(uFill.x + 0.5);
    if (method == 0) return true;
    float amount = uFill.w;
    if (amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    int origin = int(uFill.y + 0.5);
    bool clockwise = uFill.z > 0.5;
    vec2 pivot;
    float start;   // angle of the sweep's first edge, radians, counter-clockwise from +x
    float sweep;
    if (method == 3) {
        pivot = vec2(0.5);
        sweep = 2.0 * PI;
        start = origin == 0 ? -0.5 * PI : origin == 1 ? PI : origin == 2 ? 0.5 * PI : 0.0;
    } else if (method == 2) {
        sweep = PI;
        pivot = origin == 0 ? vec2(0.5, 0.0) : origin == 1 ? vec2(0.0, 0.5) : origin == 2 ? vec2(0.5, 1.0) : vec2(1.0, 0.5);
        start = origin == 0 ? PI : origin == 1 ? 0.5 * PI : origin == 2 ? 0.0 : -0.5 * PI;
        if (!clockwise) start -= PI;
    } else {
        sweep = 0.5 * PI;
        pivot = origin == 0 ? vec2(0.0) : origin == 1 ? vec2(0.0, 1.0) : origin == 2 ? vec2(1.0) : vec2(1.0, 0.0);
        start = origin == 0 ? 0.5 * PI : origin == 1 ? 0.0 : origin == 2 ? -0.5 * PI : PI;
        if (!clockwise) start -= 0.5 * PI;
    }
    vec2 d = (uv - pivot) * uSize;
    float a = atan(d.y, d.x);
    float rel = clockwise ? start - a : a - start;
    rel = mod(rel + 4.0 * PI, 2.0 * PI);
    return rel <= amount * sweep;
}

float textAlpha(vec2 pixel) {
    vec2 t = (pixel - uTextRect.xy) / uTextRect.zw;
    vec2 inside = step(vec2(0.0), t) * step(t, vec2(1.0));
    return texture(uTexture, vec2(t.x, 1.0 - t.y)).a * inside.x * inside.y;
}

void main() {
#if RADIAL
    if (!filled(vUV)) discard;
#endif
    vec4 color = uColor;
#if SHAPE == 1
    vec2 p = (vUV - 0.5) * uSize;
    float d = roundedBox(p, uSize * 0.5, min(uRadius, 0.5 * min(uSize.x, uSize.y)));
    color.a *= clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
#elif SHAPE == 2 || SHAPE == 3
    vec2 q = (vUV - 0.5) * 2.0;
    float r = length(q);
    float scale = 0.5 * min(uSize.x, uSize.y);
    float d = (r - 1.0) * scale;
#if SHAPE == 3
    d = abs(d + 0.5 * uRadius) - 0.5 * uRadius;
#endif
    color.a *= clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
#elif SHAPE == 6
    // Eight rounded teeth round a wheel with a hole, in the largest circle the rect holds.
    vec2 q = (vUV - 0.5) * 2.0;
    float r = length(q);
    float scale = 0.5 * min(uSize.x, uSize.y);
    float tooth = smoothstep(-0.25, 0.25, cos(8.0 * atan(q.y, q.x)));
    float outer = mix(0.74, 0.98, tooth);
    float d = max(r - outer, 0.3 - r) * scale;
    color.a *= clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
#elif SHAPE == 4
    color.a *= texture(uTexture, vec2(vUV.x, 1.0 - vUV.y)).a;
#elif SHAPE == 5
    vec2 pixel = vUV * uSize;
    float bare = 1.0;  // how much of the background no outline step covers
    for (int i = 0; i < 8; ++i) bare *= 1.0 - uOutlineColor.a * textAlpha(pixel - uOutlineSteps[i]);
    float ring = 1.0 - bare;
    float text = uColor.a * textAlpha(pixel);
    color = vec4(uColor.rgb * text + uOutlineColor.rgb * ring * (1.0 - text), text + ring * (1.0 - text));
#endif
    if (color.a <= 0.002) discard;
    fragColor = color;
}
)";

}  // namespace shaders
