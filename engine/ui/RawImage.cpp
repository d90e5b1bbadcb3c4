/*
 * Maps the corners of the uv window onto the corners of the node's rectangle as one tinted quad.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Reflect.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(RawImage);

void RawImage::PopulateMesh(UiMesh& mesh) const {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  // Without a rectangle the mesh stays empty, since it was cleared first.
  if (!rt) return;
  RectF r = rt->rect();
  mesh.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {uvRect_.x, uvRect_.y}, {uvRect_.xMax(), uvRect_.yMax()},
               drawColor());
}

void RawImage::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("texture", texture_);
  r.Field("uvRect", uvRect_);
}

}  // namespace morvane
