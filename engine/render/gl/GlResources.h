// GL objects for the assets the frames draw: meshes and textures in caches keyed by the assets'
// backend ids, made on first use, refreshed when an asset's version moves on, and dropped once
// unused for a while. Also the objects every pass shares: a white texture and three samplers, and
// the glyph atlas's pages as the layers of one array texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

class Mesh;
class Texture;
struct GlScreen;

/// A mesh's vertex array and buffers, and where each submesh's indices start.
struct GlMesh {
  const Mesh* owner = nullptr;
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint32_t version = 0;
  std::vector<uint32_t> first, count;
  size_t vertices = 0;
  uint64_t lastUse = 0;
};

/// What the batcher found of a submesh's shape (see SheetCorners), kept while its mesh is unchanged.
struct GlSheetShape {
  bool sheet = false;    ///< one flat sheet covering its rectangle
  bool affine = false;   ///< texture coordinates affine over it
  bool uniform = false;  ///< one normal and one colour at every vertex
  Vec3 corner[4];        ///< mesh space
  Vec2 uv[4];
};

/// A texture, and the framebuffer it is when it is a render target.
struct GlTexture {
  const Texture* owner = nullptr;
  GLuint tex = 0, fbo = 0, depth = 0;
  int w = 0, h = 0;
  uint32_t version = 0;
  bool mips = false, target = false;
  bool coverage = false;  ///< one channel, read by the interface shader as white with that alpha
  uint64_t lastUse = 0;
};

class GlResources {
 public:
  /// screen: bound again after a render target is made, wherever that happens.
  explicit GlResources(const GlScreen& screen) : screen_(screen) {}
  /// Makes the shared objects.
  void Init();
  /// Frees every object.
  void Shutdown();
  /// Counts a frame: what is used from now on is marked with it.
  void BeginFrame() { ++frame_; }
  /// Every 256 frames, frees what has gone unused for a while.
  void EndFrame();

  /// The mesh's objects, made or refreshed as need be.
  GlMesh& MeshFor(const Mesh& m);
  /// The texture's objects, made or refreshed as need be (a render target gets its framebuffer).
  GlTexture& TextureFor(const Texture& t);
  /// The slot for a submesh's shape; fresh is set when it is new or its mesh has changed since it
  /// was filled, and the caller fills it then.
  GlSheetShape& SheetShapeFor(const Mesh& m, uint32_t submesh, bool& fresh);
  /// The layers' array texture: one-channel textures of one size as its layers, in their order.
  /// Made on first use, made again with every layer when their number or size changes (layers
  /// are allocated as they come), and only the rows marked changed go up otherwise. 0 when none.
  GLuint LayersFor(const std::vector<std::shared_ptr<Texture>>& layers);
  /// Binds a texture to the main unit for a 3D draw (white when null); readable textures get
  /// mipmaps on their first such use.
  void BindTexture3D(const Texture* t);

  GLuint whiteTexture() const { return whiteTex_; }
  /// Samplers: mipmapped repeat (one level per pixel), plain repeat, clamp to edge.
  GLuint samplerMip() const { return samplerMip_; }
  GLuint samplerRepeat() const { return samplerRepeat_; }
  GLuint samplerClamp() const { return samplerClamp_; }

  size_t meshCount() const { return meshes_.size(); }
  size_t textureCount() const { return textures_.size(); }

 private:
  void Evict();

  const GlScreen& screen_;
  uint64_t frame_ = 0;
  std::unordered_map<uint32_t, GlMesh> meshes_;
  std::unordered_map<uint32_t, GlTexture> textures_;
  struct ShapeSlot {
    const Mesh* owner = nullptr;
    uint32_t version = 0;
    uint64_t lastUse = 0;
    GlSheetShape shape;
  };
  // Keyed by the mesh's id and the submesh's index.
  std::unordered_map<uint64_t, ShapeSlot> shapes_;
  // The one array texture, and which texture at which version each of its layers holds.
  GLuint layersTex_ = 0;
  int layersW_ = 0, layersH_ = 0;
  std::vector<uint32_t> layerIds_, layerVersions_;
  GLuint whiteTex_ = 0;
  GLuint samplerMip_ = 0, samplerRepeat_ = 0, samplerClamp_ = 0;
};

}  // namespace morvane
