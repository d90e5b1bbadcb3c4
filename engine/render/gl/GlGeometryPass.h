// Draws a view's commands. The batcher's streams, instances and (when skinned draws read it) the
// bone palette are uploaded once per view; then each command picks its mesh program variant, sets
// the view's uniforms on a program the first time the view uses it, applies its state when that
// changes, and is submitted as one instanced or stream draw (a textured sheet, the ground, in bands
// of rows that need less of the rasteriser: see MagnifiedRows and FogFreeRows). The shadow pass
// submits the same commands into its map.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlSkyPass.h"

namespace morvane {

class GlBatcher;
class GlPrograms;
class GlResources;
struct GlDrawCommand;
struct CameraView;
struct GlDrawState;
struct GlMeshProgram;
struct GlSheet;
struct RenderStats;

/// What the mesh programs need to know of a view and its sun.
struct GlViewLighting {
  Mat4 viewProjection;
  /// World to the shadow map's clip space (when shadows is set).
  Mat4 shadowMatrix;
  Vec3 sunDirection{0, -1, 0};
  Rgba sunColor{0, 0, 0, 1};
  Rgba ambient;
  /// Whether the shadow map holds this view's casters.
  bool shadows = false;
  /// The view's sky when its geometry fades into it (the fog variants read it); not owned.
  const GlSkyLook* sky = nullptr;
};

/// The rows of the view's rectangle, from its bottom up to the one returned (exclusive), in which
/// every pixel of the sheet reads its texture magnified or so little minified that the mipmapped
/// filter reads the base level alone: a sampler without mipmaps draws them the same, and a
/// software rasteriser does it for less (no level of detail per pixel). rect.y when none.
int MagnifiedRows(const CameraView& view, const GlSheet& sheet, GlPixelRect rect);

class GlGeometryPass {
 public:
  GlGeometryPass(GlResources& resources, GlPrograms& programs, RenderStats& stats)
      : resources_(resources), programs_(programs), stats_(stats) {}
  /// Makes the stream buffers and the bone texture.
  void Init();
  void Shutdown();

  /// Uploads a view's streams and instances, and its bone palette when a command reads it.
  void Upload(const GlBatcher& batch, const std::vector<Mat4>& bones);
  /// Starts drawing a view into the bound target: binds the shadow map (0: none) and the bones.
  void BeginView(const GlViewLighting& lighting, GLuint shadowMap);
  /// The view's sheets and its rectangle, for the draws of textured sheets; not owned.
  void SetSheets(const CameraView* view, const std::vector<GlSheet>* sheets, GlPixelRect rect);
  /// Draws commands in order; program and state carry over from the previous call of the view.
  void Draw(const GlDrawCommand* first, const GlDrawCommand* last);
  /// Something else has bound its own program and state (the sky): set them again before drawing.
  void ForgetState();
  /// Leaves the target as the next pass expects it.
  void EndView();

  /// One command's draw call with whatever program is bound (the shadow pass's too).
  void Submit(const GlDrawCommand& c);

 private:
  int KeyFor(const GlDrawCommand& c) const;
  void SetViewUniforms(GlMeshProgram& p);
  void SetDrawUniforms(GlMeshProgram& p, const GlDrawCommand& c);
  void SubmitSheet(const GlDrawCommand& c, GlMeshProgram& p);

  GlResources& resources_;
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0, instVbo_ = 0;
  GLuint boneTex_ = 0;
  int boneRows_ = 0;
  // The view being drawn: its lighting, a stamp that tells programs holding its uniforms from
  // others, and the program and state of the last draw.
  GlViewLighting lighting_;
  uint64_t viewStamp_ = 0;
  const GlMeshProgram* program_ = nullptr;
  const GlDrawState* state_ = nullptr;
  const CameraView* view_ = nullptr;
  const std::vector<GlSheet>* sheets_ = nullptr;
  GlPixelRect rect_;
};

}  // namespace morvane
