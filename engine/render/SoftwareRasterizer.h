// A small CPU rasteriser for headless screen captures: depth-tested triangles with the material's
// colour, the main texture (nearest texel, with tiling and offset), vertex colours, flat ambient
// plus directional lighting for lit shaders, and the three blend modes. The sky clears to the sky
// material's colour (blended toward its "_SpaceColor" by "_Blend"). No shadows, no fog.
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace morvane {

class SoftwareRasterizer {
 public:
  /// Clears as the view asks and draws its items into target (readable RGBA, rows bottom-up).
  void DrawView(const FrameInfo& frame, const CameraView& view, Texture& target);
  /// Interface triangles over target, alpha blended, within their clip rectangles.
  void DrawOverlay(const UiDrawList& ui, Texture& target);
  /// The colour a sky material clears to.
  static Rgba SkyColor(const Material* sky, Rgba fallback);

 private:
  std::vector<float> depth_;
  int depthW_ = 0, depthH_ = 0;
};

}  // namespace morvane
