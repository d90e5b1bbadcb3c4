/*
 * Registers one scene's canvases and layout groups, lays them out at two frame stages, and walks
 * their node trees for hits and drawing. Raycast and CollectDrawList both start from the sorted
 * root canvases and descend depth first, parents before children. Neither lays out by itself, so
 * they see the rectangles the last UpdateLayout left. They share the scratch list sorted_, which
 * each call overwrites.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

namespace {

template <class T>
void AddUnique(std::vector<Ref<T>>& v, T* p) {
  for (auto& r : v)
    if (r.Get() == p) return;
  v.emplace_back(p);
}

// Also drops references whose object is gone; until some removal they stay listed, which is why
// the passes test Get() for null.
template <class T>
void RemoveAndPrune(std::vector<Ref<T>>& v, T* p) {
  v.erase(std::remove_if(v.begin(), v.end(), [p](const Ref<T>& r) { return !r.Get() || r.Get() == p; }),
          v.end());
}

// Sibling indices from the root down: compares as hierarchy (drawing) order.
void HierarchyKey(const Node* n, std::vector<int>& key) {
  key.clear();
  // Collected leaf first, then reversed: child 2 of root 1 gives {2, 1}, then {1, 2}. Vectors
  // compare element by element and a prefix sorts first, so parent {1} comes before it and root
  // {2} after.
  for (; n; n = n->parent()) key.push_back(n->GetSiblingIndex());
  std::reverse(key.begin(), key.end());
}

template <class T>
bool IsA(const Component* c) {
  return IsComponentA<T>(*c);
}

bool IsClip(const Component* c) {
  return (IsA<RectMask2D>(c) || IsA<Mask>(c)) && c->enabled();
}

// World-axis box of a rectangle, for clipping.
RectF WorldBox(const RectTransform* rt) {
  // A rotated rectangle gets the box around its corners, so the clip can be larger than the
  // rectangle.
  Vec3 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

RectF Intersect(RectF a, RectF b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Boxes that do not meet get size zero, not a negative one: x ranges 0 to 100 and 150 to 200
  // give x0 = 150, x1 = 100, width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RaycastNode(Node* n, Vec2 p, Graphic*& best) {
  if (!n->activeInHierarchy()) return;
  auto* rt = n->GetComponent<RectTransform>();
  for (auto& c : n->components())
    if (IsClip(c.get()) && !(rt && rt->ContainsScreenPoint(p))) return;  // clipped away, subtree too
  for (auto& c : n->components()) {
    auto* g = IsA<Graphic>(c.get()) ? static_cast<Graphic*>(c.get()) : nullptr;
    // The walk follows drawing order and later hits overwrite earlier ones, so the graphic on top
    // remains.
    if (g && g->isActiveAndEnabled() && g->raycastTarget() && rt && rt->ContainsScreenPoint(p)) best = g;
  }
  for (int i = 0; i < n->childCount(); ++i) RaycastNode(n->GetChild(i), p, best);
}

void CollectNode(Node* n, Canvas* canvas, bool clipped, RectF clip, std::vector<UiDrawItem>& out) {
  if (!n->activeInHierarchy()) return;
  auto* rt = n->GetComponent<RectTransform>();
  bool hideOwn = false;
  for (auto& c : n->components()) {
    if (!IsClip(c.get()) || !rt) continue;
    RectF box = WorldBox(rt);
    // clip is this call's own copy, so narrowing it reaches the children but not the siblings: 0
    // to 100 from above and a box of 50 to 150 leave 50 to 100.
    clip = clipped ? Intersect(clip, box) : box;
    clipped = true;
    if (IsA<Mask>(c.get()) && !static_cast<const Mask*>(c.get())->showMaskGraphic()) hideOwn = true;
  }
  // Only this node's graphics are left out; its clip still holds and its children are still
  // collected.
  if (!hideOwn)
    for (auto& c : n->components()) {
      auto* g = IsA<Graphic>(c.get()) ? static_cast<Graphic*>(c.get()) : nullptr;
      if (!g || !g->isActiveAndEnabled()) continue;
      UiDrawItem item;
      item.graphic = g;
      item.canvas = canvas;
      item.localToWorld = n->localToWorld();
      item.clipped = clipped;
      item.clipRect = clip;
      out.push_back(item);
    }
  for (int i = 0; i < n->childCount(); ++i) CollectNode(n->GetChild(i), canvas, clipped, clip, out);
}

}  // namespace

void UiSystem::AddCanvas(Canvas* c) {
  AddUnique(canvases_, c);
}
void UiSystem::RemoveCanvas(Canvas* c) {
  RemoveAndPrune(canvases_, c);
}
void UiSystem::AddLayout(GridLayoutGroup* g) {
  AddUnique(layouts_, g);
}
void UiSystem::RemoveLayout(GridLayoutGroup* g) {
  RemoveAndPrune(layouts_, g);
}

void UiSystem::UpdateLayout() {
  // Over copies: fitting a canvas or laying out may enable or disable others. The pass reuses its
  // lists, unless a layout runs a pass of its own inside this one.
  std::vector<Ref<Canvas>> ownCanvases;
  std::vector<Ref<GridLayoutGroup>> ownLayouts;
  const bool nested = updating_;
  std::vector<Ref<Canvas>>& canvases = nested ? ownCanvases : canvasPass_;
  std::vector<Ref<GridLayoutGroup>>& layouts = nested ? ownLayouts : layoutPass_;
  updating_ = true;
  canvases.assign(canvases_.begin(), canvases_.end());
  for (auto& r : canvases)
    if (Canvas* c = r.Get(); c && c->isActiveAndEnabled()) c->Refresh();
  // Copied after the canvases are refreshed, so groups registered during that step join this pass.
  layouts.assign(layouts_.begin(), layouts_.end());
  for (auto& r : layouts)
    if (GridLayoutGroup* g = r.Get(); g && g->isActiveAndEnabled()) g->SetLayoutIfDirty();
  // A nested pass puts back true, so the outer pass's lists stay reserved until its own loops end.
  updating_ = nested;
}

void UiSystem::RunStage(FrameStage stage, float) {
  if (stage == FrameStage::PointerRouting) RoutePointer();
  if (stage == FrameStage::FinalLayout) UpdateLayout();
}

void UiSystem::RoutePointer() {
  UpdateLayout();
  EventSystem* es = EventSystem::current();
  // The current event system may belong to another scene; only one living in this scene is run
  // here.
  if (es && es->node() && es->node()->scene() == &scene_ && es->isActiveAndEnabled()) es->Process();
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  SortedCanvases(out);
  return out;
}

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (auto& r : canvases_)
    if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  auto before = [this](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    // Reached only when the sorting orders are equal. The keys live in members to reuse their
    // storage, so two sorts must not overlap.
    HierarchyKey(a->node(), keyA_);
    HierarchyKey(b->node(), keyB_);
    return keyA_ < keyB_;
  };
  // An insertion sort: stable, allocates nothing, and there are only a few root canvases.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

Graphic* UiSystem::Raycast(Vec2 screen) const {
  std::vector<Canvas*>& canvases = sorted_;
  SortedCanvases(canvases);
  // Goes from the top canvas down and stops at the first with a hit.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (!(*it)->isScreenSpace()) continue;
    Graphic* best = nullptr;
    RaycastNode((*it)->node(), screen, best);
    if (best) return best;
  }
  return nullptr;
}

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) const {
  out.clear();
  SortedCanvases(sorted_);
  for (Canvas* c : sorted_) CollectNode(c->node(), c, false, {}, out);
}

}  // namespace morvane
