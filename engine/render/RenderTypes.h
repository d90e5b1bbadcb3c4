// What the render system hands a backend each frame: flat lists of draws per camera, the lights,
// the interface overlay. Pointers in these records are valid for the duration of the backend call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/UiMesh.h"

namespace morvane {

class Camera;

/// What a camera clears before it draws.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
MORVANE_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing")

/// One submesh drawn with one material.
struct DrawItem {
  const Mesh* mesh = nullptr;
  uint32_t submesh = 0;
  const Material* material = nullptr;
  /// Mesh space to world space (identity for skinned draws and world-space dynamic meshes).
  Mat4 model;
  /// Rigid skinning: the range of CameraView::bones this draw's vertices index (count 0: not skinned).
  uint32_t boneOffset = 0, boneCount = 0;
  /// Multiplies the material colour (sprite and particle colours).
  Rgba tint{1, 1, 1, 1};
  /// Replaces the material's main texture when set (a sprite's texture).
  const Texture* mainTexture = nullptr;
  int queue = kQueueGeometry;
  int sortingOrder = 0;
  /// Distance of the draw's bounds centre along the camera's forward (back-to-front sorting).
  float depth = 0;
  /// The renderer's shadow flags (a backend with shadows draws casters into its shadow map).
  bool castShadows = false, receiveShadows = false;
};

/// A world-space frustum as six inward-facing planes (normal . p + d >= 0 inside).
struct Frustum {
  Vec3 normal[6];
  float d[6] = {};
  /// From a GL-style view-projection matrix.
  static Frustum FromMatrix(const Mat4& viewProjection);
  /// False only when the box lies wholly outside one plane.
  bool Intersects(const Bounds& b) const;
};

/// Everything one camera draws.
struct CameraView {
  const Camera* camera = nullptr;
  /// World to eye space, looking down -Z as GL expects.
  Mat4 view;
  /// Eye to GL clip space.
  Mat4 projection;
  Mat4 viewProjection;
  Vec3 position, forward, right, up;
  /// The camera's part of the target in pixels, origin bottom-left.
  RectF pixelRect;
  int targetWidth = 0, targetHeight = 0;
  /// The camera's render texture; null draws to the screen (or to the capture target).
  Texture* target = nullptr;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Rgba backgroundColor;
  const Material* sky = nullptr;
  /// Opaque draws sorted by queue, material and mesh; then transparent ones back to front.
  std::vector<DrawItem> items;
  /// Bone palettes of skinned draws: bone world matrix times bind pose.
  std::vector<Mat4> bones;
  /// Triangles over all items.
  size_t triangleCount() const;
};

enum class LightType { Directional, Point, Spot };
MORVANE_ENUM_NAMES(LightType, "Directional", "Point", "Spot")

/// A light as the backend sees it.
struct LightInfo {
  LightType type = LightType::Directional;
  Vec3 position;
  /// The way the light shines (the light node's forward).
  Vec3 direction{0, 0, 1};
  /// Colour times intensity.
  Rgba color{1, 1, 1, 1};
  float range = 10, spotAngle = 30;
  bool shadows = false;
};

/// The frame as a whole.
struct FrameInfo {
  int width = 0, height = 0;
  float time = 0;
  Rgba ambient{0.4f, 0.4f, 0.4f, 1};
  const Material* sky = nullptr;
  std::vector<LightInfo> lights;
};

// UiVertex (engine/render/UiMesh.h): in screen pixels (origin bottom-left) once in a draw list.

/// A run of interface triangles sharing a texture and a clip rectangle.
struct UiBatch {
  const Texture* texture = nullptr;  ///< null: untextured (white)
  uint32_t firstIndex = 0, indexCount = 0;
  bool clipped = false;
  RectF clip;  ///< screen pixels, when clipped
};

/// The interface overlay of a frame, drawn over every camera.
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear();
  /// A rectangle with a texture rectangle and a colour; joins the last batch when texture and clip match.
  void AddQuad(RectF rect, RectF uv, Rgba color, const Texture* texture, const RectF* clip = nullptr);
  /// Any triangles; each run of three indices is relative to the vertices added with them.
  void AddTriangles(const std::vector<UiVertex>& verts, const std::vector<uint32_t>& idx,
                    const Texture* texture, const RectF* clip = nullptr);
};

/// What the last frame cost.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  size_t triangles = 0;
  int uiBatches = 0;
};

}  // namespace morvane
