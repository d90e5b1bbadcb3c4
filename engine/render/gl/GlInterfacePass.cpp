/*
 * Turns the frame's UI draw list into few GL draw calls while keeping what is seen in front in
 * front. Draw first has BuildGroups merge neighbouring batches into runs, chain the runs into
 * groups and copy their indices group by group; Upload then sends the vertices, layers and indices
 * that differ from what the buffers hold, and one glDrawElements goes out per group. Runs and
 * groups refer to each other by index into vectors rebuilt on each call, so the order of these
 * steps matters. Init must have run on a current GL context before Draw.
 */
#include "engine/render/gl/GlInterfacePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderTypes.h"
#include "engine/render/gl/FontLibrary.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

namespace {

// Tiled raw images ask for coordinates beyond the texture; everything else clamps so the edges
// of sliced sprites do not bleed.
bool NeedsRepeat(const UiDrawList& list, const UiBatch& batch, uint32_t count) {
  // The caller has already cut count to the index list's end; only the vertex numbers still need a
  // check.
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t vi = list.indices[batch.firstIndex + k];
    if (vi >= list.vertices.size()) continue;
    Vec2 uv = list.vertices[vi].uv;
    // The small margin absorbs rounding: a coordinate of 1.0005 still clamps, while 1.01 makes the
    // whole run repeat.
    if (uv.x < -0.001f || uv.x > 1.001f || uv.y < -0.001f || uv.y > 1.001f) return true;
  }
  return false;
}

// Whether two screen boxes may share a pixel (a pixel's width apart counts, to be safe).
bool Overlap(const RectF& a, const RectF& b) {
  return a.x < b.xMax() + 1 && b.x < a.xMax() + 1 && a.y < b.yMax() + 1 && b.y < a.yMax() + 1;
}

RectF Union(const RectF& a, const RectF& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}

// Null for an untextured batch too, since dynamic_cast of a null pointer gives null. A page
// without an atlas counts as an ordinary texture.
const GlyphPage* AsGlyphPage(const Texture* t) {
  auto* page = dynamic_cast<const GlyphPage*>(t);
  return page && page->atlas ? page : nullptr;
}

template <class T>
void SetClip(const T& batch) {
  if (!batch.clipped) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // Rounds outwards so that partly covered pixels stay in: a clip from 10.4 to 30.6 becomes x 10,
  // width 21. The width and height are held at 0 or more because glScissor rejects negative ones.
  GLint x0 = static_cast<GLint>(std::floor(batch.clip.x)), y0 = static_cast<GLint>(std::floor(batch.clip.y));
  GLint x1 = static_cast<GLint>(std::ceil(batch.clip.xMax())),
        y1 = static_cast<GLint>(std::ceil(batch.clip.yMax()));
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

}  // namespace

// The vertex array records, for each attribute, the buffer bound when its pointer is set:
// attributes 0 to 2 read vbo_, attribute 3 reads layerVbo_. It also records the index buffer, so
// ibo_ is bound while vao_ still is.
void GlInterfacePass::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glGenBuffers(1, &layerVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, layerVbo_);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
}

// May run when Init never did, as the backend also shuts down after a failed start;
// glDeleteBuffers ignores names that are 0.
void GlInterfacePass::Shutdown() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  GLuint bufs[] = {vbo_, ibo_, layerVbo_};
  glDeleteBuffers(3, bufs);
  vao_ = vbo_ = ibo_ = layerVbo_ = 0;
}

void GlInterfacePass::BuildGroups(const UiDrawList& list, const RectF* screen) {
  runs_.clear();
  groups_.clear();
  indices_.clear();
  layers_.assign(list.vertices.size(), 0.0f);
  const size_t total = list.indices.size();
  // Each glyph page's vertices get its layer; a run may then hold batches of several pages.
  for (const UiBatch& batch : list.batches) {
    const GlyphPage* page = AsGlyphPage(batch.texture);
    if (!page) continue;
    const auto layer = static_cast<float>(page->layer);
    const size_t end = std::min<size_t>(total, size_t{batch.firstIndex} + batch.indexCount);
    for (size_t k = batch.firstIndex; k < end; ++k) {
      const uint32_t vi = list.indices[k];
      if (vi < layers_.size()) layers_[vi] = layer;
    }
  }
  auto kindOf = [](const UiBatch& batch) -> const void* {
    const GlyphPage* page = AsGlyphPage(batch.texture);
    // Pages of one atlas share its address as their kind, so they can merge; any other batch is
    // told apart by its texture, null included.
    return page ? static_cast<const void*>(page->atlas) : batch.texture;
  };
  size_t b = 0;
  while (b < list.batches.size()) {
    // A copy, because its indexCount grows as neighbours are taken in.
    UiBatch batch = list.batches[b++];
    const void* kind = kindOf(batch);
    // Neighbouring batches of one kind and clip are one run.
    while (b < list.batches.size()) {
      const UiBatch& n = list.batches[b];
      // A run is a single first and count, so the next batch must start exactly where this one
      // ends: indices 0 to 5 join a batch starting at 6, but not one starting at 9. The clip
      // rectangles matter only when clipping is on.
      if (n.clipped != batch.clipped || (n.clipped && !(n.clip == batch.clip)) ||
          n.firstIndex != batch.firstIndex + batch.indexCount ||
          (n.texture != batch.texture && kindOf(n) != kind))
        break;
      batch.indexCount += n.indexCount;
      ++b;
    }
    if (batch.firstIndex >= total) continue;
    // Cut to the indices that exist, so the loops below and the copy at the end stay within the
    // list.
    const auto count = static_cast<uint32_t>(std::min<size_t>(batch.indexCount, total - batch.firstIndex));
    if (count == 0) continue;
    Run r{batch.texture, kind, batch.clipped, false, batch.clip, {}, batch.firstIndex, count, 0, UINT32_MAX};
    // Glyph runs have the atlas as their kind, so they never ask for repeat.
    r.repeat = batch.texture && kind == batch.texture && NeedsRepeat(list, batch, count);
    bool any = false;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t vi = list.indices[batch.firstIndex + k];
      if (vi >= list.vertices.size()) continue;
      const Vec2 p = list.vertices[vi].position;
      // The first valid vertex starts the box; growing it from an empty rectangle would stretch it
      // to the origin.
      r.box = any ? Union(r.box, RectF{p.x, p.y, 0, 0}) : RectF{p.x, p.y, 0, 0};
      any = true;
    }
    if (screen) {
      // Off-screen parts overlap nothing that shows (name tags of riders out of view).
      const float x0 = std::max(r.box.x, screen->x), y0 = std::max(r.box.y, screen->y);
      const float x1 = std::min(r.box.xMax(), screen->xMax()), y1 = std::min(r.box.yMax(), screen->yMax());
      // On a screen 100 wide, a box from 90 to 120 is cut to 90 to 100, while one from -50 to -10
      // gives x1 = -10 below x0 = 0 and is dropped. A run without a valid vertex is dropped as
      // well.
      if (!any || x1 < x0 || y1 < y0) continue;
      r.box = {x0, y0, x1 - x0, y1 - y0};
    }
    // The latest group of its kind that nothing drawn after it overlaps: drawn there, it keeps
    // its place against everything it covers or is covered by.
    uint32_t target = UINT32_MAX;
    for (size_t g = groups_.size(); g-- > 0;) {
      const Group& o = groups_[g];
      // These are the states Draw sets once per group, so they must all agree. The match comes
      // before the overlap test because a run may overlap its own group: it is appended there and
      // still draws after the earlier runs.
      if (o.kind == r.kind && o.repeat == r.repeat && o.clipped == r.clipped &&
          (!r.clipped || o.clip == r.clip)) {
        target = static_cast<uint32_t>(g);
        break;
      }
      // Moving the run to an earlier group would put it beneath this one, so the search ends and a
      // new group is made.
      if (Covers(o, r.box)) break;
    }
    const auto self = static_cast<uint32_t>(runs_.size());
    if (target == UINT32_MAX) {
      target = static_cast<uint32_t>(groups_.size());
      groups_.push_back({r.texture, r.kind, r.clipped, r.repeat, r.clip, r.box, self, self});
    } else {
      Group& g = groups_[target];
      g.box = Union(g.box, r.box);
      // self is the index the run gets from push_back below; nothing between here and there may
      // add to runs_ or skip the run.
      runs_[g.lastRun].next = self;
      g.lastRun = self;
    }
    r.group = target;
    runs_.push_back(r);
  }
  // Each group's runs, in their order, as one stretch of indices.
  for (Group& g : groups_) {
    // With runs of 6 indices each for an image, a label and a second image clear of the label, the
    // images' group gets first 0 and count 12, the label's first 12 and count 6.
    g.first = static_cast<uint32_t>(indices_.size());
    for (uint32_t k = g.firstRun; k != UINT32_MAX; k = runs_[k].next)
      indices_.insert(indices_.end(), list.indices.begin() + runs_[k].first,
                      list.indices.begin() + runs_[k].first + runs_[k].count);
    g.count = static_cast<uint32_t>(indices_.size()) - g.first;
  }
}

bool GlInterfacePass::Covers(const Group& g, const RectF& box) const {
  // The group's box contains each run's box, so a miss here settles it cheaply. With runs at y 0
  // to 10 and 40 to 50, a box at 20 to 30 hits the union but neither run, and the group does not
  // cover it.
  if (!Overlap(g.box, box)) return false;
  for (uint32_t k = g.firstRun; k != UINT32_MAX; k = runs_[k].next)
    if (Overlap(runs_[k].box, box)) return true;
  return false;
}

// Expects Draw to have bound vao_ and then vbo_. The vertices go first, since sending the layers
// leaves layerVbo_ bound to GL_ARRAY_BUFFER; the index buffer comes with the vertex array.
void GlInterfacePass::Upload(const UiDrawList& list) {
  // The buffers keep what they were given: the same interface as the last frame's goes as it is.
  const bool sameVertices = uploadedVertices_.size() == list.vertices.size() &&
                            std::memcmp(uploadedVertices_.data(), list.vertices.data(),
                                        list.vertices.size() * sizeof(UiVertex)) == 0;
  if (!sameVertices) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    uploadedVertices_.assign(list.vertices.begin(), list.vertices.end());
  }
  if (uploadedLayers_ != layers_) {
    glBindBuffer(GL_ARRAY_BUFFER, layerVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layers_.size() * sizeof(float)), layers_.data(),
                 GL_STREAM_DRAW);
    uploadedLayers_.assign(layers_.begin(), layers_.end());
  }
  const bool sameIndices = uploadedIndices_ == indices_;
  if (!sameIndices) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    uploadedIndices_.assign(indices_.begin(), indices_.end());
  }
}

void GlInterfacePass::Draw(const UiDrawList& list, const GlScreen& screen) {
  if (list.vertices.empty() || list.indices.empty() || list.batches.empty()) return;
  const RectF whole{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
  BuildGroups(list, &whole);
  if (groups_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
  glViewport(0, 0, screen.width, screen.height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  ApplyBlend(BlendMode::Alpha);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  Upload(list);
  // The glyph pages as one array on a unit of their own, bound once for the pass.
  const std::vector<TextureRef>* atlas = nullptr;
  for (const Group& g : groups_)
    if (const GlyphPage* page = AsGlyphPage(g.texture)) atlas = page->atlas;
  if (atlas) {
    glActiveTexture(GL_TEXTURE0 + kUnitGlyphs);
    resources_.LayersFor(*atlas);  // binds it
    glBindSampler(kUnitGlyphs, resources_.samplerClamp());
  }
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  const GlUiProgram& sprites = programs_.ui();
  const GlUiProgram& glyphs = programs_.uiGlyphs();
  glUseProgram(glyphs.id);
  glUniform2f(glyphs.screen, w, h);
  glUseProgram(sprites.id);
  glUniform2f(sprites.screen, w, h);
  glUniform1f(sprites.coverage, 0.0f);
  // Back to unit 0, where the loop binds the sprites' textures; the atlas set-up leaves its own
  // unit active.
  glActiveTexture(GL_TEXTURE0);
  // These mirror the GL state set just above: the sprite program is current and its coverage is 0.
  bool coverage = false, glyphProgram = false;
  for (const Group& g : groups_) {
    if (g.count == 0) continue;
    SetClip(g);
    // The null check matters: an untextured group's kind is null and would otherwise equal a
    // missing atlas.
    const bool isGlyphs = g.kind == atlas && atlas;
    if (isGlyphs != glyphProgram) {
      glyphProgram = isGlyphs;
      glUseProgram(isGlyphs ? glyphs.id : sprites.id);
    }
    if (!isGlyphs) {
      const GlTexture* tex = g.texture ? &resources_.TextureFor(*g.texture) : nullptr;
      glBindTexture(GL_TEXTURE_2D, tex ? tex->tex : resources_.whiteTexture());
      // glUniform1f acts on the current program, which is the sprite one here because the switch
      // above has been made.
      if ((tex && tex->coverage) != coverage) {
        coverage = !coverage;
        glUniform1f(sprites.coverage, coverage ? 1.0f : 0.0f);
      }
      glBindSampler(0, g.repeat ? resources_.samplerRepeat() : resources_.samplerClamp());
    }
    // The last argument is a byte offset at 4 bytes an index, so first 12 starts at byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(g.first) * 4));
    ++stats_.drawCalls;
    ++stats_.uiBatches;
    stats_.triangles += g.count / 3;
  }
  // A bound sampler object overrides the texture's own filtering and wrapping, so leaving one here
  // would change later draws on the unit.
  if (atlas) glBindSampler(kUnitGlyphs, 0);
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // The depth mask also governs glClear, so depth could not be cleared while it is off.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace morvane
