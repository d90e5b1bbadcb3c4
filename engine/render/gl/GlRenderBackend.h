// The OpenGL 3.3 core / GLES 3.0 renderer. Per camera: clear or sky, an optional sun shadow map,
// then the draws batched: runs of one material become instanced draws per mesh (static meshes
// seen several times, or large ones) plus one pre-transformed stream draw for everything small
// or dynamic (particles, trails, sprites, small props). The interface is one stream buffer with
// one draw per texture and clip change. GL objects live in caches keyed by the assets' backend
// ids and are dropped when unused for a while.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace morvane {

class GlRenderBackend : public RenderBackend {
 public:
  GlRenderBackend();
  ~GlRenderBackend() override;
  GlRenderBackend(const GlRenderBackend&) = delete;
  GlRenderBackend& operator=(const GlRenderBackend&) = delete;

  /// Compiles the shaders and makes the shared objects; a GL context must be current.
  /// es: the context is GLES 3.0 (shader headers differ).
  bool Init(bool es, std::string* error = nullptr);
  /// Frees every GL object (the context must still be current).
  void Shutdown();
  bool ready() const { return ready_; }

  const char* Name() const override { return "gl"; }
  void BeginFrame(const FrameInfo& frame) override;
  void DrawCamera(const FrameInfo& frame, const CameraView& view) override;
  void DrawOverlay(const FrameInfo& frame, const UiDrawList& ui) override;
  void EndFrame() override;
  TextureRef CaptureScreenshot(const FrameInfo& frame, const std::vector<const CameraView*>& views,
                               const UiDrawList* ui, int width, int height) override;

  /// The default framebuffer's back buffer as a readable texture (call before the swap).
  TextureRef ReadScreen(int width, int height);

  /// At the end of a frame, offers to hold its swap (which swap does) back until the next frame
  /// first draws: a software rasteriser's swap waits for the rasteriser to finish the frame, and
  /// held back, its threads shade the frame while the next one is updated, collected and batched.
  /// False when the swap is the caller's to do now (a GPU's swap does not wait; on two cores there
  /// is none to spare). A swap still held from an earlier frame that drew nothing goes first.
  bool DeferSwap(std::function<void()> swap);
  /// Does a held-back swap now, if there is one (before anything else draws to the screen).
  void SwapPending();

  /// Sun shadows: the shadow map's size (0 turns them off) and how far from the camera they reach.
  int shadowMapSize = 1024;
  float shadowDistance = 45.0f;

  /// GL objects held (for the benchmark and tests).
  size_t meshCount() const;
  size_t textureCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ready_ = false;
  std::function<void()> pendingSwap_;
};

}  // namespace morvane
