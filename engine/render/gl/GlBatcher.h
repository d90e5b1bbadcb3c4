// Turns a view's sorted items into few draws, on the CPU. Each opaque queue is grouped by state
// and mesh: a group whose mesh is large, or static and seen often, becomes one instanced draw; the
// rest of each state is copied, pre-transformed, into one stream draw; and the draws go nearest
// first. Transparent items are drawn back to front, except that an item joins an earlier draw of its
// state when nothing drawn in between covers any of its pixels: blending then cannot tell the order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlVertexFormat.h"

namespace morvane {

class GlResources;
class Mesh;
struct CameraView;
struct DrawItem;

/// What a draw's GL state depends on. Materials that differ only in colour share a state: the
/// colour goes into the instance tint or the streamed vertices, so riders dressed in their own
/// colours still draw together.
struct GlDrawState {
  const Material* material = nullptr;  ///< a representative, for the fields below
  const Texture* texture = nullptr;
  Vec2 scale{1, 1}, offset;
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  bool zWrite = true, lit = false;
  bool fog = true;    ///< fades into the sky's fog (things out in space do not)
  float cutoff = -1;  ///< alpha below which fragments are discarded; negative: none
  bool operator==(const GlDrawState& o) const {
    return texture == o.texture && scale == o.scale && offset == o.offset && blend == o.blend &&
           cull == o.cull && zWrite == o.zWrite && lit == o.lit && fog == o.fog && cutoff == o.cutoff;
  }
};

/// An opaque flat sheet of a view that covers its whole rectangle (the ground): where it lies on
/// screen the sky need not be drawn.
struct GlSheet {
  Vec3 corner[4];  ///< world space, turning the way its triangles do
  /// Texture coordinates at the corners (the material's scale not applied). The texture is null
  /// when none is read, or when the coordinates are not affine over the sheet.
  Vec2 uv[4];
  const Texture* texture = nullptr;
  Vec2 uvScale{1, 1};
  CullMode cull = CullMode::Back;
  bool fog = true;  ///< drawn with the fog, which drops its fragments far away
  /// One normal and one colour at every vertex: each vertex lights the same.
  bool uniform = false;
  const DrawItem* item = nullptr;
};

/// Whether a submesh is one flat sheet that covers its bounding rectangle exactly once, its
/// triangles all turning one way; if so, that rectangle's corners in mesh space, turning the same
/// way. Only submeshes of up to 512 triangles are looked at. With uv and affine, also whether its
/// texture coordinates are affine over it, and their values at the corners.
bool SheetCorners(const Mesh& mesh, const std::vector<uint32_t>& submesh, Vec3 corners[4], Vec2* uv = nullptr,
                  bool* affine = nullptr);

/// One draw of a view: a mesh's submesh instanced (instances first..first+count of the instance
/// stream), or a range of the pre-transformed stream's indices.
struct GlDrawCommand {
  GlDrawState state;
  bool instanced = false;
  const Mesh* mesh = nullptr;
  uint32_t submesh = 0;
  uint32_t first = 0, count = 0;
  bool skinned = false, cast = false, receive = false, opaque = true;
  float reach = 0;    ///< opaque: how far its nearest item reaches, for front-to-back order
  int sheet = -1;     ///< a textured sheet drawn alone: its index in the view's sheets
  bool flat = false;  ///< its vertices all light the same (a uniform sheet)
};

class GlBatcher {
 public:
  /// resources: where what is found of a mesh's shape is kept while the mesh is unchanged; without
  /// them it is worked out again in every view.
  explicit GlBatcher(GlResources* resources = nullptr) : resources_(resources) {}

  /// Replaces the commands and streams with those of a view.
  void Build(const CameraView& view);

  /// Opaque commands first, then transparent ones.
  const std::vector<GlDrawCommand>& commands() const { return cmds_; }
  const std::vector<GlVertex>& streamVertices() const { return streamVerts_; }
  const std::vector<uint32_t>& streamIndices() const { return streamIdx_; }
  /// Instance 0 is the identity that every stream draw reads.
  const std::vector<GlInstance>& instances() const { return instances_; }
  /// The view's opaque sheets.
  const std::vector<GlSheet>& sheets() const { return sheets_; }
  /// Whether a command draws skinned instances (they read the view's bone palette).
  bool UsesBones() const;
  /// Whether an opaque command casts shadows.
  bool HasOpaqueCasters() const;

 private:
  void EmitOpaque(const CameraView& v, std::vector<const DrawItem*>& items);
  void AddSheet(const DrawItem& d);
  void AddTransparent(const CameraView& v, const DrawItem& d);
  void EmitTransparent(const CameraView& v);
  GlDrawCommand NewCommand(const DrawItem& d, const GlDrawState& st, bool instanced) const;
  void PushInstance(const DrawItem& d);
  void AppendStream(const CameraView& v, const DrawItem& d);
  const GlDrawState& StateFor(const DrawItem& d);

  GlResources* resources_;
  // The last item's state: runs of items share a material, and a state takes string look-ups.
  const Material* stateMaterial_ = nullptr;
  const Texture* stateTexture_ = nullptr;
  GlDrawState state_;
  std::vector<GlDrawCommand> cmds_;
  std::vector<GlVertex> streamVerts_;
  std::vector<uint32_t> streamIdx_;
  std::vector<GlInstance> instances_;
  std::vector<GlSheet> sheets_;
  // The view's transparent draws in order, and their items with the screen rectangle each covers.
  struct ScreenRect {
    float x0, y0, x1, y1;
  };
  struct Transparent {
    const DrawItem* item;
    ScreenRect rect;
    size_t draw;
  };
  std::vector<GlDrawCommand> transparentDraws_;
  std::vector<Transparent> transparent_;
};

}  // namespace morvane
