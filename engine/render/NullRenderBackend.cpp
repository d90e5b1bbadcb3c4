/*
 * Stands in for drawing by adding up what each frame submits. BeginFrame zeroes the stats and the
 * camera and overlay calls add to them, so they hold one frame's totals until the next BeginFrame.
 */
#include "engine/render/NullRenderBackend.h"

namespace morvane {

void NullRenderBackend::BeginFrame(const FrameInfo&) {
  stats_ = {};
  ++frames_;
}

void NullRenderBackend::DrawCamera(const FrameInfo&, const CameraView& view) {
  ++stats_.cameras;
  stats_.drawCalls += static_cast<int>(view.items.size());
  stats_.triangles += view.triangleCount();
}

void NullRenderBackend::DrawOverlay(const FrameInfo&, const UiDrawList& ui) {
  stats_.uiBatches += static_cast<int>(ui.batches.size());
}

TextureRef NullRenderBackend::CaptureScreenshot(const FrameInfo& frame,
                                                const std::vector<const CameraView*>& views,
                                                const UiDrawList* ui, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto tex = Texture::Solid(width, height, {0, 0, 0, 1});
  tex->name = "Screenshot";
  // All views share one opaque black texture in list order; null entries are skipped.
  for (const CameraView* v : views)
    if (v) raster_.DrawView(frame, *v, *tex);
  if (ui) raster_.DrawOverlay(*ui, *tex);
  return tex;
}

}  // namespace morvane
