// The base of everything that draws: materials, shadows flags, world bounds, and what it hands the
// render system for each camera.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace morvane {

/// Per-draw settings a renderer passes with its mesh.
struct DrawOptions {
  Rgba tint{1, 1, 1, 1};
  const Texture* mainTexture = nullptr;
  uint32_t boneOffset = 0, boneCount = 0;
};

/// Collects the draws of one camera view; handed to Renderer::Collect.
class RenderCollector {
 public:
  /// Scratch meshes come from two pools kept by the render system: cleared ones, and sized ones
  /// (whose slots keep their storage and sizes from frame to frame).
  RenderCollector(CameraView& view, std::vector<MeshRef>& scratch, size_t& scratchUsed,
                  std::vector<MeshRef>& sized, size_t& sizedUsed)
      : view_(view), scratch_(scratch), scratchUsed_(scratchUsed), sized_(sized), sizedUsed_(sizedUsed) {}
  const CameraView& view() const { return view_; }
  /// One draw per submesh that has a material in the same slot.
  void AddMesh(const Mesh& mesh, const Mat4& model, const std::vector<MaterialRef>& materials,
               int sortingOrder, const DrawOptions& options = {});
  /// Appends a bone palette; returns its offset for DrawOptions::boneOffset.
  uint32_t AddBones(const std::vector<Mat4>& palette);
  /// A cleared dynamic mesh that lives until the frame's views are drawn.
  Mesh& Scratch();
  /// A dynamic mesh like Scratch's with every vertex array and its one triangle list already of
  /// the given sizes, their contents left from earlier frames: the caller writes every element.
  Mesh& ScratchOfSize(size_t vertexCount, size_t indexCount);
  /// Set by the render system: the view depth of the current renderer's bounds centre.
  void SetDepth(float d) { depth_ = d; }
  /// Set by the render system: the current renderer's shadow flags.
  void SetShadows(bool cast, bool receive) {
    castShadows_ = cast;
    receiveShadows_ = receive;
  }

 private:
  CameraView& view_;
  std::vector<MeshRef>& scratch_;
  size_t& scratchUsed_;
  std::vector<MeshRef>& sized_;
  size_t& sizedUsed_;
  float depth_ = 0;
  bool castShadows_ = false, receiveShadows_ = false;
};

class Renderer : public Component {
  MORVANE_ABSTRACT_COMPONENT(Renderer)
 public:
  /// The materials, one per submesh (shared assets unless material() made instances).
  std::vector<MaterialRef> sharedMaterials;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Among transparent draws of equal queue, lower orders draw first.
  int sortingOrder = 0;

  /// The first material, or null.
  MaterialRef sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  /// Sets the first material (adding the slot when there is none).
  void SetSharedMaterial(MaterialRef m);
  /// The first material as this renderer's own instance: a shared one is copied on first use.
  MaterialRef material();
  /// Same as SetSharedMaterial.
  void SetMaterial(MaterialRef m) { SetSharedMaterial(std::move(m)); }
  /// Every material as this renderer's own instance.
  std::vector<MaterialRef> materials();
  void SetSharedMaterials(std::vector<MaterialRef> m) { sharedMaterials = std::move(m); }

  /// The world-space box around what this renderer draws.
  virtual Bounds bounds() const = 0;
  /// Appends this renderer's draws for a view (already past layer and frustum culling).
  virtual void Collect(RenderCollector& out) const = 0;
  /// Advances simulated state (particles, trails) once per frame; only called when animates().
  virtual void Animate(float dt) { (void)dt; }
  virtual bool animates() const { return false; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  MaterialRef Instance(size_t slot);
};

}  // namespace morvane
