#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/GlShaders.h"

namespace morvane {

namespace {

// Ids are shared by every backend instance, so an id an asset got from an earlier backend never
// names another asset's objects in a later one.
uint32_t NextId() {
  static uint32_t next = 0;
  return ++next;
}

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
  float bone;
};
static_assert(sizeof(Vertex) == 40, "packed vertex");

struct Instance {
  float model[16];
  float tint[4];
  float bone;
  float pad[3];
};
static_assert(sizeof(Instance) == 96, "packed instance");

constexpr int kBoneTexWidth = 1024;  // texels per row of the bone texture; four per matrix
// Below this many vertices a mesh seen once is cheaper copied into the stream than drawn alone.
constexpr size_t kStreamMaxVertices = 300;
// A static mesh drawn this often in one material run is instanced even when small.
constexpr uint32_t kInstanceMinCount = 8;
// Frames an unused GL object survives.
constexpr uint64_t kEvictAfterFrames = 600;

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

bool IsLitShader(const std::string& s) {
  return s == "Standard" || s == "Diffuse" || s == "Cutout" || s == "Lit";
}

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

GLuint Link(bool es, const char* vs, const char* fs, std::string* error, const std::string& defines = "") {
  GLuint v = Compile(GL_VERTEX_SHADER, glsl::Header(es, false) + defines + vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, glsl::Header(es, true) + defines + fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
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

void SetMat4(GLint loc, const Mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

}  // namespace

struct GlRenderBackend::Impl {
  struct MeshObj {
    const Mesh* owner = nullptr;
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint32_t version = 0;
    std::vector<uint32_t> first, count;
    size_t vertices = 0;
    uint64_t lastUse = 0;
  };
  struct TexObj {
    const Texture* owner = nullptr;
    GLuint tex = 0, fbo = 0, depth = 0;
    int w = 0, h = 0;
    uint32_t version = 0;
    bool mips = false, target = false;
    uint64_t lastUse = 0;
  };
  // One draw of a view: instanced (a mesh's submesh, instances in the instance stream) or a range
  // of the pre-transformed stream.
  // What a draw's GL state depends on. Materials that differ only in colour share a state: the
  // colour goes into the instance tint or the streamed vertices, so riders dressed in their own
  // colours still draw together.
  struct State {
    const Material* material = nullptr;  // a representative, for the fields below
    const Texture* texture = nullptr;
    Vec2 scale{1, 1}, offset;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool zWrite = true, lit = false;
    float cutoff = -1;
    bool operator==(const State& o) const {
      return texture == o.texture && scale == o.scale && offset == o.offset && blend == o.blend &&
             cull == o.cull && zWrite == o.zWrite && lit == o.lit && cutoff == o.cutoff;
    }
  };

  struct Cmd {
    State state;
    bool instanced = false;
    const Mesh* mesh = nullptr;
    uint32_t submesh = 0;
    uint32_t first = 0, count = 0;
    bool skinned = false, cast = false, receive = false, opaque = true;
    float reach = 0;  // opaque: how far its nearest item reaches, for front-to-back order
  };
  // The mesh shader's variants, by the Variant* bits; linked on first use.
  enum : int { kVariantTextured = 1, kVariantShadows = 2, kVariantCutout = 4, kVariantCount = 8 };
  struct MeshProgram {
    GLuint id = 0;
    bool failed = false;
    uint64_t viewStamp = 0;  // the view whose uniforms it holds
    GLint viewProj = -1, shadowMatrix = -1, color = -1, mainST = -1, lit = -1, skinned = -1, sunDir = -1,
          sunColor = -1, ambient = -1, cutoff = -1;
  };
  MeshProgram meshVariants[kVariantCount];
  uint64_t viewStamp = 0;
  struct ShadowProgram {
    GLuint id = 0;
    GLint viewProj, skinned, bones;
  } shadow;
  struct SkyProgram {
    GLuint id = 0;
    GLint invViewProj, top, horizon, ground, space, blend, time;
  } sky;
  struct UiProgram {
    GLuint id = 0;
    GLint screen, tex;
  } ui;

  bool es = false;
  GLuint emptyVao = 0;
  GLuint streamVao = 0, streamVbo = 0, streamIbo = 0, instVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint whiteTex = 0, boneTex = 0;
  int boneRows = 0;
  GLuint samplerMip = 0, samplerRepeat = 0, samplerClamp = 0;
  GLuint shadowTex = 0, shadowFbo = 0;
  int shadowSize = 0;
  GLuint capFbo = 0, capColor = 0, capDepth = 0;
  int capW = 0, capH = 0;
  GLuint screenFbo = 0;
  int screenW = 0, screenH = 0;
  uint64_t frame = 0;
  std::unordered_map<uint32_t, MeshObj> meshes;
  std::unordered_map<uint32_t, TexObj> textures;
  std::vector<Vertex> streamVerts;
  std::vector<uint32_t> streamIdx;
  std::vector<Instance> instances;
  std::vector<Cmd> cmds;
  RenderStats* stats = nullptr;
  int shadowMapSize = 1024;
  float shadowDistance = 45.0f;

  // ---------------------------------------------------------------- objects

  static void SetupVertexAttribs() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, bone)));
    for (GLuint a = 5; a <= 10; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  // Points the per-instance attributes of the bound VAO at an instance of the instance stream.
  void PointInstances(uint32_t firstInstance) const {
    glBindBuffer(GL_ARRAY_BUFFER, instVbo);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(Instance);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttribPointer(5 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + k * 16));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, tint)));
    glVertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, bone)));
  }

  static void FillVertex(Vertex& v, const Mesh& m, size_t i, Vec3 pos, Vec3 normal, Rgba tint) {
    v.pos[0] = pos.x;
    v.pos[1] = pos.y;
    v.pos[2] = pos.z;
    v.normal[0] = normal.x;
    v.normal[1] = normal.y;
    v.normal[2] = normal.z;
    Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2{};
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    Rgba c = i < m.colors.size() ? m.colors[i] : Rgba::White();
    v.color[0] = ToByte(c.r * tint.r);
    v.color[1] = ToByte(c.g * tint.g);
    v.color[2] = ToByte(c.b * tint.b);
    v.color[3] = ToByte(c.a * tint.a);
    v.bone = i < m.boneIndices.size() ? static_cast<float>(m.boneIndices[i]) : 0.0f;
  }

  MeshObj& MeshFor(const Mesh& m) {
    auto it = meshes.find(m.backendId);
    if (it == meshes.end() || it->second.owner != &m) {
      // A copied mesh carries its source's id: give it its own.
      const_cast<Mesh&>(m).backendId = NextId();
      it = meshes.emplace(m.backendId, MeshObj{}).first;
      MeshObj& o = it->second;
      o.owner = &m;
      glGenVertexArrays(1, &o.vao);
      glGenBuffers(1, &o.vbo);
      glGenBuffers(1, &o.ibo);
      glBindVertexArray(o.vao);
      glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
      SetupVertexAttribs();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
      glBindVertexArray(0);
    }
    MeshObj& o = it->second;
    o.lastUse = frame;
    if (o.version != m.version) {
      o.version = m.version;
      std::vector<Vertex> verts(m.vertices.size());
      for (size_t i = 0; i < verts.size(); ++i)
        FillVertex(verts[i], m, i, m.vertices[i], i < m.normals.size() ? m.normals[i] : Vec3::Up(),
                   Rgba::White());
      std::vector<uint32_t> idx;
      o.first.clear();
      o.count.clear();
      for (const auto& sub : m.submeshes) {
        o.first.push_back(static_cast<uint32_t>(idx.size()));
        for (uint32_t k : sub) idx.push_back(k < verts.size() ? k : 0);
        o.count.push_back(static_cast<uint32_t>(sub.size()));
      }
      o.vertices = verts.size();
      glBindVertexArray(0);
      glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                   GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                   idx.data(), GL_STATIC_DRAW);
    }
    return o;
  }

  TexObj& TexFor(const Texture& t) {
    auto it = textures.find(t.backendId);
    if (it == textures.end() || it->second.owner != &t) {
      const_cast<Texture&>(t).backendId = NextId();
      it = textures.emplace(t.backendId, TexObj{}).first;
      it->second.owner = &t;
      glGenTextures(1, &it->second.tex);
    }
    TexObj& o = it->second;
    o.lastUse = frame;
    const bool sizeChanged = o.w != t.width || o.h != t.height;
    if (t.isRenderTarget || t.pixels.empty()) {
      if (!sizeChanged && o.version != 0) return o;
      o.version = t.version;
      o.target = t.isRenderTarget;
      o.w = std::max(1, t.width);
      o.h = std::max(1, t.height);
      glBindTexture(GL_TEXTURE_2D, o.tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, o.w, o.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      o.mips = false;
      if (t.isRenderTarget) {
        if (!o.fbo) glGenFramebuffers(1, &o.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, o.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.tex, 0);
        if (t.hasDepth) {
          if (!o.depth) glGenRenderbuffers(1, &o.depth);
          glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
          glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, o.w, o.h);
          glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
          Log::Warning(Log::Format("gl: render target %s is incomplete", t.name.c_str()));
        // A fresh target reads as transparent black, not as whatever the driver left there.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | (t.hasDepth ? GL_DEPTH_BUFFER_BIT : 0));
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
      }
      return o;
    }
    if (o.version == t.version && !sizeChanged) return o;
    o.version = t.version;
    glBindTexture(GL_TEXTURE_2D, o.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sizeChanged) {
      o.w = t.width;
      o.h = t.height;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, o.w, o.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, o.w, o.h, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    }
    if (o.mips) {
      glGenerateMipmap(GL_TEXTURE_2D);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return o;
  }

  // Binds a texture to unit 0 for a 3D draw: readable textures get mipmaps on their first such use.
  void BindTexture3D(const Texture* t) {
    glActiveTexture(GL_TEXTURE0);
    if (!t) {
      glBindTexture(GL_TEXTURE_2D, whiteTex);
      glBindSampler(0, samplerRepeat);
      return;
    }
    TexObj& o = TexFor(*t);
    glBindTexture(GL_TEXTURE_2D, o.tex);
    if (!o.target && !t->pixels.empty()) {
      if (!o.mips) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        o.mips = true;
      }
      glBindSampler(0, samplerMip);
    } else {
      glBindSampler(0, samplerRepeat);
    }
  }

  // ---------------------------------------------------------------- set-up

  bool LinkVariant(int key, std::string* error) {
    MeshProgram& p = meshVariants[key];
    std::string defines;
    if (key & kVariantTextured) defines += "#define TEXTURED\n";
    if (key & kVariantShadows) defines += "#define SHADOWS\n";
    if (key & kVariantCutout) defines += "#define CUTOUT\n";
    p.id = Link(es, glsl::kMeshVertex, glsl::kMeshFragment, error, defines);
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
    // Texture units: 0 main texture, 1 shadow map, 2 bones.
    glUseProgram(p.id);
    glUniform1i(U("uMainTex"), 0);
    glUniform1i(U("uShadowMap"), 1);
    glUniform1i(U("uBones"), 2);
    return true;
  }

  // The variant for a key, linked now if need be; the fullest one when it will not link (it
  // draws the same, only slower).
  MeshProgram& Variant(int key) {
    MeshProgram& p = meshVariants[key];
    if (p.id) return p;
    if (!p.failed) {
      std::string err;
      if (LinkVariant(key, &err)) return p;
      Log::Warning("gl: mesh shader variant: " + err);
    }
    return meshVariants[kVariantCount - 1];
  }

  bool Init(bool isEs, std::string* error) {
    es = isEs;
    // The fullest variant proves the shader source; the others compile when first drawn with.
    const bool meshOk = LinkVariant(kVariantCount - 1, error);
    shadow.id = meshOk ? Link(es, glsl::kShadowVertex, glsl::kShadowFragment, error) : 0;
    sky.id = shadow.id ? Link(es, glsl::kSkyVertex, glsl::kSkyFragment, error) : 0;
    ui.id = sky.id ? Link(es, glsl::kUiVertex, glsl::kUiFragment, error) : 0;
    if (!ui.id) return false;
    auto U = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    shadow.viewProj = U(shadow.id, "uViewProj");
    shadow.skinned = U(shadow.id, "uSkinned");
    shadow.bones = U(shadow.id, "uBones");
    sky.invViewProj = U(sky.id, "uInvViewProj");
    sky.top = U(sky.id, "uTop");
    sky.horizon = U(sky.id, "uHorizon");
    sky.ground = U(sky.id, "uGround");
    sky.space = U(sky.id, "uSpace");
    sky.blend = U(sky.id, "uBlend");
    sky.time = U(sky.id, "uTime");
    ui.screen = U(ui.id, "uScreen");
    ui.tex = U(ui.id, "uTex");
    glUseProgram(shadow.id);
    glUniform1i(shadow.bones, 2);
    glUseProgram(ui.id);
    glUniform1i(ui.tex, 0);
    glUseProgram(0);

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &streamVbo);
    glGenBuffers(1, &streamIbo);
    glGenBuffers(1, &instVbo);
    glGenVertexArrays(1, &streamVao);
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    SetupVertexAttribs();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenTextures(1, &boneTex);
    glBindTexture(GL_TEXTURE_2D, boneTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTexWidth, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    boneRows = 1;

    auto MakeSampler = [](GLint minFilter, GLint wrap) {
      GLuint s = 0;
      glGenSamplers(1, &s);
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
      return s;
    };
    // One mip level per pixel, not a blend of two: half the texel reads for the ground, which
    // covers most of the screen, and no difference to see on small tiled textures.
    samplerMip = MakeSampler(GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT);
    samplerRepeat = MakeSampler(GL_LINEAR, GL_REPEAT);
    samplerClamp = MakeSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);

    glFrontFace(GL_CW);  // front faces are clockwise on screen (left-handed meshes)
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
      Log::Warning(Log::Format("gl: error 0x%x while setting up", e));
    return true;
  }

  void Shutdown() {
    for (auto& [id, o] : meshes) {
      glDeleteVertexArrays(1, &o.vao);
      glDeleteBuffers(1, &o.vbo);
      glDeleteBuffers(1, &o.ibo);
    }
    meshes.clear();
    for (auto& [id, o] : textures) DeleteTex(o);
    textures.clear();
    for (MeshProgram& p : meshVariants) {
      if (p.id) glDeleteProgram(p.id);
      p = MeshProgram{};
    }
    GLuint programs[] = {shadow.id, sky.id, ui.id};
    for (GLuint p : programs)
      if (p) glDeleteProgram(p);
    shadow.id = sky.id = ui.id = 0;
    GLuint vaos[] = {emptyVao, streamVao, uiVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {streamVbo, streamIbo, instVbo, uiVbo, uiIbo};
    glDeleteBuffers(5, bufs);
    GLuint texs[] = {whiteTex, boneTex, shadowTex};
    glDeleteTextures(3, texs);
    GLuint samplers[] = {samplerMip, samplerRepeat, samplerClamp};
    glDeleteSamplers(3, samplers);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (capFbo) glDeleteFramebuffers(1, &capFbo);
    GLuint rbs[] = {capColor, capDepth};
    glDeleteRenderbuffers(2, rbs);
    emptyVao = streamVao = uiVao = 0;
    shadowTex = shadowFbo = capFbo = capColor = capDepth = 0;
  }

  static void DeleteTex(TexObj& o) {
    if (o.tex) glDeleteTextures(1, &o.tex);
    if (o.fbo) glDeleteFramebuffers(1, &o.fbo);
    if (o.depth) glDeleteRenderbuffers(1, &o.depth);
  }

  void Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.lastUse + kEvictAfterFrames < frame) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.lastUse + kEvictAfterFrames < frame) {
        DeleteTex(it->second);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // ---------------------------------------------------------------- building a view's draws

  static const Texture* MainTextureOf(const DrawItem& d) {
    return d.mainTexture ? d.mainTexture : d.material->mainTexture().get();
  }

  static State StateOf(const DrawItem& d) {
    const Material& m = *d.material;
    State st;
    st.material = &m;
    st.texture = MainTextureOf(d);
    const bool own = d.mainTexture && d.mainTexture != m.mainTexture().get();
    if (!own) {
      st.scale = m.mainTextureScale();
      st.offset = m.mainTextureOffset();
    }
    st.blend = m.blend();
    st.cull = m.cull();
    st.zWrite = m.zWrite() && m.blend() == BlendMode::Opaque;
    st.lit = IsLitShader(m.shader());
    if (m.shader() == "Cutout") st.cutoff = m.HasFloat("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f;
    return st;
  }

  static Rgba Tint(const DrawItem& d) {
    Rgba c = d.material->color();
    return {c.r * d.tint.r, c.g * d.tint.g, c.b * d.tint.b, c.a * d.tint.a};
  }

  static bool Skinned(const DrawItem& d) {
    return d.boneCount > 0 && d.mesh->boneIndices.size() == d.mesh->vertices.size();
  }

  void PushInstance(const DrawItem& d) {
    Instance in{};
    std::memcpy(in.model, d.model.m, sizeof(in.model));
    Rgba t = Tint(d);
    in.tint[0] = t.r;
    in.tint[1] = t.g;
    in.tint[2] = t.b;
    in.tint[3] = t.a;
    in.bone = static_cast<float>(d.boneOffset);
    instances.push_back(in);
  }

  // Copies an item's submesh into the stream in world space (skinned on the CPU when skinned).
  void AppendStream(const CameraView& v, const DrawItem& d) {
    const Mesh& m = *d.mesh;
    const auto& idx = m.submeshes[d.submesh];
    const bool skinned = Skinned(d);
    const Rgba tint = Tint(d);
    const auto base = static_cast<uint32_t>(streamVerts.size());
    streamVerts.resize(base + m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      const Mat4* model = &d.model;
      if (skinned) {
        uint32_t b = m.boneIndices[i];
        if (b < d.boneCount && d.boneOffset + b < v.bones.size()) model = &v.bones[d.boneOffset + b];
      }
      Vec3 n = i < m.normals.size() ? model->MultiplyVector(m.normals[i]).Normalized() : Vec3::Up();
      FillVertex(streamVerts[base + i], m, i, model->MultiplyPoint3x4(m.vertices[i]), n, tint);
    }
    const auto count = static_cast<uint32_t>(m.vertices.size());
    for (uint32_t k : idx) streamIdx.push_back(base + (k < count ? k : 0));
  }

  Cmd NewCmd(const DrawItem& d, const State& st, bool instanced) {
    Cmd c;
    c.state = st;
    c.instanced = instanced;
    c.mesh = d.mesh;
    c.submesh = d.submesh;
    c.skinned = instanced && Skinned(d);
    c.cast = d.castShadows;
    c.receive = d.receiveShadows;
    c.opaque = d.queue < kQueueFirstTransparent;
    c.first = instanced ? static_cast<uint32_t>(instances.size()) : static_cast<uint32_t>(streamIdx.size());
    return c;
  }

  static bool Valid(const DrawItem& d) {
    return d.mesh && d.material && d.submesh < d.mesh->submeshes.size() &&
           !d.mesh->submeshes[d.submesh].empty() && !d.mesh->vertices.empty();
  }

  // How far along the view an item reaches: its centre's depth plus its radius. Drawing by this,
  // nearest first, lets the depth test reject hidden pixels before they are shaded, and puts
  // large things that everything stands on (the ground) last.
  static float Reach(const DrawItem& d) {
    const Mat4& m = d.model;
    float scale = 0;
    for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.Magnitude());
    return d.depth + d.mesh->bounds.extents.Magnitude() * scale;
  }

  // Opaque draws of one queue, nearest first: grouped by state, then instanced per mesh where that
  // pays, the rest streamed together; the draws are then ordered by their nearest item.
  void EmitOpaque(const CameraView& v, std::vector<const DrawItem*>& items) {
    std::vector<std::pair<float, const DrawItem*>> byReach(items.size());
    for (size_t i = 0; i < items.size(); ++i) byReach[i] = {Reach(*items[i]), items[i]};
    std::stable_sort(byReach.begin(), byReach.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < items.size(); ++i) items[i] = byReach[i].second;
    const size_t firstCmd = cmds.size();
    struct Group {
      State state;
      const DrawItem* first;
      std::vector<const DrawItem*> items;
    };
    std::vector<Group> groups;
    std::vector<State> states(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const DrawItem* d = items[i];
      states[i] = StateOf(*d);
      Group* g = nullptr;
      for (Group& x : groups)
        if (x.first->mesh == d->mesh && x.first->submesh == d->submesh &&
            x.first->castShadows == d->castShadows && x.first->receiveShadows == d->receiveShadows &&
            Skinned(*x.first) == Skinned(*d) && x.state == states[i]) {
          g = &x;
          break;
        }
      if (!g) {
        groups.push_back({states[i], d, {}});
        g = &groups.back();
      }
      g->items.push_back(d);
    }
    struct Stream {
      State state;
      bool cast, receive;
      std::vector<const DrawItem*> items;
    };
    std::vector<Stream> streams;
    for (Group& g : groups) {
      const Mesh& m = *g.first->mesh;
      const size_t n = m.vertices.size();
      const bool instance =
          !m.dynamic && (n > kStreamMaxVertices || (g.items.size() >= kInstanceMinCount && n > 32));
      if (instance) {
        Cmd c = NewCmd(*g.first, g.state, true);
        c.reach = Reach(*g.items[0]);
        for (const DrawItem* d : g.items) PushInstance(*d);
        c.count = static_cast<uint32_t>(g.items.size());
        cmds.push_back(c);
        continue;
      }
      Stream* st = nullptr;
      for (Stream& x : streams)
        if (x.state == g.state && x.cast == g.first->castShadows && x.receive == g.first->receiveShadows)
          st = &x;
      if (!st) {
        streams.push_back({g.state, g.first->castShadows, g.first->receiveShadows, {}});
        st = &streams.back();
      }
      st->items.insert(st->items.end(), g.items.begin(), g.items.end());
    }
    for (const Stream& st : streams) {
      Cmd c = NewCmd(*st.items[0], st.state, false);
      c.reach = Reach(*st.items[0]);
      for (const DrawItem* d : st.items) AppendStream(v, *d);
      c.count = static_cast<uint32_t>(streamIdx.size()) - c.first;
      cmds.push_back(c);
    }
    std::stable_sort(cmds.begin() + static_cast<std::ptrdiff_t>(firstCmd), cmds.end(),
                     [](const Cmd& a, const Cmd& b) { return a.reach < b.reach; });
  }

  // Transparent draws keep their back-to-front order; neighbours of one state stream together.
  void EmitTransparent(const CameraView& v, const DrawItem& d, Cmd& open, bool& isOpen) {
    State st = StateOf(d);
    auto flush = [&] {
      if (!isOpen) return;
      open.count = static_cast<uint32_t>(streamIdx.size()) - open.first;
      cmds.push_back(open);
      isOpen = false;
    };
    if (!d.mesh->dynamic && d.mesh->vertices.size() > 4 * kStreamMaxVertices) {
      flush();
      Cmd c = NewCmd(d, st, true);
      PushInstance(d);
      c.count = 1;
      cmds.push_back(c);
      return;
    }
    if (isOpen && !(open.state == st && open.cast == d.castShadows && open.receive == d.receiveShadows))
      flush();
    if (!isOpen) {
      open = NewCmd(d, st, false);
      isOpen = true;
    }
    AppendStream(v, d);
  }

  void BuildCommands(const CameraView& v) {
    cmds.clear();
    streamVerts.clear();
    streamIdx.clear();
    instances.clear();
    instances.push_back(Instance{});  // the identity instance every stream draw reads
    Mat4 id;
    std::memcpy(instances[0].model, id.m, sizeof(id.m));
    for (float& t : instances[0].tint) t = 1.0f;
    std::vector<const DrawItem*> run;
    const size_t n = v.items.size();
    Cmd open;
    bool isOpen = false;
    size_t i = 0;
    while (i < n) {
      const DrawItem& a = v.items[i];
      if (!Valid(a)) {
        ++i;
        continue;
      }
      if (a.queue >= kQueueFirstTransparent) {
        EmitTransparent(v, a, open, isOpen);
        ++i;
        continue;
      }
      if (isOpen) {
        open.count = static_cast<uint32_t>(streamIdx.size()) - open.first;
        cmds.push_back(open);
        isOpen = false;
      }
      // The items are sorted by queue first: take the whole queue.
      run.clear();
      size_t j = i;
      for (; j < n && v.items[j].queue == a.queue; ++j)
        if (Valid(v.items[j])) run.push_back(&v.items[j]);
      EmitOpaque(v, run);
      i = j;
    }
    if (isOpen) {
      open.count = static_cast<uint32_t>(streamIdx.size()) - open.first;
      cmds.push_back(open);
    }
    // Upload the streams once for the whole view.
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamVerts.size() * sizeof(Vertex)),
                 streamVerts.empty() ? nullptr : streamVerts.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamIdx.size() * sizeof(uint32_t)),
                 streamIdx.empty() ? nullptr : streamIdx.data(), GL_STREAM_DRAW);
    bool bones = false;
    for (const Cmd& c : cmds) bones = bones || (c.instanced && c.skinned);
    if (bones && !v.bones.empty()) {
      const size_t texels = v.bones.size() * 4;
      const int rows = static_cast<int>((texels + kBoneTexWidth - 1) / kBoneTexWidth);
      std::vector<float> data(static_cast<size_t>(rows) * kBoneTexWidth * 4, 0.0f);
      for (size_t b = 0; b < v.bones.size(); ++b)
        std::memcpy(&data[b * 16], v.bones[b].m, sizeof(float) * 16);
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, boneTex);
      if (rows > boneRows) {
        boneRows = rows;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTexWidth, rows, 0, GL_RGBA, GL_FLOAT, data.data());
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneTexWidth, rows, GL_RGBA, GL_FLOAT, data.data());
      }
      glActiveTexture(GL_TEXTURE0);
    }
  }

  // ---------------------------------------------------------------- drawing

  void Submit(const Cmd& c) {
    if (c.count == 0) return;
    if (c.instanced) {
      MeshObj& o = MeshFor(*c.mesh);
      if (c.submesh >= o.count.size() || o.count[c.submesh] == 0) return;
      glBindVertexArray(o.vao);
      PointInstances(c.first);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(o.count[c.submesh]), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<size_t>(o.first[c.submesh]) * 4),
                              static_cast<GLsizei>(c.count));
      stats->triangles += static_cast<size_t>(o.count[c.submesh] / 3) * c.count;
    } else {
      glBindVertexArray(streamVao);
      PointInstances(0);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(c.first) * 4));
      stats->triangles += c.count / 3;
    }
    ++stats->drawCalls;
  }

  static void ApplyCull(CullMode m) {
    if (m == CullMode::Off) {
      glDisable(GL_CULL_FACE);
      return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(m == CullMode::Back ? GL_BACK : GL_FRONT);
  }

  static void ApplyBlend(BlendMode b) {
    if (b == BlendMode::Opaque) {
      glDisable(GL_BLEND);
      return;
    }
    glEnable(GL_BLEND);
    if (b == BlendMode::Additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }

  // The sun's view of the part of the camera's frustum that shadows reach.
  static Mat4 ShadowMatrix(const CameraView& v, Vec3 sunDir, float distance, int size) {
    Mat4 inv = v.viewProjection.Inverse();
    Vec3 corners[8];
    int k = 0;
    for (int z = -1; z <= 1; z += 2)
      for (int y = -1; y <= 1; y += 2)
        for (int x = -1; x <= 1; x += 2)
          corners[k++] =
              inv.MultiplyPoint({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    for (int c = 0; c < 4; ++c) {
      Vec3 n = corners[c], f = corners[c + 4];
      float dn = Vec3::Dot(n - v.position, v.forward), df = Vec3::Dot(f - v.position, v.forward);
      if (df - dn > 1e-4f && df > distance) corners[c + 4] = n + (f - n) * ((distance - dn) / (df - dn));
    }
    Vec3 f = sunDir.Normalized();
    Vec3 up = std::fabs(f.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
    Vec3 bx = Vec3::Cross(up, f).Normalized();
    Vec3 by = Vec3::Cross(f, bx);
    Mat4 light;
    for (int c = 0; c < 3; ++c) {
      light.at(0, c) = bx[c];
      light.at(1, c) = by[c];
      light.at(2, c) = f[c];
    }
    Vec3 mn = light.MultiplyPoint3x4(corners[0]), mx = mn;
    for (const Vec3& p : corners) {
      Vec3 q = light.MultiplyPoint3x4(p);
      mn = Vec3::Min(mn, q);
      mx = Vec3::Max(mx, q);
    }
    mn.z -= 60.0f;  // casters between the sun and the visible ground
    // Whole-unit extents and texel-aligned centres keep the shadows from crawling as the camera moves.
    float hx = std::ceil((mx.x - mn.x) * 0.5f + 0.5f), hy = std::ceil((mx.y - mn.y) * 0.5f + 0.5f);
    float cx = (mx.x + mn.x) * 0.5f, cy = (mx.y + mn.y) * 0.5f;
    float tx = 2 * hx / size, ty = 2 * hy / size;
    cx = std::floor(cx / tx) * tx;
    cy = std::floor(cy / ty) * ty;
    Mat4 p;
    p.at(0, 0) = 1 / hx;
    p.at(0, 3) = -cx / hx;
    p.at(1, 1) = 1 / hy;
    p.at(1, 3) = -cy / hy;
    float dz = std::max(1e-3f, mx.z - mn.z);
    p.at(2, 2) = 2 / dz;
    p.at(2, 3) = -2 * mn.z / dz - 1;
    return p * light;
  }

  void EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return;
    if (!shadowTex) glGenTextures(1, &shadowTex);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }

  void ShadowPass(const Mat4& lightVP, int size) {
    EnsureShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadow.id);
    SetMat4(shadow.viewProj, lightVP);
    for (const Cmd& c : cmds) {
      if (!c.cast || !c.opaque) continue;
      // The sun sees the far sides of closed casters: their near sides then never shadow
      // themselves, and one-sided ground faces up out of the map instead of filling all of it.
      const CullMode cm = c.state.cull;
      ApplyCull(cm == CullMode::Back    ? CullMode::Front
                : cm == CullMode::Front ? CullMode::Back
                                        : CullMode::Off);
      glUniform1f(shadow.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
      Submit(c);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void DrawSky(const FrameInfo& f, const CameraView& v, const Material& m) {
    glUseProgram(sky.id);
    SetMat4(sky.invViewProj, v.viewProjection.Inverse());
    Rgba top = m.color();
    Rgba horizon =
        m.HasColor("_HorizonColor") ? m.GetColor("_HorizonColor") : Rgba::Lerp(top, Rgba::White(), 0.3f);
    Rgba ground = m.HasColor("_GroundColor") ? m.GetColor("_GroundColor")
                                             : Rgba{horizon.r * 0.8f, horizon.g * 0.8f, horizon.b * 0.8f, 1};
    Rgba space = m.HasColor("_SpaceColor") ? m.GetColor("_SpaceColor") : Rgba{0.02f, 0.03f, 0.08f, 1};
    glUniform3f(sky.top, top.r, top.g, top.b);
    glUniform3f(sky.horizon, horizon.r, horizon.g, horizon.b);
    glUniform3f(sky.ground, ground.r, ground.g, ground.b);
    glUniform3f(sky.space, space.r, space.g, space.b);
    glUniform1f(sky.blend, m.GetFloat("_Blend"));
    glUniform1f(sky.time, f.time);
    // Drawn after the opaque geometry at the far plane: the depth test drops every covered pixel
    // before the sky's shader runs, which is most of the screen during a round.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    ++stats->triangles;
  }

  void DrawView(const FrameInfo& f, const CameraView& v) {
    GLuint fbo = screenFbo;
    int tw = screenW, th = screenH;
    if (v.target) {
      TexObj& t = TexFor(*v.target);
      if (t.fbo) {
        fbo = t.fbo;
        tw = t.w;
        th = t.h;
      }
    }
    (void)tw;
    (void)th;
    BuildCommands(v);

    const LightInfo* sun = nullptr;
    for (const LightInfo& l : f.lights)
      if (l.type == LightType::Directional) {
        sun = &l;
        break;
      }
    bool casters = false;
    for (const Cmd& c : cmds) casters = casters || (c.cast && c.opaque);
    const bool shadows = sun && sun->shadows && casters && shadowMapSize > 0;
    Mat4 lightVP;
    if (shadows) {
      lightVP = ShadowMatrix(v, sun->direction, shadowDistance, shadowMapSize);
      ShadowPass(lightVP, shadowMapSize);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const RectF r = v.pixelRect;
    const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
    const GLsizei w = static_cast<GLsizei>(std::lround(r.width)),
                  h = static_cast<GLsizei>(std::lround(r.height));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Material* skyMat = v.clearFlags == CameraClearFlags::Skybox ? v.sky : nullptr;
    if (v.clearFlags == CameraClearFlags::Skybox || v.clearFlags == CameraClearFlags::SolidColor) {
      Rgba c = v.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_DEPTH_BUFFER_BIT | (skyMat ? 0 : GL_COLOR_BUFFER_BIT));
    } else if (v.clearFlags == CameraClearFlags::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    ++viewStamp;
    const Vec3 sunDir = sun ? sun->direction.Normalized() : Vec3{0, -1, 0};
    const Rgba sunColor = sun ? sun->color : Rgba{0, 0, 0, 1};
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, boneTex);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const State* last = nullptr;
    const MeshProgram* prog = nullptr;
    bool skyDone = skyMat == nullptr;
    auto drawSky = [&]() {
      DrawSky(f, v, *skyMat);
      skyDone = true;
      prog = nullptr;
      last = nullptr;
    };
    for (const Cmd& c : cmds) {
      if (!skyDone && !c.opaque) drawSky();
      const State& st = c.state;
      int key = st.texture ? kVariantTextured : 0;
      if (shadows && c.receive && st.lit) key |= kVariantShadows;
      if (st.cutoff >= 0) key |= kVariantCutout;
      MeshProgram& p = Variant(key);
      const bool newProgram = &p != prog;
      if (newProgram) {
        glUseProgram(p.id);
        prog = &p;
        if (p.viewStamp != viewStamp) {
          p.viewStamp = viewStamp;
          SetMat4(p.viewProj, v.viewProjection);
          SetMat4(p.shadowMatrix, lightVP);
          glUniform3f(p.sunDir, sunDir.x, sunDir.y, sunDir.z);
          glUniform3f(p.sunColor, sunColor.r, sunColor.g, sunColor.b);
          glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
          // Material colours are baked into instances and streamed vertices.
          glUniform4f(p.color, 1, 1, 1, 1);
        }
      }
      const bool newState = !last || !(st == *last);
      if (newState) {
        ApplyBlend(st.blend);
        ApplyCull(st.cull);
        glDepthMask(st.zWrite ? GL_TRUE : GL_FALSE);
        if (!last || st.texture != last->texture) BindTexture3D(st.texture);
      }
      if (newState || newProgram) {
        glUniform4f(p.mainST, st.scale.x, st.scale.y, st.offset.x, st.offset.y);
        glUniform1f(p.lit, st.lit ? 1.0f : 0.0f);
        glUniform1f(p.cutoff, st.cutoff);
      }
      last = &st;
      glUniform1f(p.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
      Submit(c);
    }
    if (!skyDone) drawSky();
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    ++stats->cameras;
  }

  void DrawUi(const UiDrawList& list) {
    if (list.vertices.empty() || list.indices.empty() || list.batches.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    ApplyBlend(BlendMode::Alpha);
    glUseProgram(ui.id);
    glUniform2f(ui.screen, static_cast<float>(screenW), static_cast<float>(screenH));
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const size_t total = list.indices.size();
    size_t b = 0;
    while (b < list.batches.size()) {
      UiBatch batch = list.batches[b++];
      // Neighbouring batches of one texture and clip draw as one.
      while (b < list.batches.size()) {
        const UiBatch& n = list.batches[b];
        if (n.texture != batch.texture || n.clipped != batch.clipped ||
            (n.clipped && !(n.clip == batch.clip)) || n.firstIndex != batch.firstIndex + batch.indexCount)
          break;
        batch.indexCount += n.indexCount;
        ++b;
      }
      if (batch.firstIndex >= total) continue;
      const uint32_t count =
          static_cast<uint32_t>(std::min<size_t>(batch.indexCount, total - batch.firstIndex));
      if (count == 0) continue;
      if (batch.clipped) {
        glEnable(GL_SCISSOR_TEST);
        GLint x0 = static_cast<GLint>(std::floor(batch.clip.x)),
              y0 = static_cast<GLint>(std::floor(batch.clip.y));
        GLint x1 = static_cast<GLint>(std::ceil(batch.clip.xMax())),
              y1 = static_cast<GLint>(std::ceil(batch.clip.yMax()));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      bool repeat = false;
      if (batch.texture) {
        TexObj& o = TexFor(*batch.texture);
        glBindTexture(GL_TEXTURE_2D, o.tex);
        // Tiled raw images ask for coordinates beyond the texture; everything else clamps so the
        // edges of sliced sprites do not bleed.
        for (uint32_t k = 0; k < count && !repeat; ++k) {
          uint32_t vi = list.indices[batch.firstIndex + k];
          if (vi >= list.vertices.size()) continue;
          Vec2 uv = list.vertices[vi].uv;
          repeat = uv.x < -0.001f || uv.x > 1.001f || uv.y < -0.001f || uv.y > 1.001f;
        }
      } else {
        glBindTexture(GL_TEXTURE_2D, whiteTex);
      }
      glBindSampler(0, repeat ? samplerRepeat : samplerClamp);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(batch.firstIndex) * 4));
      ++stats->drawCalls;
      ++stats->uiBatches;
      stats->triangles += count / 3;
    }
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }

  TextureRef ReadPixels(GLuint fbo, bool back, int w, int h) {
    auto tex = std::make_shared<Texture>();
    tex->name = "Screenshot";
    tex->width = w;
    tex->height = h;
    tex->pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (back) glReadBuffer(es ? GL_BACK : GL_BACK_LEFT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The picture is what the screen shows: opaque, whatever alpha the clears left.
    for (size_t i = 3; i < tex->pixels.size(); i += 4) tex->pixels[i] = 255;
    return tex;
  }
};

GlRenderBackend::GlRenderBackend() : impl_(std::make_unique<Impl>()) {}

GlRenderBackend::~GlRenderBackend() = default;

bool GlRenderBackend::Init(bool es, std::string* error) {
  if (ready_) return true;
  impl_->stats = &stats_;
  ready_ = impl_->Init(es, error);
  if (!ready_) impl_->Shutdown();
  return ready_;
}

void GlRenderBackend::Shutdown() {
  if (!ready_) return;
  impl_->Shutdown();
  ready_ = false;
}

void GlRenderBackend::BeginFrame(const FrameInfo& frame) {
  stats_ = {};
  ++impl_->frame;
  impl_->screenFbo = 0;
  impl_->screenW = frame.width;
  impl_->screenH = frame.height;
}

void GlRenderBackend::DrawCamera(const FrameInfo& frame, const CameraView& view) {
  impl_->shadowMapSize = shadowMapSize;
  impl_->shadowDistance = shadowDistance;
  if (ready_) impl_->DrawView(frame, view);
}

void GlRenderBackend::DrawOverlay(const FrameInfo&, const UiDrawList& ui) {
  if (ready_) impl_->DrawUi(ui);
}

void GlRenderBackend::EndFrame() {
  if (ready_ && impl_->frame % 256 == 0) impl_->Evict();
}

TextureRef GlRenderBackend::CaptureScreenshot(const FrameInfo& frame,
                                              const std::vector<const CameraView*>& views,
                                              const UiDrawList* ui, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return nullptr;
  Impl& d = *impl_;
  if (!d.capFbo) {
    glGenFramebuffers(1, &d.capFbo);
    glGenRenderbuffers(1, &d.capColor);
    glGenRenderbuffers(1, &d.capDepth);
  }
  if (d.capW != width || d.capH != height) {
    d.capW = width;
    d.capH = height;
    glBindRenderbuffer(GL_RENDERBUFFER, d.capColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, d.capDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, d.capFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.capColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d.capDepth);
  }
  // Draw into the capture target as if it were the screen, leaving the frame's counts alone.
  const RenderStats saved = stats_;
  const GLuint fbo = d.screenFbo;
  const int w = d.screenW, h = d.screenH;
  d.screenFbo = d.capFbo;
  d.screenW = width;
  d.screenH = height;
  glBindFramebuffer(GL_FRAMEBUFFER, d.capFbo);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const CameraView* v : views)
    if (v) d.DrawView(frame, *v);
  if (ui) d.DrawUi(*ui);
  TextureRef out = d.ReadPixels(d.capFbo, false, width, height);
  d.screenFbo = fbo;
  d.screenW = w;
  d.screenH = h;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  stats_ = saved;
  return out;
}

TextureRef GlRenderBackend::ReadScreen(int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return nullptr;
  return impl_->ReadPixels(0, true, width, height);
}

size_t GlRenderBackend::meshCount() const {
  return impl_->meshes.size();
}

size_t GlRenderBackend::textureCount() const {
  return impl_->textures.size();
}

}  // namespace morvane
