/*
 * Builds the backend's shader programs and records where their uniforms are. Init links the
 * fullest mesh variant, then the shadow, sky and two interface programs, and ties their samplers
 * to fixed texture units; Mesh links further variants on demand and falls back to the fullest. A
 * GL context must be current throughout, and Init must have succeeded before Mesh is used, as the
 * fallback relies on it.
 */
#include "engine/render/gl/GlPrograms.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/gl/GlShaders.h"

namespace morvane {

namespace {

// Returns 0 on failure, with the shader already deleted and the driver's log in error if given;
// otherwise the caller owns the shader.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
  GLuint sh = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(sh, sizeof(log) - 1, nullptr, log);
    if (error) *error = std::string("shader: ") + log;
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

GLuint Link(glsl::Program program, bool es, std::string* error,
            const std::vector<const char*>& defines = {}) {
  using glsl::Stage;
  GLuint v = Compile(GL_VERTEX_SHADER, glsl::Source(program, Stage::Vertex, es, defines), error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, glsl::Source(program, Stage::Fragment, es, defines), error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL frees it once the program lets go of it, so both
  // exits below need to deal with the program alone.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
    if (error) *error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// A name the program lacks gives -1, and GL ignores uniform calls on -1, so variants without fog
// need no special case.
void GlSkyUniforms::Find(GLuint program) {
  auto U = [program](const char* n) { return glGetUniformLocation(program, n); };
  top = U("uSkyTop");
  horizon = U("uSkyHorizon");
  ground = U("uSkyGround");
  space = U("uSkySpace");
  blend = U("uSkyBlend");
  time = U("uSkyTime");
  eye = U("uEye");
  fog = U("uFog");
  edge = U("uEdge");
  fogOpaque = U("uFogOpaque");
}

bool GlPrograms::Init(bool es, std::string* error) {
  es_ = es;
  // The fullest variant proves the shader source; the others compile when first drawn with.
  const bool meshOk = LinkMesh(kVariantFullest, error);
  // Each link runs only if the one before succeeded, so error keeps the first failure and the last
  // id alone tells whether all went well. Programs linked before a failure remain until Shutdown.
  shadow_.id = meshOk ? Link(glsl::Program::Shadow, es, error) : 0;
  sky_.id = shadow_.id ? Link(glsl::Program::Sky, es, error) : 0;
  ui_.id = sky_.id ? Link(glsl::Program::Ui, es, error) : 0;
  uiGlyphs_.id = ui_.id ? Link(glsl::Program::Ui, es, error, {"GLYPHS"}) : 0;
  if (!uiGlyphs_.id) return false;
  auto U = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  shadow_.viewProj = U(shadow_.id, "uViewProj");
  shadow_.skinned = U(shadow_.id, "uSkinned");
  sky_.invViewProj = U(sky_.id, "uInvViewProj");
  sky_.sky.Find(sky_.id);
  ui_.screen = U(ui_.id, "uScreen");
  ui_.coverage = U(ui_.id, "uCoverage");
  uiGlyphs_.screen = U(uiGlyphs_.id, "uScreen");
  // Sampler units are stored in the program and set on the current one, so each is made current
  // once here.
  glUseProgram(shadow_.id);
  glUniform1i(U(shadow_.id, "uBones"), kUnitBones);
  glUseProgram(ui_.id);
  glUniform1i(U(ui_.id, "uTex"), kUnitMain);
  glUseProgram(uiGlyphs_.id);
  glUniform1i(U(uiGlyphs_.id, "uGlyphs"), kUnitGlyphs);
  glUseProgram(0);
  return true;
}

void GlPrograms::Shutdown() {
  for (GlMeshProgram& p : mesh_) {
    if (p.id) glDeleteProgram(p.id);
    // Also clears failed, so a variant is tried again after another Init.
    p = GlMeshProgram{};
  }
  for (GLuint p : {shadow_.id, sky_.id, ui_.id, uiGlyphs_.id})
    if (p) glDeleteProgram(p);
  shadow_ = {};
  sky_ = {};
  ui_ = {};
  uiGlyphs_ = {};
}

// key indexes mesh_ unchecked and must lie from 0 to kVariantCount - 1.
GlMeshProgram& GlPrograms::Mesh(int key) {
  GlMeshProgram& p = mesh_[key];
  if (p.id) return p;
  // A variant that failed is not compiled again, which also keeps the warning to one per key.
  if (!p.failed) {
    std::string err;
    if (LinkMesh(key, &err)) return p;
    Log::Warning("gl: mesh shader variant: " + err);
  }
  return mesh_[kVariantFullest];
}

bool GlPrograms::LinkMesh(int key, std::string* error) {
  GlMeshProgram& p = mesh_[key];
  std::vector<const char*> defines;
  // Key 5, for instance, is 1 + 4 and defines TEXTURED and CUTOUT.
  if (key & kVariantTextured) defines.push_back("TEXTURED");
  if (key & kVariantShadows) defines.push_back("SHADOWS");
  if (key & kVariantCutout) defines.push_back("CUTOUT");
  if (key & kVariantFog) defines.push_back("FOG");
  if (key & kVariantFlat) defines.push_back("FLAT");
  p.id = Link(glsl::Program::Mesh, es_, error, defines);
  if (!p.id) {
    p.failed = true;
    return false;
  }
  auto U = [&p](const char* n) { return glGetUniformLocation(p.id, n); };
  p.viewProj = U("uViewProj");
  p.shadowMatrix = U("uShadowMatrix");
  p.color = U("uColor");
  p.mainST = U("uMainST");
  p.lit = U("uLit");
  p.skinned = U("uSkinned");
  p.sunDir = U("uSunDir");
  p.sunColor = U("uSunColor");
  p.ambient = U("uAmbient");
  p.cutoff = U("uCutoff");
  p.sky.Find(p.id);
  // The program stays current on return, so a first Mesh call for a key can change the program in
  // use.
  glUseProgram(p.id);
  glUniform1i(U("uMainTex"), kUnitMain);
  glUniform1i(U("uShadowMap"), kUnitShadow);
  glUniform1i(U("uBones"), kUnitBones);
  return true;
}

}  // namespace morvane
