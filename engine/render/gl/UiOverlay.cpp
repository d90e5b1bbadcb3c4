/*
 * Turns the scene's screen-space interface into one triangle list, batched by texture and clip
 * rectangle. Attach hands RenderSystem a callback that runs Build; Build takes the items in the
 * order collected and sends each to AddText or AddGraphic, which both end in Append. They share
 * mesh_ as scratch, so each clears it before filling it. The callback holds this object and the
 * scene by address, so Detach must come before either goes away.
 */
#include "engine/render/gl/UiOverlay.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace morvane {

void UiOverlay::Attach(Scene& scene) {
  // Attaching again to the same scene replaces the earlier overlay instead of drawing the
  // interface twice.
  Detach(scene);
  attached_ = &scene;
  overlayId_ = scene.System<RenderSystem>().AddOverlay(
      [this, &scene](UiDrawList& out, int, int) { Build(scene, out); });
}

void UiOverlay::Detach(Scene& scene) {
  if (attached_ != &scene || !overlayId_) return;
  // The fields below are cleared even when the scene has no RenderSystem, so a second Detach
  // returns at once.
  if (auto* rs = scene.FindSystem<RenderSystem>()) rs->RemoveOverlay(overlayId_);
  overlayId_ = 0;
  attached_ = nullptr;
}

void UiOverlay::Build(Scene& scene, UiDrawList& out) {
  UiSystem* ui = scene.FindSystem<UiSystem>();
  if (!ui) return;
  // The atlas starts afresh only here, between frames, never while a list points into it.
  fonts_.Trim();
  ui->CollectDrawList(items_);
  for (const UiDrawItem& item : items_) {
    if (!item.graphic || !item.canvas || !item.canvas->isScreenSpace()) continue;
    if (auto* t = dynamic_cast<const Text*>(item.graphic))
      AddText(*t, item, out);
    else
      AddGraphic(item, out);
  }
}

void UiOverlay::Append(UiDrawList& out, const Texture* texture, const UiDrawItem& item) {
  if (mesh_.indices.empty()) return;
  const RectF* clip = item.clipped ? &item.clipRect : nullptr;
  // Only the last batch may be extended, since joining an earlier one would change what is drawn
  // on top. Items with textures A, B, A therefore make three batches.
  if (out.batches.empty() || out.batches.back().texture != texture ||
      out.batches.back().clipped != item.clipped || (clip && !(out.batches.back().clip == *clip))) {
    UiBatch b;
    b.texture = texture;
    b.firstIndex = static_cast<uint32_t>(out.indices.size());
    if (clip) {
      b.clipped = true;
      b.clip = *clip;
    }
    out.batches.push_back(b);
  }
  // Each mesh counts its vertices from 0, so indices shift by those already in the list: after 40
  // vertices, 0, 1, 2 become 40, 41, 42.
  const auto base = static_cast<uint32_t>(out.vertices.size());
  out.vertices.insert(out.vertices.end(), mesh_.vertices.begin(), mesh_.vertices.end());
  for (uint32_t i : mesh_.indices) out.indices.push_back(base + i);
  out.batches.back().indexCount += static_cast<uint32_t>(mesh_.indices.size());
}

void UiOverlay::AddGraphic(const UiDrawItem& item, UiDrawList& out) {
  mesh_.Clear();
  item.graphic->PopulateMesh(mesh_);
  if (mesh_.indices.empty()) return;
  // Wholly transparent (a hit area, a faded-out panel): blending it leaves every pixel as it was.
  bool seen = false;
  for (const UiVertex& v : mesh_.vertices) seen = seen || v.color.a > 0;
  if (!seen) return;
  const Texture* tex = nullptr;
  if (auto* img = dynamic_cast<const Image*>(item.graphic)) {
    if (img->sprite()) tex = img->sprite()->texture.get();
  } else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) {
    tex = raw->texture().get();
  }
  const Mat4& m = item.localToWorld;
  for (UiVertex& v : mesh_.vertices) {
    Vec3 p = m.MultiplyPoint3x4({v.position.x, v.position.y, 0});
    v.position = {p.x, p.y};
  }
  if (!tex) {
    // Plain colour: the atlas's white block, so it joins the batch of the text around it.
    tex = fonts_.whitePage();
    // Without a white page the texture stays null and the graphic keeps its own uv.
    if (tex)
      for (UiVertex& v : mesh_.vertices) v.uv = fonts_.whiteUv();
  }
  Append(out, tex, item);
}

void UiOverlay::AddText(const Text& text, const UiDrawItem& item, UiDrawList& out) {
  if (text.text().empty()) return;
  const Mat4& m = item.localToWorld;
  // The length of the transformed x axis, which rotation leaves alone: a quarter turn at double
  // size, with 0 and 2 in the column, still gives 2.
  const float scale = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0));
  if (scale <= 1e-6f) return;
  // Axis-aligned text is snapped to whole pixels so that glyphs stay crisp.
  const bool axisAligned = std::fabs(m.at(1, 0)) < 1e-4f && std::fabs(m.at(0, 1)) < 1e-4f;
  const FontMetrics& metrics = FontMetrics::Current();
  const std::vector<TextLine> lines = text.Lines();
  // LineOrigin takes the height of the whole block, so the lines are summed before the first is
  // placed.
  float block = 0;
  for (const TextLine& l : lines) block += l.height;
  float lineTop = 0;
  for (const TextLine& line : lines) {
    Vec2 origin = text.LineOrigin(line.width, lineTop, block);
    lineTop += line.height;
    // The baseline sits one ascender below the line's top, centred in any extra line spacing.
    float natural = metrics.LineHeight(line.maxSize, text.font());
    float baseline =
        origin.y - fonts_.Ascender(line.maxSize, text.font()) - std::max(0.0f, line.height - natural) * 0.5f;
    for (size_t r = 0; r < line.runs.size(); ++r) {
      const TextRun& run = line.runs[r];
      // Glyphs are rasterised at their size on screen: run.size 14 at scale 1.5 gives px 21 and k
      // = 14 / 21, so 21 glyph pixels span 14 local units, which the matrix enlarges to 21 again.
      const int px = std::max(1, static_cast<int>(std::lround(run.size * scale)));
      const float k = run.size / static_cast<float>(px);  // glyph pixels to local units
      const auto style = static_cast<GlyphStyle>(run.style);
      float pen = origin.x + (r < line.runX.size() ? line.runX[r] : 0.0f);
      for (uint32_t cp : DecodeUtf8(run.text)) {
        const GlyphInfo& g = fonts_.Glyph(cp, px, style, text.font());
        if (g.visible && run.color.a > 0) {
          mesh_.Clear();
          Vec3 p0 = m.MultiplyPoint3x4({pen + g.x0 * k, baseline + g.y0 * k, 0});
          Vec3 p1 = m.MultiplyPoint3x4({pen + g.x1 * k, baseline + g.y1 * k, 0});
          if (axisAligned) {
            float w = p1.x - p0.x, h = p1.y - p0.y;
            // Position and size are rounded apart, so a glyph keeps its width wherever it falls:
            // left 10.4 and width 7.3 give 10 to 17, while rounding the right edge, 17.7, would
            // give 18.
            p0.x = std::round(p0.x);
            p0.y = std::round(p0.y);
            p1.x = p0.x + std::round(w);
            p1.y = p0.y + std::round(h);
            mesh_.AddQuad({p0.x, p0.y}, {p1.x, p1.y}, {g.uv.x, g.uv.y}, {g.uv.xMax(), g.uv.yMax()},
                          run.color);
          } else {
            // Under rotation or shear two opposite corners no longer fix the quad, so the other
            // two are transformed as well. The vertices then run round its outline: p0, q0, p1,
            // q1.
            Vec3 q0 = m.MultiplyPoint3x4({pen + g.x0 * k, baseline + g.y1 * k, 0});
            Vec3 q1 = m.MultiplyPoint3x4({pen + g.x1 * k, baseline + g.y0 * k, 0});
            mesh_.vertices.push_back({{p0.x, p0.y}, {g.uv.x, g.uv.y}, run.color});
            mesh_.vertices.push_back({{q0.x, q0.y}, {g.uv.x, g.uv.yMax()}, run.color});
            mesh_.vertices.push_back({{p1.x, p1.y}, {g.uv.xMax(), g.uv.yMax()}, run.color});
            mesh_.vertices.push_back({{q1.x, q1.y}, {g.uv.xMax(), g.uv.y}, run.color});
            mesh_.indices.insert(mesh_.indices.end(), {0, 1, 2, 2, 3, 0});
          }
          // Pages may have grown while rasterising; look the page up after Glyph().
          Append(out, fonts_.pages()[g.page].get(), item);
        }
        // Moves on for undrawn glyphs too, such as spaces, and in unrounded local units, so that
        // pixel snapping does not add up along the line.
        pen += metrics.Advance(cp, run.size, run.style, text.font());
      }
    }
  }
}

}  // namespace morvane
