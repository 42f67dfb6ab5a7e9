#pragma once
// GLSL sources of the renderer. Written to the subset GLSL ES 3.00 shares with GLSL 3.30 core:
// a port swaps the version line for "#version 300 es" plus a default float precision.

namespace ns::shaders {

// Meshes, instanced: per instance a model matrix, a colour, the emission (w: 1 for unlit) and the
// normal matrix (inverse transpose of the model's 3x3, worked out once per object on the CPU).
// Both stages are compiled once per kind of draw, after "#version 330 core" and the defines
// TEXTURED (0/1), UNLIT (0/1), FOG_MODE (0 off, 1 linear, 2 exponential, 3 exponential squared),
// DIRECTIONAL_LIGHTS (the scene's count) and POINT_SLOTS (the most point lights one draw takes;
// uPointLights says how many it has: a loop over a uniform count costs a vertex little, and every
// further program costs the driver memory). Directional lights come first in the arrays.
// Light is worked out per vertex: a software rasteriser shades far more fragments than vertices.
// Faces a point light reaches are drawn split into cells (see MeshCache) so its pool shows. Fog
// stays per fragment, as it must over large faces, and costs one exponential there. A software
// rasteriser runs both sides of a branch on a uniform, so what a draw does not need is left out.
inline constexpr const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in mat3 aNormalMatrix;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uAmbient;
#if DIRECTIONAL_LIGHTS + POINT_SLOTS > 0
uniform vec4 uLightPos[DIRECTIONAL_LIGHTS + POINT_SLOTS];    // xyz direction of travel or position
uniform vec4 uLightColor[DIRECTIONAL_LIGHTS + POINT_SLOTS];  // rgb colour times intensity; w range
#endif
#if POINT_SLOTS > 0
uniform int uPointLights;  // 0..POINT_SLOTS, after the directional ones
#endif
out vec4 vColor;  // untextured: the colour before fog; textured: what multiplies the picture
#if TEXTURED
out vec2 vUv;
out vec3 vEmission;
#endif
#if FOG_MODE > 0
out float vDistance;
#endif
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vec4 view = uView * world;
  gl_Position = uProj * view;
#if FOG_MODE > 0
  vDistance = length(view.xyz);
#endif
#if TEXTURED
  vUv = aUv;
  vEmission = UNLIT == 1 ? vec3(0.0) : aEmission.rgb;
#endif
#if UNLIT
  vColor = aColor;
#else
  vec3 n = normalize(aNormalMatrix * aNormal);
  vec3 light = uAmbient;
#if DIRECTIONAL_LIGHTS > 0
  for (int i = 0; i < DIRECTIONAL_LIGHTS; ++i) light += uLightColor[i].rgb * max(dot(n, -uLightPos[i].xyz), 0.0);
#endif
#if POINT_SLOTS > 0
  for (int i = DIRECTIONAL_LIGHTS; i < DIRECTIONAL_LIGHTS + uPointLights; ++i) {
    vec3 d = uLightPos[i].xyz - world.xyz;
    float dist = length(d);
    float atten = clamp(1.0 - dist / max(uLightColor[i].w, 1e-3), 0.0, 1.0);
    light += uLightColor[i].rgb * (max(dot(n, d / max(dist, 1e-4)), 0.0) * atten * atten);
  }
#endif
#if TEXTURED
  vColor = vec4(aColor.rgb * light, aColor.a);
#else
  vColor = vec4(aColor.rgb * light + aEmission.rgb, aColor.a);
#endif
#endif
}
)";

inline constexpr const char* kMeshFragmentBody = R"(
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
in vec3 vEmission;
uniform sampler2D uTexture;
#endif
#if FOG_MODE > 0
in float vDistance;
uniform vec3 uFogColor;
uniform vec3 uFog;  // density, start, end
#endif
out vec4 outColor;
void main() {
#if TEXTURED
  // Pictures are stored top row first.
  vec4 t = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec4 c = vec4(vColor.rgb * t.rgb + vEmission, vColor.a * t.a);
#else
  vec4 c = vColor;
#endif
#if FOG_MODE == 1
  c.rgb = mix(uFogColor, c.rgb, clamp((uFog.z - vDistance) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0));
#elif FOG_MODE == 2
  c.rgb = mix(uFogColor, c.rgb, exp(-uFog.x * vDistance));
#elif FOG_MODE == 3
  c.rgb = mix(uFogColor, c.rgb, exp(-(uFog.x * vDistance) * (uFog.x * vDistance)));
#endif
  outColor = c;
}
)";

// Blob shadows, instanced: a flat quad on the ground per blob, its corners spanning the blob's two
// half extents. Each corner is drawn where it lies but moved towards the eye along its own view ray
// (which keeps its place on screen) as far as lifts it by its clearance seen from there: the blob
// then wins the depth test over what lies less than that above it (a level's ground drawn a little
// over the collider, the soles of the feet) and loses it to anything taller. The falloff is worked
// out per fragment from the quad's own coordinates (no picture to sample); fog thins a blob per
// vertex, as it does the ground under it (a blob is small beside the fog's distances). uFogMode is
// a uniform here: the branch runs on four vertices a blob.
inline constexpr const char* kBlobVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;     // -1..1 along the blob's two axes
layout(location = 1) in vec4 aCentre;     // xyz: the middle, on the ground; w: opacity
layout(location = 2) in vec4 aAxes;       // xy: world x, z of the first half extent; zw: of the second
layout(location = 3) in float aClearance; // m
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uEye;  // the camera's world position
uniform vec3 uFog;  // density, start, end
uniform int uFogMode;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
out vec2 vCorner;
out float vOpacity;
void main() {
  vec2 xz = aCorner.x * aAxes.xy + aCorner.y * aAxes.zw;
  vec3 world = vec3(aCentre.x + xz.x, aCentre.y, aCentre.z + xz.y);
  vec3 toEye = uEye - world;
  float d = max(length(toEye), 1e-4);
  float rise = abs(toEye.y) / d;  // the sine of the view ray's angle over the ground
  world += toEye * (min(aClearance / max(rise, 0.02), 0.5 * d) / d);
  gl_Position = uProj * (uView * vec4(world, 1.0));
  float keep = 1.0;
  if (uFogMode == 1) keep = clamp((uFog.z - d) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
  else if (uFogMode == 2) keep = exp(-uFog.x * d);
  else if (uFogMode == 3) keep = exp(-(uFog.x * d) * (uFog.x * d));
  vCorner = aCorner;
  vOpacity = aCentre.w * keep;
}
)";

inline constexpr const char* kBlobFragment = R"(#version 330 core
in vec2 vCorner;
in float vOpacity;
out vec4 outColor;
void main() {
  // Full over the middle, easing to nothing at the rim with no edge to see (in r^2: no root).
  float f = 1.0 - smoothstep(0.15, 1.0, dot(vCorner, vCorner));
  outColor = vec4(0.0, 0.0, 0.0, vOpacity * f);
}
)";

// Screen-space quads: a rectangle in an object's own units, placed in pixels by its matrix.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;  // 0..1 over the quad
uniform mat4 uModel;                // own units to pixels (origin bottom-left)
uniform vec4 uRect;                 // x, y, width, height in own units
uniform vec2 uScreen;               // pixels
out vec2 vUv;
void main() {
  vUv = aPos;
  vec4 p = uModel * vec4(uRect.xy + aPos * uRect.zw, 0.0, 1.0);
  gl_Position = vec4(p.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Compiled once per kind of quad, on first use, after "#version 330 core" and FILL (0 none, 1 a
// horizontal or vertical fill, 2 a radial 360 fill). Quads without a picture sample a white pixel,
// so one program serves both; the plain kind stays free of the fill's discard.
inline constexpr const char* kUiFragmentBody = R"(
in vec2 vUv;
out vec4 outColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
#if FILL > 0
uniform float uFill;
#endif
#if FILL == 1
uniform vec3 uFillLine;  // xy: the axis the fill runs along; z: 1 when it starts at the far edge
#elif FILL == 2
uniform int uFillOrigin;  // 0 bottom, 1 right, 2 top, 3 left
uniform int uClockwise;
const float kPi = 3.14159265;
#endif
void main() {
#if FILL == 1
  if (abs(uFillLine.z - dot(vUv, uFillLine.xy)) > uFill) discard;
#elif FILL == 2
  // The sweep starts at the origin's edge midpoint and turns about the centre.
  vec2 d = vUv - 0.5;
  float start = kPi * 0.5 * float(uFillOrigin - 1);  // bottom -90, right 0, top 90, left 180 degrees
  float angle = atan(d.y, d.x);
  float swept = uClockwise == 1 ? start - angle : angle - start;
  float t = mod(swept + 4.0 * kPi, 2.0 * kPi) / (2.0 * kPi);
  if (t >= uFill) discard;
#endif
  // Pictures and text are stored top row first.
  outColor = uColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
}
)";

}  // namespace ns::shaders
