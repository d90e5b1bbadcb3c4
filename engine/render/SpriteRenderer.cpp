/*
 * Builds a textured quad from a sprite and hands it to the render collector. localRect sets size
 * and placement in node units, and both bounds and Collect start from it, so the culling box and
 * the drawn quad agree. Without a sprite nothing is drawn.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(SpriteRenderer);

RectF SpriteRenderer::localRect() const {
  if (!sprite) return {};
  RectF px = sprite->pixelRect();
  float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
  float w = px.width / ppu, h = px.height / ppu;
  // Flipping mirrors around the pivot, so the pivot's share of the quad swaps sides.
  float px0 = flipX ? 1.0f - sprite->pivot.x : sprite->pivot.x;
  float py0 = flipY ? 1.0f - sprite->pivot.y : sprite->pivot.y;
  // A 200 x 100 pixel sprite at 100 pixels per unit with pivot x 0.25 is 2 wide and starts at x =
  // -0.5; with flipX it starts at -1.5.
  return {-px0 * w, -py0 * h, w, h};
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return {node()->position(), {}};
  RectF r = localRect();
  Bounds local{{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0}, {r.width * 0.5f, r.height * 0.5f, 0}};
  return TransformBounds(local, node()->localToWorld());
}

void SpriteRenderer::Collect(RenderCollector& out) const {
  if (!sprite) return;
  RectF r = localRect();
  RectF px = sprite->pixelRect();
  float tw =
      sprite->texture && sprite->texture->width > 0 ? static_cast<float>(sprite->texture->width) : 1.0f;
  float th =
      sprite->texture && sprite->texture->height > 0 ? static_cast<float>(sprite->texture->height) : 1.0f;
  float u0 = px.x / tw, u1 = px.xMax() / tw, v0 = px.y / th, v1 = px.yMax() / th;
  // Swapping the uv ends mirrors the picture while the vertex order, and so the facing, stays the
  // same.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  Mesh& m = out.Scratch();
  m.vertices = {{r.x, r.y, 0}, {r.xMax(), r.y, 0}, {r.xMax(), r.yMax(), 0}, {r.x, r.yMax(), 0}};
  m.normals.assign(4, {0, 0, -1});
  m.uv = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  // Clockwise seen from -Z, the side a camera looking along +Z sees.
  m.submeshes[0] = {0, 2, 1, 0, 3, 2};
  m.RecalculateBounds();
  // Created on first use and shared by all sprite renderers that have no material.
  static const std::vector<MaterialRef> kDefault = {Material::Default("Sprite")};
  DrawOptions o;
  o.tint = color;
  o.mainTexture = sprite->texture.get();
  out.AddMesh(m, node()->localToWorld(), sharedMaterials.empty() ? kDefault : sharedMaterials, sortingOrder,
              o);
}

void SpriteRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("sprite", sprite);
  r.Field("color", color);
  r.Field("flipX", flipX);
  r.Field("flipY", flipY);
}

}  // namespace morvane
