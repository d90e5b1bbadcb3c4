/*
 * Supplies the node lookups, default quad and scene fields shared by drawn elements; without a
 * node the lookups give null, and without a RectTransform the mesh stays empty.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

RectTransform* Graphic::rectTransform() const {
  return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::canvas() const {
  return node() ? node()->GetComponentInParent<Canvas>() : nullptr;
}

void Graphic::PopulateMesh(UiMesh& mesh) const {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  RectF r = rt->rect();
  mesh.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, drawColor());
}

// tint_ is left out, so it is neither loaded nor saved here.
void Graphic::Reflect(Reflector& r) {
  r.Field("color", color_);
  r.Field("raycastTarget", raycastTarget_);
}

}  // namespace morvane
