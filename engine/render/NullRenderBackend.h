// The headless backend: frames draw nothing but are counted (cameras, draw calls, triangles,
// interface batches). Screen captures are real pictures made by the software rasteriser; camera
// render textures are not filled.
#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareRasterizer.h"

namespace morvane {

class NullRenderBackend : public RenderBackend {
 public:
  const char* Name() const override { return "null"; }
  void BeginFrame(const FrameInfo& frame) override;
  void DrawCamera(const FrameInfo& frame, const CameraView& view) override;
  void DrawOverlay(const FrameInfo& frame, const UiDrawList& ui) override;
  void EndFrame() override {}
  TextureRef CaptureScreenshot(const FrameInfo& frame, const std::vector<const CameraView*>& views,
                               const UiDrawList* ui, int width, int height) override;
  /// Frames begun since creation.
  int framesBegun() const { return frames_; }

 private:
  SoftwareRasterizer raster_;
  int frames_ = 0;
};

}  // namespace morvane
