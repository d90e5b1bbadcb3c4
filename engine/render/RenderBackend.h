// The interface a renderer implements: the GL backend with a window, the null backend headless.
// Per frame the render system calls BeginFrame, DrawCamera for each enabled camera in depth order
// (its draws already culled by layer mask and frustum, and sorted), DrawOverlay with the interface,
// then EndFrame.
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace morvane {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// A short name for logs ("null", "gl").
  virtual const char* Name() const = 0;
  virtual void BeginFrame(const FrameInfo& frame) = 0;
  /// Clears as the camera asks and draws its items into its target (or the screen).
  virtual void DrawCamera(const FrameInfo& frame, const CameraView& view) = 0;
  /// The interface over everything, in screen pixels; triangles are not culled.
  virtual void DrawOverlay(const FrameInfo& frame, const UiDrawList& ui) = 0;
  virtual void EndFrame() = 0;
  /// Renders the views in list order into one width x height target and returns it as a readable
  /// RGBA texture; ui (when given) is drawn over them.
  virtual TextureRef CaptureScreenshot(const FrameInfo& frame, const std::vector<const CameraView*>& views,
                                       const UiDrawList* ui, int width, int height) = 0;
  /// What the last frame submitted.
  const RenderStats& stats() const { return stats_; }

 protected:
  RenderStats stats_;
};

}  // namespace morvane
