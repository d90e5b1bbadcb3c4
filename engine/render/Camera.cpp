/*
 * Works out what a camera covers and converts points between world, viewport and screen space.
 * Viewport and screen conversions rest on two helpers: pixelRect scales the normalised rect by the
 * target's size, and HalfExtents turns the lens settings and aspect into half the view's size. The
 * component registers with the scene's RenderSystem while enabled, and the static lookups query
 * that same system.
 */
#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Camera);

Camera* Camera::main(const Scene& scene) {
  auto* sys = scene.FindSystem<RenderSystem>();
  return sys ? sys->MainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras(const Scene& scene) {
  auto* sys = scene.FindSystem<RenderSystem>();
  return sys ? sys->CamerasInDepthOrder() : std::vector<Camera*>{};
}

// A target texture wins over the screen. Without one, a camera that has no node or no scene
// reports 0, which makes pixelRect empty.
int Camera::targetWidth() const {
  if (targetTexture) return targetTexture->width;
  Scene* s = node() ? node()->scene() : nullptr;
  return s ? s->screen().width : 0;
}

int Camera::targetHeight() const {
  if (targetTexture) return targetTexture->height;
  Scene* s = node() ? node()->scene() : nullptr;
  return s ? s->screen().height : 0;
}

// Clamps the edges rather than the size, so a rect hanging over the border loses only its outer
// part: x -0.25 and width 0.5 on an 800 pixel target give edges 0 and 0.25, a width of 200.
RectF Camera::pixelRect() const {
  float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
  float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

int Camera::pixelWidth() const {
  // The cast truncates, so adding 0.5 first rounds to the nearest pixel: 100.6 becomes 101.
  return static_cast<int>(pixelRect().width + 0.5f);
}
int Camera::pixelHeight() const {
  return static_cast<int>(pixelRect().height + 0.5f);
}

float Camera::aspect() const {
  RectF r = pixelRect();
  // An empty rectangle gives 1 instead of a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vec2 Camera::HalfExtents(float a) const {
  if (orthographic) return {orthographicSize * a, orthographicSize};
  // The field of view is vertical, so only x takes the aspect: 90 degrees gives t = 1, and an
  // aspect of 2 gives {2, 1}. Callers multiply by the depth for other distances.
  float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  return {t * a, t};
}

Vec3 Camera::WorldToCameraPoint(Vec3 world) const {
  return node()->rotation().Inverse() * (world - node()->position());
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 c = WorldToCameraPoint(world);
  Vec2 h = HalfExtents(aspect());
  // Perspective divides by the depth, so points behind the camera come out mirrored.
  float sx = orthographic ? h.x : h.x * c.z;
  float sy = orthographic ? h.y : h.y * c.z;
  // With a 90 degree view and aspect 1, a camera-space point (1, 0, 2) has sx = 2 and lands at x =
  // 0.5 + 0.5 * 1 / 2 = 0.75.
  return {0.5f + 0.5f * c.x / sx, 0.5f + 0.5f * c.y / sy, c.z};
}

// Inverse of WorldToViewportPoint: x 0.75 at depth 2 in that same view gives 0.25 * 2 * 2 = 1
// again. In perspective a z of 0 collapses every point onto the camera's position.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec2 h = HalfExtents(aspect());
  float sx = orthographic ? h.x : h.x * v.z;
  float sy = orthographic ? h.y : h.y * v.z;
  Vec3 c{(v.x - 0.5f) * 2.0f * sx, (v.y - 0.5f) * 2.0f * sy, v.z};
  return node()->position() + node()->rotation() * c;
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  RectF r = pixelRect();
  // Adding the rectangle's origin gives pixels of the whole target, not of the camera's part.
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  RectF r = pixelRect();
  return {r.width != 0 ? (s.x - r.x) / r.width : 0.0f, r.height != 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Mat4 Camera::worldToCameraMatrix() const {
  // Our eye space looks along +Z; GL's along -Z: flip z after the inverse placement.
  Mat4 flip = Mat4::Identity();
  flip.at(2, 2) = -1;
  // Unit scale keeps the node's own scale out of the view, in line with WorldToCameraPoint.
  return flip * Mat4::TRS(node()->position(), node()->rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::projectionMatrix(float aspectOverride) const {
  float a = aspectOverride > 0 ? aspectOverride : aspect();
  if (orthographic)
    return Mat4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                       nearClipPlane, farClipPlane);
  return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

void Camera::OnCreated() {
  // An assigned target is kept. A texture made here also takes over from the screen in targetWidth
  // and targetHeight.
  if (!targetTexture && targetTextureWidth > 0 && targetTextureHeight > 0) {
    targetTexture = Texture::RenderTarget(targetTextureWidth, targetTextureHeight, true);
    targetTexture->name = node()->name() + " Target";
  }
}

void Camera::OnEnabled() {
  scene().System<RenderSystem>().Register(this);
}
void Camera::OnDisabled() {
  // FindSystem can return null, and without a render system there is nothing to leave.
  if (auto* s = scene().FindSystem<RenderSystem>()) s->Unregister(this);
}

void Camera::Reflect(Reflector& r) {
  r.Field("fieldOfView", fieldOfView);
  r.Field("nearClipPlane", nearClipPlane);
  r.Field("farClipPlane", farClipPlane);
  r.Field("orthographic", orthographic);
  r.Field("orthographicSize", orthographicSize);
  r.Field("clearFlags", clearFlags);
  r.Field("backgroundColor", backgroundColor);
  // The mask passes through a signed 64-bit copy, where all 32 bits fit as a non-negative number,
  // and is stored back in case Field changed it.
  int64_t mask = cullingMask;
  r.Field("cullingMask", mask);
  cullingMask = static_cast<uint32_t>(mask);
  r.Field("depth", depth);
  r.Field("rect", rect);
  r.Field("targetTexture", targetTexture);
  r.Field("targetTextureWidth", targetTextureWidth);
  r.Field("targetTextureHeight", targetTextureHeight);
}

}  // namespace morvane
