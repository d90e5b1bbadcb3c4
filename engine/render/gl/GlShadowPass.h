// The sun's shadow map: the part of the camera's frustum that shadows reach, seen from the sun and
// drawn depth-only from the view's opaque casters, before the view itself.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

class GlGeometryPass;
class GlPrograms;
struct CameraView;
struct GlDrawCommand;

class GlShadowPass {
 public:
  GlShadowPass(GlPrograms& programs, GlGeometryPass& geometry) : programs_(programs), geometry_(geometry) {}
  void Shutdown();

  /// The sun's view-projection over the camera's frustum up to distance, steadied to the texels of
  /// a map of size x size.
  static Mat4 LightMatrix(const CameraView& view, Vec3 sunDirection, float distance, int size);
  /// Draws the opaque casters among the commands into the map (made or resized to size first).
  void Render(const std::vector<GlDrawCommand>& commands, const Mat4& lightViewProjection, int size);
  /// The depth texture, compared on lookup.
  GLuint map() const { return tex_; }

 private:
  void EnsureMap(int size);

  GlPrograms& programs_;
  GlGeometryPass& geometry_;
  GLuint tex_ = 0, fbo_ = 0;
  int size_ = 0;
};

}  // namespace morvane
