#include "engine/render/gl/GlShaders.h"

namespace morvane::glsl {

namespace {

// The inputs of the mesh and shadow vertex shaders. Per-instance attributes (5..10) come from a
// stream buffer: the model matrix, a tint and the first bone of the instance's palette. A skinned
// vertex takes its bone's matrix, four texels of the bone texture, instead of the instance's.
const char* const kMeshInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aBone;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec4 iTint;
layout(location = 10) in float iBoneBase;

uniform float uSkinned;
uniform highp sampler2D uBones;

mat4 Bone(int i) {
  int t = i * 4;
  int x = t % BONE_TEX_WIDTH;
  int y = t / BONE_TEX_WIDTH;
  return mat4(texelFetch(uBones, ivec2(x, y), 0), texelFetch(uBones, ivec2(x + 1, y), 0),
              texelFetch(uBones, ivec2(x + 2, y), 0), texelFetch(uBones, ivec2(x + 3, y), 0));
}

mat4 ModelMatrix() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  if (uSkinned > 0.5) model = Bone(int(iBoneBase + aBone + 0.5));
  return model;
}
)";

// Lighting is per vertex to keep fragments cheap on software rasterisers; only the shadow test
// runs per fragment. Variants are compiled with TEXTURED, SHADOWS, CUTOUT, FOG and FLAT defined as
// a draw needs them, so a fragment pays only for what it uses and draws without a discard keep the early
// depth test.
const char* const kMeshVertex = R"(
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uColor;
uniform vec4 uMainST;
uniform float uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;

#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FLAT
flat out vec4 vBase;
#else
out vec4 vBase;
#endif
#ifdef SHADOWS
out vec3 vSun;
out vec3 vShadow;
#endif
#ifdef FOG
out vec3 vWorld;
#endif

void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vec4 c = uColor * iTint * aColor;
  vBase = c;
  vec3 sun = vec3(0.0);
  if (uLit > 0.5) {
    vec3 n = normalize(mat3(model) * aNormal);
    float d = dot(n, -uSunDir) * 0.5 + 0.5;
    vBase = vec4(c.rgb * uAmbient, c.a);
    sun = c.rgb * uSunColor * (d * d);
  }
#ifdef SHADOWS
  vSun = sun;
  vec4 s = uShadowMatrix * world;
  vShadow = s.xyz * 0.5 + 0.5;
#else
  // Without a shadow test the sunlight is whole everywhere: one colour to interpolate, not two.
  vBase.rgb += sun;
#endif
#ifdef TEXTURED
  vUv = aUv * uMainST.xy + uMainST.zw;
#endif
#ifdef FOG
  vWorld = world.xyz;
#endif
}
)";

// Fog fades geometry into the sky behind it: by distance from the eye along the ground, so that
// whatever stands on a patch of ground fades with it, and toward the world's edge. Over the last
// part of the fade opaque fragments are dropped in an ordered dither, and all of them at its end,
// so that what lies beyond the fog (the sky, and things drawn without fog) shows through softly
// instead of behind a hard line; a transparent fragment only loses its alpha.
const char* const kMeshFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
#ifdef FLAT
flat in vec4 vBase;
#else
in vec4 vBase;
#endif
#ifdef SHADOWS
in vec3 vSun;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef CUTOUT
uniform float uCutoff;
#endif
#ifdef FOG
in vec3 vWorld;
uniform vec3 uEye;
uniform vec2 uFog;
uniform vec3 uEdge;
uniform float uFogOpaque;
#endif

layout(location = 0) out vec4 fragColor;

void main() {
  vec4 c = vBase;
#ifdef SHADOWS
  float lit = 1.0;
  if (vShadow.x > 0.0 && vShadow.x < 1.0 && vShadow.y > 0.0 && vShadow.y < 1.0 && vShadow.z < 1.0)
    lit = mix(0.35, 1.0, texture(uShadowMap, vShadow));
  c.rgb += vSun * lit;
#endif
#ifdef TEXTURED
  c *= texture(uMainTex, vUv);
#endif
#ifdef CUTOUT
  if (c.a < uCutoff) discard;
#endif
#ifdef FOG
  vec3 ray = vWorld - uEye;
  float f = smoothstep(uFog.x, uFog.y, length(ray.xz));
  if (uEdge.x > 0.0) {
    vec2 q = abs(vWorld.xz) / uEdge.xy;
    f = max(f, smoothstep(uEdge.z, 1.0, max(q.x, q.y)));
  }
  if (f > 0.0) {
    if (uFogOpaque > 0.5) {
      // The 4 x 4 ordered-dither matrix (0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5) from the
      // cell's bits: a table looked up by pixel costs a software rasteriser far more.
      ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
      int v = cell.x ^ cell.y;
      int bayer = ((v & 1) << 3) | ((cell.y & 1) << 2) | (v & 2) | (cell.y >> 1);
      float threshold = (float(bayer) + 0.5) / 16.0;
      if (f >= 0.999 || (f - 0.75) * 4.0 > threshold) discard;
      c.rgb = mix(c.rgb, FogColour(normalize(ray)), f);
    } else {
      c.a *= 1.0 - f;
    }
  }
#endif
  fragColor = c;
}
)";

const char* const kShadowVertex = R"(
uniform mat4 uViewProj;

void main() {
  gl_Position = uViewProj * (ModelMatrix() * vec4(aPos, 1.0));
}
)";

// No colour output: the rasteriser only has depth to write.
const char* const kShadowFragment = R"(
void main() {}
)";

// The sky's colour in a direction, shared by the sky and the fog that fades geometry into it. Stars
// are cells of a grid on the view direction: one in ~40 cells holds a point whose brightness
// twinkles slowly. Only evaluated while the blend shows some space.
const char* const kSkyColour = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSkySpace;
uniform float uSkyBlend;
uniform float uSkyTime;

float SkyHash(vec3 p) {
  p = fract(p * vec3(0.1031, 0.1030, 0.0973));
  p += dot(p, p.yxz + 33.33);
  return fract((p.x + p.y) * p.z);
}

// Space between the stars: lighter toward the zenith, and a faint band of glow across the sky so
// that it is not one flat colour.
vec3 SpaceBackdrop(vec3 dir) {
  float glow = smoothstep(0.5, 0.0, abs(dot(dir, vec3(0.38, 0.55, 0.74))));
  return mix(uSkySpace, uSkySpace * 1.8 + vec3(0.02, 0.0, 0.05), smoothstep(-0.6, 0.6, dir.y)) +
         vec3(0.05, 0.03, 0.09) * glow;
}

vec3 DaySky(float h) {
  return h >= 0.0 ? mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.55, h))
                  : mix(uSkyHorizon, uSkyGround, smoothstep(0.0, 0.25, -h));
}

// What fogged geometry fades into: the sky without its stars. The fade's last quarter dithers
// through to the sky itself, so they show there; on the faded ground before it a star would be a
// speck under most of the fade, and its sums cost every fogged pixel.
vec3 FogColour(vec3 dir) {
  vec3 day = DaySky(dir.y);
  if (uSkyBlend <= 0.001) return day;
  vec3 space = SpaceBackdrop(dir);
  return mix(day, space, clamp(uSkyBlend, 0.0, 1.0));
}

vec3 SkyColour(vec3 dir) {
  float h = dir.y;
  vec3 day = DaySky(h);
  if (uSkyBlend <= 0.001) return day;
  vec3 p = dir * 90.0;
  vec3 cell = floor(p);
  float r = SkyHash(cell);
  float star = 0.0;
  // Most cells hold no star: their pixels skip the rest (a block of pixels does when all of it may).
  if (r >= 0.975) {
    vec3 f = fract(p) - 0.5;
    vec3 off = vec3(SkyHash(cell + 7.1), SkyHash(cell + 3.7), SkyHash(cell + 1.3)) * 0.5 - 0.25;
    star = smoothstep(0.22, 0.0, length(f - off)) * (0.65 + 0.35 * sin(uSkyTime * (1.0 + r * 3.0) + r * 40.0));
  }
  vec3 space = SpaceBackdrop(dir) + vec3(star);
  return mix(day, space, clamp(uSkyBlend, 0.0, 1.0));
}
)";

// The far and near points of each pixel's ray are linear in screen position (w is 1 here), so
// they are unprojected per vertex and only divided per fragment.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
out vec4 vNear;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  vFar = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vNear = uInvViewProj * vec4(ndc, -1.0, 1.0);
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec4 vFar;
in vec4 vNear;
layout(location = 0) out vec4 fragColor;

void main() {
  fragColor = vec4(SkyColour(normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w)), 1.0);
}
)";

// Interface triangles come in two programs, so that neither pays for the other's texture: one
// reads a sprite's texture (or a one-channel one as white with its red as alpha), the other, with
// GLYPHS, the glyph atlas's pages as layers of one array texture, a layer per vertex (whole for a
// triangle), so that text of every page and plain quads (the atlas's white block) draw together.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
#ifdef GLYPHS
layout(location = 3) in float aLayer;
flat out float vLayer;
#endif
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
#ifdef GLYPHS
  vLayer = aLayer;
#endif
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
#ifdef GLYPHS
flat in float vLayer;
uniform highp sampler2DArray uGlyphs;
void main() {
  fragColor = vec4(1.0, 1.0, 1.0, texture(uGlyphs, vec3(vUv, vLayer)).r) * vColor;
}
#else
uniform sampler2D uTex;
uniform float uCoverage;  // 1: a one-channel texture, white with its red as alpha
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = (uCoverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t) * vColor;
}
#endif
)";

}  // namespace

// Desktop GL 3.3 takes the GLSL ES 3.00 text as it is under its own version line; GLES has no
// default float precision in fragments, nor sampler precisions to rely on.
std::string Preamble(bool es, Stage stage, const std::vector<const char*>& defines) {
  std::string s =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  if (es && stage == Stage::Fragment) s += "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
  s += "#define BONE_TEX_WIDTH " + std::to_string(kBoneTextureWidth) + "\n";
  for (const char* d : defines) s += std::string("#define ") + d + "\n";
  return s;
}

std::string Source(Program program, Stage stage, bool es, const std::vector<const char*>& defines) {
  std::string s = Preamble(es, stage, defines);
  const bool vertex = stage == Stage::Vertex;
  switch (program) {
    case Program::Mesh:
      return vertex ? s + kMeshInputs + kMeshVertex : s + kSkyColour + kMeshFragment;
    case Program::Shadow:
      return vertex ? s + kMeshInputs + kShadowVertex : s + kShadowFragment;
    case Program::Sky:
      return vertex ? s + kSkyVertex : s + kSkyColour + kSkyFragment;
    case Program::Ui:
      return s + (vertex ? kUiVertex : kUiFragment);
  }
  return s;
}

}  // namespace morvane::glsl
