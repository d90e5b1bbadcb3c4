#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace morvane {

RenderSystem::RenderSystem(Scene& scene)
    : scene_(scene), null_(std::make_unique<NullRenderBackend>()), backend_(null_.get()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(RenderBackend* backend) {
  backend_ = backend ? backend : null_.get();
}

template <class T>
void RenderSystem::Compact(std::vector<Ref<T>>& v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<T>& r) { return !r; }), v.end());
}

namespace {
// By handle: the same answer as comparing what the references point at (a stale handle never
// equals a live object's), without reading the object table for every entry.
template <class T>
void AddOnce(std::vector<Ref<T>>& v, T* x) {
  const Handle h = static_cast<const Object*>(x)->handle();
  for (auto& r : v)
    if (r.handle() == h) return;
  v.push_back(x);
}
template <class T>
void RemoveFrom(std::vector<Ref<T>>& v, T* x) {
  const Handle h = static_cast<const Object*>(x)->handle();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->handle() == h) {
      v.erase(it);
      return;
    }
}
}  // namespace

void RenderSystem::Register(Camera* c) {
  AddOnce(cameras_, c);
}
void RenderSystem::Unregister(Camera* c) {
  RemoveFrom(cameras_, c);
}
// Renderers come and go by the hundred when a round starts: where one is listed is kept by its
// handle's slot rather than found by scanning the list, and one that goes leaves an empty entry
// that the next compaction drops (the others keep their order). A dead renderer's slot keeps its
// old generation, which no live object shares.
void RenderSystem::Register(Renderer* r) {
  const Handle h = static_cast<const Object*>(r)->handle();
  if (h.slot < rendererListed_.size() && rendererListed_[h.slot].gen == h.gen) return;
  if (h.slot >= rendererListed_.size()) rendererListed_.resize(h.slot + 1 + h.slot / 2);  // grown ahead
  rendererListed_[h.slot] = {h.gen, static_cast<uint32_t>(renderers_.size()), kNotAnimated};
  renderers_.push_back(r);
  if (r->animates()) {
    rendererListed_[h.slot].animated = static_cast<uint32_t>(animated_.size());
    animated_.push_back(r);
  }
}
void RenderSystem::Unregister(Renderer* r) {
  const Handle h = static_cast<const Object*>(r)->handle();
  if (h.slot >= rendererListed_.size() || rendererListed_[h.slot].gen != h.gen) return;
  renderers_[rendererListed_[h.slot].index] = nullptr;
  if (rendererListed_[h.slot].animated != kNotAnimated) animated_[rendererListed_[h.slot].animated] = nullptr;
  rendererListed_[h.slot].gen = 0;
  ++rendererHoles_;
}
void RenderSystem::CompactRenderers() {
  // Every reader passes over empty entries; the list is only worth a pass once some are left.
  if (rendererHoles_ == 0) return;
  rendererHoles_ = 0;
  size_t w = 0;
  for (size_t i = 0; i < renderers_.size(); ++i) {
    if (!renderers_[i]) continue;
    if (w != i) {
      renderers_[w] = renderers_[i];
      rendererListed_[renderers_[w].handle().slot].index = static_cast<uint32_t>(w);
    }
    ++w;
  }
  renderers_.resize(w);
  w = 0;
  for (size_t i = 0; i < animated_.size(); ++i) {
    if (!animated_[i]) continue;
    if (w != i) {
      animated_[w] = animated_[i];
      rendererListed_[animated_[w].handle().slot].animated = static_cast<uint32_t>(w);
    }
    ++w;
  }
  animated_.resize(w);
}
void RenderSystem::Register(Light* l) {
  AddOnce(lights_, l);
}
void RenderSystem::Unregister(Light* l) {
  RemoveFrom(lights_, l);
}

std::vector<Camera*> RenderSystem::CamerasInDepthOrder() const {
  std::vector<Camera*> out;
  for (auto& c : cameras_)
    if (c && c->isActiveAndEnabled()) out.push_back(c.Get());
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* RenderSystem::MainCamera() const {
  for (auto& c : cameras_)
    if (c && c->isActiveAndEnabled() && c->node()->CompareTag("MainCamera")) return c.Get();
  return nullptr;
}

std::vector<Renderer*> RenderSystem::Renderers() const {
  std::vector<Renderer*> out;
  for (auto& r : renderers_)
    if (r && r->isActiveAndEnabled()) out.push_back(r.Get());
  return out;
}

std::vector<Light*> RenderSystem::Lights() const {
  std::vector<Light*> out;
  for (auto& l : lights_)
    if (l && l->isActiveAndEnabled()) out.push_back(l.Get());
  return out;
}

int RenderSystem::AddOverlay(std::function<void(UiDrawList&, int, int)> hook) {
  overlays_.push_back({nextOverlayId_, std::move(hook)});
  return nextOverlayId_++;
}

void RenderSystem::RemoveOverlay(int id) {
  overlays_.erase(
      std::remove_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; }),
      overlays_.end());
}

void RenderSystem::BuildOverlay(UiDrawList& out, int width, int height) {
  out.Clear();
  for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i].hook(out, width, height);
}

void RenderSystem::RunStage(FrameStage stage, float dt) {
  if (stage == FrameStage::Effects) Animate(dt);
  if (stage == FrameStage::Render) Render();
}

void RenderSystem::Animate(float dt) {
  CompactRenderers();
  // Index loop over a count taken first: simulation never registers renderers, but stay safe.
  const size_t n = animated_.size();
  for (size_t i = 0; i < n && i < animated_.size(); ++i) {
    Renderer* r = animated_[i].Get();
    if (r && r->isActiveAndEnabled()) r->Animate(dt);
  }
}

FrameInfo RenderSystem::BuildFrame(int width, int height) const {
  FrameInfo f;
  f.width = width;
  f.height = height;
  f.time = scene_.time().time();
  f.ambient = ambientLight;
  f.sky = skyMaterial.get();
  for (auto& l : lights_)
    if (l && l->isActiveAndEnabled()) f.lights.push_back(l->Info());
  return f;
}

namespace {
// Frustum::Intersects with the planes' absolute normals taken once per view instead of once per
// box: the same sums in the same order, so the same answers.
struct CullPlanes {
  Vec3 normal[6], absNormal[6];
  float d[6];
  explicit CullPlanes(const Frustum& f) {
    for (int i = 0; i < 6; ++i) {
      normal[i] = f.normal[i];
      absNormal[i] = {std::fabs(f.normal[i].x), std::fabs(f.normal[i].y), std::fabs(f.normal[i].z)};
      d[i] = f.d[i];
    }
  }
  bool Intersects(const Bounds& b) const {
    for (int i = 0; i < 6; ++i) {
      const Vec3 a = absNormal[i];
      float r = b.extents.x * a.x + b.extents.y * a.y + b.extents.z * a.z;
      if (Vec3::Dot(normal[i], b.center) + d[i] + r < 0) return false;
    }
    return true;
  }
};
}  // namespace

CameraView& RenderSystem::ViewSlot(size_t i) {
  while (views_.size() <= i) views_.push_back(std::make_unique<CameraView>());
  return *views_[i];
}

void RenderSystem::BuildView(const Camera& cam, int width, int height, CameraView& v) {
  const bool capture = width > 0 && height > 0;
  const int tw = capture ? width : cam.targetWidth();
  const int th = capture ? height : cam.targetHeight();
  v.items.clear();
  v.bones.clear();
  v.camera = &cam;
  v.targetWidth = tw;
  v.targetHeight = th;
  v.target = capture ? nullptr : cam.targetTexture.get();
  RectF r = cam.rect;
  float x0 = Clamp01(r.x), y0 = Clamp01(r.y), x1 = Clamp01(r.x + r.width), y1 = Clamp01(r.y + r.height);
  v.pixelRect = {x0 * tw, y0 * th, (x1 - x0) * tw, (y1 - y0) * th};
  float aspect = v.pixelRect.height > 0 ? v.pixelRect.width / v.pixelRect.height : 1.0f;
  const Node* n = cam.node();
  v.position = n->position();
  v.forward = n->forward();
  v.right = n->right();
  v.up = n->up();
  v.view = cam.worldToCameraMatrix();
  v.projection = cam.projectionMatrix(aspect);
  v.viewProjection = v.projection * v.view;
  v.clearFlags = cam.clearFlags;
  v.backgroundColor = cam.backgroundColor;
  const Skybox* own = n->GetComponent<Skybox>();
  v.sky = own && own->enabled() && own->material ? own->material.get() : skyMaterial.get();

  CompactRenderers();
  const CullPlanes frustum(Frustum::FromMatrix(v.viewProjection));
  RenderCollector collector(v, scratch_, scratchUsed_, sizedScratch_, sizedScratchUsed_);
  for (auto& ref : renderers_) {
    Renderer* rd = ref.Get();
    if (!rd || !rd->isActiveAndEnabled() || !cam.Sees(rd->node()->layer())) continue;
    Bounds b = rd->bounds();
    if (!frustum.Intersects(b)) continue;
    collector.SetDepth(Vec3::Dot(b.center - v.position, v.forward));
    collector.SetShadows(rd->castShadows, rd->receiveShadows);
    rd->Collect(collector);
  }
  SortItems(v.items);
}

// The order of a stable sort of the items by queue, then material and mesh (opaque) or sorting
// order and depth, farthest first (transparent). The small keys are sorted, with the item's index
// breaking ties, and the items moved once: an item carries its matrix and is several times a key.
// Each key is a few words compared as unsigned numbers, in the same order as the fields they hold.
namespace {
uint64_t Biased(int v) {
  return static_cast<uint32_t>(v) ^ 0x80000000u;
}
// Farther first: greater depths give smaller words. Both zeros are the same depth, and a NaN
// counts as 0 (it would break the sort's ordering).
uint64_t FarFirst(float depth) {
  float d = depth == depth ? depth : 0.0f;
  d += 0.0f;  // -0 becomes +0
  uint32_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);  // ascending with the value
  return ~bits;
}
}  // namespace

void RenderSystem::SortItems(std::vector<DrawItem>& items) {
  keys_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& d = items[i];
    SortKey& k = keys_[i];
    k.index = static_cast<uint32_t>(i);
    if (d.queue < kQueueFirstTransparent) {
      k.w0 = Biased(d.queue) << 32;
      k.w1 = reinterpret_cast<uintptr_t>(d.material);
      k.w2 = reinterpret_cast<uintptr_t>(d.mesh);
    } else {
      k.w0 = Biased(d.queue) << 32 | Biased(d.sortingOrder);
      k.w1 = FarFirst(d.depth);
      k.w2 = 0;
    }
  }
  std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
    if (a.w0 != b.w0) return a.w0 < b.w0;
    if (a.w1 != b.w1) return a.w1 < b.w1;
    if (a.w2 != b.w2) return a.w2 < b.w2;
    return a.index < b.index;
  });
  bool sorted = true;
  for (size_t i = 0; i < keys_.size() && sorted; ++i) sorted = keys_[i].index == i;
  if (sorted) return;
  sortedItems_.clear();
  sortedItems_.reserve(items.size());
  for (const SortKey& k : keys_) sortedItems_.push_back(items[k.index]);
  items.swap(sortedItems_);
}

void RenderSystem::Render() {
  if (!renderEnabled) return;
  scratchUsed_ = 0;
  sizedScratchUsed_ = 0;
  Compact(cameras_);
  Compact(lights_);
  const int w = scene_.screen().width, h = scene_.screen().height;
  FrameInfo frame = BuildFrame(w, h);
  backend_->BeginFrame(frame);
  std::vector<Camera*> cams = CamerasInDepthOrder();
  for (size_t i = 0; i < cams.size(); ++i) {
    CameraView& v = ViewSlot(i);
    BuildView(*cams[i], 0, 0, v);
    backend_->DrawCamera(frame, v);
  }
  BuildOverlay(ui_, w, h);
  backend_->DrawOverlay(frame, ui_);
  backend_->EndFrame();
}

TextureRef RenderSystem::CaptureScreenshot(const std::vector<Camera*>& cameras, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  scratchUsed_ = 0;
  sizedScratchUsed_ = 0;
  FrameInfo frame = BuildFrame(width, height);
  std::vector<const CameraView*> views;
  for (Camera* c : cameras) {
    if (!c || !c->node()) continue;
    CameraView& v = ViewSlot(views.size());
    BuildView(*c, width, height, v);
    views.push_back(&v);
  }
  return backend_->CaptureScreenshot(frame, views, nullptr, width, height);
}

TextureRef RenderSystem::CaptureScreen(int width, int height) {
  if (width <= 0 || height <= 0) {
    width = scene_.screen().width;
    height = scene_.screen().height;
  }
  if (width <= 0 || height <= 0) return nullptr;
  scratchUsed_ = 0;
  sizedScratchUsed_ = 0;
  FrameInfo frame = BuildFrame(width, height);
  std::vector<const CameraView*> views;
  // Cameras that draw into textures are not on the screen.
  for (Camera* c : CamerasInDepthOrder()) {
    if (c->targetTexture) continue;
    CameraView& v = ViewSlot(views.size());
    BuildView(*c, width, height, v);
    views.push_back(&v);
  }
  BuildOverlay(ui_, width, height);
  return backend_->CaptureScreenshot(frame, views, &ui_, width, height);
}

}  // namespace morvane
