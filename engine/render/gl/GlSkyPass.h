// The sky: one full-screen triangle at the far plane, its colours from the sky material.
#pragma once

#include "engine/render/gl/GlApi.h"

namespace morvane {

class GlPrograms;
class Material;
struct CameraView;
struct FrameInfo;
struct RenderStats;

class GlSkyPass {
 public:
  GlSkyPass(GlPrograms& programs, RenderStats& stats) : programs_(programs), stats_(stats) {}
  void Init();
  void Shutdown();
  /// Draws the sky behind what the view has drawn so far (depth test on, depth writes off).
  void Draw(const FrameInfo& frame, const CameraView& view, const Material& sky);

 private:
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint emptyVao_ = 0;  // the triangle's corners come from gl_VertexID
};

}  // namespace morvane
