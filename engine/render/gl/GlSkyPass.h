// The sky: one full-screen triangle at the far plane, its colours from the sky material, cut by the
// scissor to the rows the ground leaves open (SkyRows). The same look gives the fog its colour, so
// geometry fades into the very sky behind it.
//
// Sky material: "_Color" (the top of the day sky), "_HorizonColor", "_GroundColor" (below the
// horizon), "_SpaceColor", "_Blend" (0 day, 1 space with stars). Fog, by the distance from the
// camera along the ground, measured in heights of the camera above the ground plane y = 0 so that a
// camera rising with the player sees the ground fade at the same place on screen: "_FogStart" and
// "_FogEnd" at blend 0, "_SpaceFogStart" and "_SpaceFogEnd" at blend 1 (a pair left out means no
// fog at that end). "_EdgeX" and "_EdgeZ": the world's half extents on the ground plane about the
// origin, toward which geometry fades over the outer "_EdgeFade" part of them (default a quarter).
// A material with "_Fog" 0 is drawn without fog (things out in space).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

class GlPrograms;
class Material;
struct CameraView;
struct GlSheet;
struct GlSkyUniforms;
struct RenderStats;

/// A view's sky as the programs read it.
struct GlSkyLook {
  Rgba top, horizon, ground, space;
  float blend = 0, time = 0;
  /// Whether the view's geometry fades into the sky: it reaches the fog or the world's edge.
  bool fog = false;
  Vec3 eye;
  /// Distances from the eye along the ground where fading starts and is complete; both 0 without.
  float fogStart = 0, fogEnd = 0;
  /// The world's half extents (0: no edge) and the fraction of them where the edge fade starts.
  float edgeX = 0, edgeZ = 0, edgeFrom = 1;

  static GlSkyLook Of(const Material& sky, const CameraView& view, float time);
  /// Whether draws of that material fade into the fog.
  static bool Fogs(const Material* material);
};

/// Sets the look on the bound program (locations it lacks are skipped by GL).
void SetSkyUniforms(const GlSkyUniforms& u, const GlSkyLook& look);

/// A view's part of its target in whole pixels, origin bottom-left.
struct GlPixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// The rows of the view's rectangle the sky may show in, as one band [y0, y1): all but the rows
/// that sheets drawn before the sky cover from side to side (where the fog may drop a sheet's
/// fragments, it does not count). y0 == y1 when they cover the whole view.
struct GlRowBand {
  int y0 = 0, y1 = 0;
};
GlRowBand SkyRows(const CameraView& view, const GlSkyLook& look, const std::vector<GlSheet>& sheets,
                  GlPixelRect rect);

/// The rows of the view's rectangle, from its bottom up to the one returned (exclusive), in which
/// every pixel of the sheet lies where the fog has not begun: drawn without it they look the same,
/// keep the early depth test and skip its sums. rect.y when none; the whole rectangle when the
/// view or the sheet draws without fog.
int FogFreeRows(const CameraView& view, const GlSkyLook& look, const GlSheet& sheet, GlPixelRect rect);

class GlSkyPass {
 public:
  GlSkyPass(GlPrograms& programs, RenderStats& stats) : programs_(programs), stats_(stats) {}
  void Init();
  void Shutdown();
  /// Draws the sky behind what the view has drawn so far (depth test on, depth writes off).
  void Draw(const CameraView& view, const GlSkyLook& look);

 private:
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint emptyVao_ = 0;  // the triangle's corners come from gl_VertexID
};

}  // namespace morvane
