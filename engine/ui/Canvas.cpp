/*
 * Fits a screen-space root canvas to the screen: Refresh takes the scale from an enabled
 * CanvasScaler on the node, stores it, and writes it with a matching size to the node and its
 * RectTransform. Nested and world-space canvases keep their placement and only get a scale factor.
 * Refresh runs on enabling, on a change of render mode and when the scaler changes, and does
 * nothing outside a scene.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Canvas);

bool Canvas::isRootCanvas() const {
  for (Node* p = node() ? node()->parent() : nullptr; p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (Node* p = node() ? node()->parent() : nullptr; p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

void Canvas::SetRenderMode(RenderMode m) {
  renderMode_ = m;
  // A fitted scale is always positive, so -1 makes the next fit run in full.
  fittedScale_ = -1;
  Refresh();
}

void Canvas::Refresh() {
  Node* n = node();
  if (!n || !n->scene()) return;
  if (!isScreenSpace() || !isRootCanvas()) {
    // A nested canvas copies the root's stored factor, so it is only as fresh as the root's last
    // Refresh.
    scaleFactor_ = isRootCanvas() ? 1.0f : rootCanvas()->scaleFactor();
    return;
  }
  const ScreenInfo& s = n->scene()->screen();
  Vec2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
  auto* scaler = n->GetComponent<CanvasScaler>();
  float scale = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(screen) : 1.0f;
  if (scale <= 0) scale = 1;
  scaleFactor_ = scale;
  auto* rt = n->GetComponent<RectTransform>();
  if (!rt) return;
  // The rectangle is compared too, so a size or position changed from elsewhere is put back.
  if (screen == fittedScreen_ && scale == fittedScale_ && rt->sizeDelta() == screen / scale &&
      rt->anchoredPosition() == screen * 0.5f)
    return;
  fittedScreen_ = screen;
  fittedScale_ = scale;
  n->SetLocalScale({scale, scale, scale});
  n->SetLocalRotation(Quat::Identity());
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  // A 1920x1080 screen at scale 2 gives a 960x540 rectangle, centred at (960, 540).
  rt->SetSizeDelta(screen / scale);
  rt->SetAnchoredPosition(screen * 0.5f);
}

void Canvas::OnEnabled() {
  if (!node() || !node()->scene()) return;
  node()->scene()->System<UiSystem>().AddCanvas(this);
  Refresh();
}

void Canvas::OnDisabled() {
  if (!node() || !node()->scene() || node()->scene()->tearingDown()) return;
  if (auto* sys = node()->scene()->FindSystem<UiSystem>()) sys->RemoveCanvas(this);
}

void Canvas::Reflect(Reflector& r) {
  r.Field("renderMode", renderMode_);
  r.Field("sortingOrder", sortingOrder_);
}

}  // namespace morvane
