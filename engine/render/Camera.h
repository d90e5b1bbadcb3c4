// A camera: projection, what it clears, which layers it sees, where it draws, and the conversions
// between world, viewport (0..1) and screen (pixels) points. Viewport and screen origins are
// bottom-left; z is the distance in front of the camera along its forward (negative behind it).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace morvane {

class Camera : public Component {
  MORVANE_COMPONENT(Camera)
 public:
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  /// Half the view's height in world units (orthographic).
  float orthographicSize = 5.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Rgba backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  /// Bit i set: the camera draws layer i.
  uint32_t cullingMask = 0xffffffffu;
  /// Cameras draw in increasing depth.
  float depth = 0.0f;
  /// The camera's part of its target, in 0..1 of the target's size.
  RectF rect{0, 0, 1, 1};
  /// A render texture to draw into instead of the screen.
  TextureRef targetTexture;
  /// When positive and no target is set, a render target of this size is made at creation.
  int targetTextureWidth = 0, targetTextureHeight = 0;

  /// The first enabled camera tagged "MainCamera" of a scene, or null.
  static Camera* main(const Scene& scene);
  /// The enabled cameras of a scene, in depth order.
  static std::vector<Camera*> allCameras(const Scene& scene);

  /// Whether the camera draws a layer.
  bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  /// Size of what the camera draws into: its target texture, else the screen.
  int targetWidth() const;
  int targetHeight() const;
  /// The camera's rectangle in target pixels.
  RectF pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// Width over height of the pixel rectangle.
  float aspect() const;

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// A viewport point with z the distance in front of the camera, to the world.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  /// The world point in camera space: x right, y up, z forward (no scale).
  Vec3 WorldToCameraPoint(Vec3 world) const;

  /// World to eye space, looking down -Z (GL).
  Mat4 worldToCameraMatrix() const;
  /// Eye to GL clip space for an aspect (0: the camera's own).
  Mat4 projectionMatrix(float aspectOverride = 0) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  // Half extents of the view at distance 1 (perspective) or in units (orthographic).
  Vec2 HalfExtents(float aspectValue) const;
};

}  // namespace morvane
