// The scene's rendering: the lists of cameras, renderers and lights, the simulation of particles
// and trails (the Effects stage), and the frame handed to a backend (the Render stage). Headless,
// the null backend counts what would be drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/RenderBackend.h"

namespace morvane {

class Camera;
class Renderer;
class Light;
class NullRenderBackend;

class RenderSystem : public SceneSystem {
 public:
  explicit RenderSystem(Scene& scene);
  ~RenderSystem() override;

  void RunStage(FrameStage stage, float dt) override;
  /// Advances the particles and trails by dt.
  void Animate(float dt);
  /// Builds the frame and hands it to the backend (unless rendering is off).
  void Render();

  /// The scene's sky (its "_Blend" float mixes ground sky and space, for example).
  MaterialRef skyMaterial;
  Rgba ambientLight{0.4f, 0.4f, 0.4f, 1};
  /// False skips building and submitting frames (fast headless runs); simulation goes on.
  bool renderEnabled = true;

  /// The backend frames go to; null restores the null backend. Not owned.
  void SetBackend(RenderBackend* backend);
  RenderBackend& backend() const { return *backend_; }
  /// What the last frame submitted.
  const RenderStats& stats() const { return backend_->stats(); }

  // Components register themselves while enabled.
  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(Renderer* r);
  void Unregister(Renderer* r);
  void Register(Light* l);
  void Unregister(Light* l);

  /// Enabled cameras, lowest depth first (enable order among equals).
  std::vector<Camera*> CamerasInDepthOrder() const;
  /// The first enabled camera tagged "MainCamera" (in enable order), or null.
  Camera* MainCamera() const;
  /// Enabled renderers in enable order.
  std::vector<Renderer*> Renderers() const;
  std::vector<Light*> Lights() const;

  /// A hook that adds the interface overlay each frame (and to screen captures); returns its id.
  int AddOverlay(std::function<void(UiDrawList&, int width, int height)> hook);
  void RemoveOverlay(int id);

  /// The frame-wide facts for a target of width x height.
  FrameInfo BuildFrame(int width, int height) const;
  /// The culled, sorted draws of a camera into a target of width x height (0: its own size).
  void BuildView(const Camera& camera, int width, int height, CameraView& out);
  /// Renders the cameras in list order into a new readable width x height texture (no overlay).
  TextureRef CaptureScreenshot(const std::vector<Camera*>& cameras, int width, int height);
  /// Every enabled camera in depth order plus the overlay, at the screen's size unless given.
  TextureRef CaptureScreen(int width = 0, int height = 0);

  /// A seed for an effect's own generator; deterministic for a scene, apart from the game's.
  uint64_t NextEffectSeed() { return effectsRandom_.NextU32(); }
  void SeedEffects(uint64_t seed) { effectsRandom_.InitState(seed); }

 private:
  template <class T>
  static void Compact(std::vector<Ref<T>>& v);
  void CompactRenderers();
  void BuildOverlay(UiDrawList& out, int width, int height);
  CameraView& ViewSlot(size_t i);
  void SortItems(std::vector<DrawItem>& items);

  Scene& scene_;
  std::unique_ptr<NullRenderBackend> null_;
  RenderBackend* backend_ = nullptr;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<Renderer>> renderers_;
  struct Listed {
    uint32_t gen = 0;                  // of the renderer listed from this object slot, or 0
    uint32_t index = 0;                // its entry in renderers_
    uint32_t animated = kNotAnimated;  // its entry in animated_
  };
  static constexpr uint32_t kNotAnimated = ~0u;
  std::vector<Listed> rendererListed_;
  size_t rendererHoles_ = 0;  // entries emptied since the last compaction
  // The renderers that animate (particles, trails), in the same order: the Effects stage walks
  // only these, not every renderer of the scene.
  std::vector<Ref<Renderer>> animated_;
  std::vector<Ref<Light>> lights_;
  struct Overlay {
    int id;
    std::function<void(UiDrawList&, int, int)> hook;
  };
  std::vector<Overlay> overlays_;
  int nextOverlayId_ = 1;
  Random effectsRandom_{0x5eed};
  // Reused every frame so that steady frames allocate nothing.
  std::vector<std::unique_ptr<CameraView>> views_;
  std::vector<MeshRef> scratch_, sizedScratch_;
  size_t scratchUsed_ = 0, sizedScratchUsed_ = 0;
  // The order as three words compared in turn, then the index: queue and sorting order; material
  // or depth (farthest first); mesh.
  struct SortKey {
    uint64_t w0, w1, w2;
    uint32_t index;
  };
  std::vector<SortKey> keys_;
  std::vector<DrawItem> sortedItems_;
  UiDrawList ui_;
};

}  // namespace morvane
