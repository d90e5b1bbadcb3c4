/*
 * Carries the disc's colour and fade over to the marker's pointer and rim, and turns the pointer
 * away from the screen's middle; both frame hooks run the same Sync, which does nothing without a
 * disc.
 */
#include "ui/EdgeMarkerView.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(EdgeMarkerView);

void EdgeMarkerView::OnFirstFrame() {
  Sync();
}

void EdgeMarkerView::OnAfterFrame() {
  Sync();
}

void EdgeMarkerView::Sync() {
  Node* self = node();
  auto* disc = self->GetComponent<Graphic>();
  if (!disc) return;
  const Rgba c = disc->color();
  // Share of full opacity: with FullAlpha 0.8, a disc at alpha 0.4 gives 0.5. A FullAlpha of zero
  // or less can't be a divisor, so k becomes 1 for a visible disc, else 0.
  const float k = FullAlpha > 0 ? Clamp01(c.a / FullAlpha) : (c.a > 0 ? 1.0f : 0.0f);
  Node* pointer = Public::GetChild(self, "Pointer");
  if (pointer) {
    tips_.clear();
    pointer->GetComponentsInChildren<Graphic>(tips_, true);
    for (Graphic* g : tips_) g->SetColor(c.WithAlpha(k));
    // The marker's place is measured from the screen's middle: away from it is toward the rival.
    if (auto* rt = self->GetComponent<RectTransform>()) {
      const Vec2 d = rt->anchoredPosition();
      // Near the middle there is no outward direction, so the pointer keeps its rotation.
      if (d.Magnitude() > 1e-3f) pointer->SetUp(Vec3(d.x, d.y, 0));
    }
  }
  // The rim scales its own alpha: 0.6 at k 0.5 gives 0.3.
  if (Node* rim = Public::GetChild(self, "Rim"))
    if (auto* g = rim->GetComponent<Graphic>()) g->SetColor(RimColor.WithAlpha(RimColor.a * k));
}

void EdgeMarkerView::Reflect(Reflector& r) {
  r.Field("RimColor", RimColor);
  r.Field("FullAlpha", FullAlpha);
}

}  // namespace morvane
