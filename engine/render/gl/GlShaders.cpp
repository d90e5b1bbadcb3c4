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
// runs per fragment. Variants are compiled with TEXTURED, SHADOWS and CUTOUT defined as a draw
// needs them, so a fragment pays only for what it uses and draws without a discard keep the early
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
out vec4 vBase;
out vec3 vSun;
#ifdef SHADOWS
out vec3 vShadow;
#endif

void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vec4 c = uColor * iTint * aColor;
  vBase = c;
  vSun = vec3(0.0);
  if (uLit > 0.5) {
    vec3 n = normalize(mat3(model) * aNormal);
    float d = dot(n, -uSunDir) * 0.5 + 0.5;
    vBase = vec4(c.rgb * uAmbient, c.a);
    vSun = c.rgb * uSunColor * (d * d);
  }
#ifdef SHADOWS
  vec4 s = uShadowMatrix * world;
  vShadow = s.xyz * 0.5 + 0.5;
#endif
#ifdef TEXTURED
  vUv = aUv * uMainST.xy + uMainST.zw;
#endif
}
)";

const char* const kMeshFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
in vec4 vBase;
in vec3 vSun;
#ifdef SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef CUTOUT
uniform float uCutoff;
#endif

layout(location = 0) out vec4 fragColor;

void main() {
  float lit = 1.0;
#ifdef SHADOWS
  if (vShadow.x > 0.0 && vShadow.x < 1.0 && vShadow.y > 0.0 && vShadow.y < 1.0 && vShadow.z < 1.0)
    lit = mix(0.35, 1.0, texture(uShadowMap, vShadow));
#endif
  vec4 c = vec4(vBase.rgb + vSun * lit, vBase.a);
#ifdef TEXTURED
  c *= texture(uMainTex, vUv);
#endif
#ifdef CUTOUT
  if (c.a < uCutoff) discard;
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

// Stars are cells of a grid on the view direction: one in ~60 cells holds a point whose
// brightness twinkles slowly. Only evaluated while the blend shows some space.
const char* const kSkyFragment = R"(
in vec4 vFar;
in vec4 vNear;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSpace;
uniform float uBlend;
uniform float uTime;
layout(location = 0) out vec4 fragColor;

float Hash(vec3 p) {
  p = fract(p * vec3(0.1031, 0.1030, 0.0973));
  p += dot(p, p.yxz + 33.33);
  return fract((p.x + p.y) * p.z);
}

void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float h = dir.y;
  vec3 day = h >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.55, h)) : mix(uHorizon, uGround, smoothstep(0.0, 0.25, -h));
  vec3 col = day;
  if (uBlend > 0.001) {
    vec3 p = dir * 90.0;
    vec3 cell = floor(p);
    float r = Hash(cell);
    vec3 f = fract(p) - 0.5;
    vec3 off = vec3(Hash(cell + 7.1), Hash(cell + 3.7), Hash(cell + 1.3)) * 0.5 - 0.25;
    float star = step(0.984, r) * smoothstep(0.22, 0.0, length(f - off));
    star *= 0.65 + 0.35 * sin(uTime * (1.0 + r * 3.0) + r * 40.0);
    vec3 space = mix(uSpace, uSpace * 1.8 + vec3(0.02, 0.0, 0.05), smoothstep(-0.2, 0.6, h)) + vec3(star);
    col = mix(day, space, clamp(uBlend, 0.0, 1.0));
  }
  fragColor = vec4(col, 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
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
      return vertex ? s + kMeshInputs + kMeshVertex : s + kMeshFragment;
    case Program::Shadow:
      return vertex ? s + kMeshInputs + kShadowVertex : s + kShadowFragment;
    case Program::Sky:
      return s + (vertex ? kSkyVertex : kSkyFragment);
    case Program::Ui:
      return s + (vertex ? kUiVertex : kUiFragment);
  }
  return s;
}

}  // namespace morvane::glsl
