#include "engine/render/gl/GlResources.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlState.h"
#include "engine/render/gl/GlVertexFormat.h"

namespace morvane {

namespace {

// Frames an unused GL object survives.
constexpr uint64_t kEvictAfterFrames = 600;

// Ids are shared by every backend instance, so an id an asset got from an earlier backend never
// names another asset's objects in a later one.
uint32_t NextId() {
  static uint32_t next = 0;
  return ++next;
}

void DeleteMesh(GlMesh& o) {
  glDeleteVertexArrays(1, &o.vao);
  glDeleteBuffers(1, &o.vbo);
  glDeleteBuffers(1, &o.ibo);
}

void DeleteTexture(GlTexture& o) {
  if (o.tex) glDeleteTextures(1, &o.tex);
  if (o.fbo) glDeleteFramebuffers(1, &o.fbo);
  if (o.depth) glDeleteRenderbuffers(1, &o.depth);
}

GLuint MakeSampler(GLint minFilter, GLint wrap) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  return s;
}

void UploadMesh(GlMesh& o, const Mesh& m) {
  std::vector<GlVertex> verts(m.vertices.size());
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
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GlVertex)), verts.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
}

// The mipmap levels below the base one, each pixel the mean of the 2 x 2 above it, made here: the
// driver's own mipmap generation is a draw per level, which under a software rasteriser means
// compiling its shaders first, in the first frame that shows a textured mesh.
void UploadMipLevels(const Texture& t) {
  int w = t.width, h = t.height;
  int level = 0;
  if (w <= 0 || h <= 0 || t.channels != 4 || t.pixels.size() < static_cast<size_t>(w) * h * 4) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return;
  }
  std::vector<uint8_t> levels[2];
  const uint8_t* above = t.pixels.data();
  while (w > 1 || h > 1) {
    std::vector<uint8_t>& below = levels[level % 2];
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    below.resize(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const uint8_t* a = &above[(static_cast<size_t>(y0) * w + x0) * 4];
        const uint8_t* b = &above[(static_cast<size_t>(y0) * w + x1) * 4];
        const uint8_t* c = &above[(static_cast<size_t>(y1) * w + x0) * 4];
        const uint8_t* d = &above[(static_cast<size_t>(y1) * w + x1) * 4];
        uint8_t* o = &below[(static_cast<size_t>(y) * nw + x) * 4];
        for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    w = nw;
    h = nh;
    glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    above = below.data();
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

}  // namespace

void GlResources::Init() {
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // One mip level per pixel, not a blend of two: half the texel reads for the ground, which
  // covers most of the screen, and no difference to see on small tiled textures. Up to a level of
  // detail of one half it reads the base level as samplerRepeat_ does, which a sheet's draw counts
  // on (MagnifiedRows).
  samplerMip_ = MakeSampler(GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT);
  samplerRepeat_ = MakeSampler(GL_LINEAR, GL_REPEAT);
  samplerClamp_ = MakeSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
}

void GlResources::Shutdown() {
  for (auto& [id, o] : meshes_) DeleteMesh(o);
  meshes_.clear();
  for (auto& [id, o] : textures_) DeleteTexture(o);
  textures_.clear();
  shapes_.clear();
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  if (layersTex_) glDeleteTextures(1, &layersTex_);
  layersTex_ = 0;
  layersW_ = layersH_ = 0;
  layerIds_.clear();
  layerVersions_.clear();
  GLuint samplers[] = {samplerMip_, samplerRepeat_, samplerClamp_};
  glDeleteSamplers(3, samplers);
  whiteTex_ = samplerMip_ = samplerRepeat_ = samplerClamp_ = 0;
}

void GlResources::EndFrame() {
  if (frame_ % 256 == 0) Evict();
#if defined(__GLIBC__)
  // The driver's shader compiles in the first frames leave tens of MiB free in the heap that
  // glibc keeps resident: hand them back once they are done. Only then: a trim costs its frame
  // time, and each one gives back the heap the game keeps warm for a round's start.
  if (frame_ == 2 || frame_ == 120) malloc_trim(0);
#endif
}

void GlResources::Evict() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.lastUse + kEvictAfterFrames < frame_) {
      DeleteMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUse + kEvictAfterFrames < frame_) {
      DeleteTexture(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = shapes_.begin(); it != shapes_.end();)
    it = it->second.lastUse + kEvictAfterFrames < frame_ ? shapes_.erase(it) : std::next(it);
}

GlSheetShape& GlResources::SheetShapeFor(const Mesh& m, uint32_t submesh, bool& fresh) {
  // A new mesh, or a copy still carrying its source's id, gets an id of its own (as in MeshFor).
  if (m.backendId == 0) const_cast<Mesh&>(m).backendId = NextId();
  auto it = shapes_.find(uint64_t(m.backendId) << 32 | submesh);
  if (it != shapes_.end() && it->second.owner != &m) {
    const_cast<Mesh&>(m).backendId = NextId();
    it = shapes_.end();
  }
  if (it == shapes_.end()) it = shapes_.emplace(uint64_t(m.backendId) << 32 | submesh, ShapeSlot{}).first;
  ShapeSlot& s = it->second;
  s.lastUse = frame_;
  fresh = s.owner != &m || s.version != m.version;
  if (fresh) {
    s.owner = &m;
    s.version = m.version;
    s.shape = {};
  }
  return s.shape;
}

GlMesh& GlResources::MeshFor(const Mesh& m) {
  auto it = meshes_.find(m.backendId);
  if (it == meshes_.end() || it->second.owner != &m) {
    // A copied mesh carries its source's id: give it its own.
    const_cast<Mesh&>(m).backendId = NextId();
    it = meshes_.emplace(m.backendId, GlMesh{}).first;
    GlMesh& o = it->second;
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
  GlMesh& o = it->second;
  o.lastUse = frame_;
  if (o.version != m.version) {
    o.version = m.version;
    UploadMesh(o, m);
  }
  return o;
}

GlTexture& GlResources::TextureFor(const Texture& t) {
  auto it = textures_.find(t.backendId);
  if (it == textures_.end() || it->second.owner != &t) {
    const_cast<Texture&>(t).backendId = NextId();
    it = textures_.emplace(t.backendId, GlTexture{}).first;
    it->second.owner = &t;
    glGenTextures(1, &it->second.tex);
  }
  GlTexture& o = it->second;
  o.lastUse = frame_;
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
    o.coverage = false;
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
      glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    }
    return o;
  }
  if (o.version == t.version && !sizeChanged) return o;
  // Only the rows marked since this copy's version (glyphs added to an atlas page) go up again.
  const bool rowsOnly = !sizeChanged && t.changedRowsEnd > t.changedRowsBegin &&
                        o.version == t.changedFromVersion && t.version == t.changedToVersion;
  o.version = t.version;
  auto& marks = const_cast<Texture&>(t);
  const int y0 = marks.changedRowsBegin, y1 = marks.changedRowsEnd;
  marks.changedRowsBegin = marks.changedRowsEnd = 0;
  glBindTexture(GL_TEXTURE_2D, o.tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool coverage = t.channels == 1;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  const size_t rowBytes = static_cast<size_t>(t.width) * (coverage ? 1 : 4);
  if (rowsOnly) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, o.w, y1 - y0, format, GL_UNSIGNED_BYTE,
                    t.pixels.data() + static_cast<size_t>(y0) * rowBytes);
  } else if (sizeChanged || o.coverage != coverage) {
    o.w = t.width;
    o.h = t.height;
    o.coverage = coverage;
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, o.w, o.h, 0, format, GL_UNSIGNED_BYTE,
                 t.pixels.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, o.w, o.h, format, GL_UNSIGNED_BYTE, t.pixels.data());
  }
  if (o.mips) {
    UploadMipLevels(t);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  return o;
}

GLuint GlResources::LayersFor(const std::vector<std::shared_ptr<Texture>>& layers) {
  if (layers.empty() || !layers[0]) return 0;
  const int w = layers[0]->width, h = layers[0]->height;
  const size_t bytes = static_cast<size_t>(w) * h;
  if (w <= 0 || h <= 0) return 0;
  if (!layersTex_) glGenTextures(1, &layersTex_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, layersTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (layerIds_.size() != layers.size() || w != layersW_ || h != layersH_) {
    // Storage for every layer anew: each goes up again whole below.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, w, h, static_cast<GLsizei>(layers.size()), 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    layersW_ = w;
    layersH_ = h;
    layerIds_.assign(layers.size(), 0);
    layerVersions_.assign(layers.size(), 0);
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    Texture& t = *layers[i];
    if (t.width != w || t.height != h || t.channels != 1 || t.pixels.size() < bytes) continue;
    // A texture the layer has not held yet (a fresh page after the atlas restarted, maybe at an
    // old one's address) gets an id of its own.
    const bool known = t.backendId != 0 && t.backendId == layerIds_[i];
    if (known && layerVersions_[i] == t.version) continue;
    const bool rowsOnly = known && t.changedRowsEnd > t.changedRowsBegin &&
                          layerVersions_[i] == t.changedFromVersion && t.version == t.changedToVersion;
    if (!known) t.backendId = NextId();
    layerIds_[i] = t.backendId;
    layerVersions_[i] = t.version;
    const int y0 = rowsOnly ? std::max(0, t.changedRowsBegin) : 0;
    const int y1 = rowsOnly ? std::min(h, t.changedRowsEnd) : h;
    t.changedRowsBegin = t.changedRowsEnd = 0;
    if (y1 > y0)
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, y0, static_cast<GLint>(i), w, y1 - y0, 1, GL_RED,
                      GL_UNSIGNED_BYTE, t.pixels.data() + static_cast<size_t>(y0) * w);
  }
  return layersTex_;
}

void GlResources::BindTexture3D(const Texture* t) {
  glActiveTexture(GL_TEXTURE0);
  if (!t) {
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glBindSampler(0, samplerRepeat_);
    return;
  }
  GlTexture& o = TextureFor(*t);
  glBindTexture(GL_TEXTURE_2D, o.tex);
  if (!o.target && !t->pixels.empty()) {
    if (!o.mips) {
      UploadMipLevels(*t);
      o.mips = true;
    }
    glBindSampler(0, samplerMip_);
  } else {
    glBindSampler(0, samplerRepeat_);
  }
}

}  // namespace morvane
