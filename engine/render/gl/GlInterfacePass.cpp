#include "engine/render/gl/GlInterfacePass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

namespace {

// Tiled raw images ask for coordinates beyond the texture; everything else clamps so the edges
// of sliced sprites do not bleed.
bool NeedsRepeat(const UiDrawList& list, const UiBatch& batch, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t vi = list.indices[batch.firstIndex + k];
    if (vi >= list.vertices.size()) continue;
    Vec2 uv = list.vertices[vi].uv;
    if (uv.x < -0.001f || uv.x > 1.001f || uv.y < -0.001f || uv.y > 1.001f) return true;
  }
  return false;
}

void SetClip(const UiBatch& batch) {
  if (!batch.clipped) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  GLint x0 = static_cast<GLint>(std::floor(batch.clip.x)), y0 = static_cast<GLint>(std::floor(batch.clip.y));
  GLint x1 = static_cast<GLint>(std::ceil(batch.clip.xMax())),
        y1 = static_cast<GLint>(std::ceil(batch.clip.yMax()));
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

}  // namespace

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
}

void GlInterfacePass::Shutdown() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  GLuint bufs[] = {vbo_, ibo_};
  glDeleteBuffers(2, bufs);
  vao_ = vbo_ = ibo_ = 0;
}

void GlInterfacePass::Draw(const UiDrawList& list, const GlScreen& screen) {
  if (list.vertices.empty() || list.indices.empty() || list.batches.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
  glViewport(0, 0, screen.width, screen.height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  ApplyBlend(BlendMode::Alpha);
  const GlUiProgram& program = programs_.ui();
  glUseProgram(program.id);
  glUniform2f(program.screen, static_cast<float>(screen.width), static_cast<float>(screen.height));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
               list.indices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  const size_t total = list.indices.size();
  size_t b = 0;
  while (b < list.batches.size()) {
    UiBatch batch = list.batches[b++];
    // Neighbouring batches of one texture and clip draw as one.
    while (b < list.batches.size()) {
      const UiBatch& n = list.batches[b];
      if (n.texture != batch.texture || n.clipped != batch.clipped ||
          (n.clipped && !(n.clip == batch.clip)) || n.firstIndex != batch.firstIndex + batch.indexCount)
        break;
      batch.indexCount += n.indexCount;
      ++b;
    }
    if (batch.firstIndex >= total) continue;
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(batch.indexCount, total - batch.firstIndex));
    if (count == 0) continue;
    SetClip(batch);
    bool repeat = false;
    if (batch.texture) {
      glBindTexture(GL_TEXTURE_2D, resources_.TextureFor(*batch.texture).tex);
      repeat = NeedsRepeat(list, batch, count);
    } else {
      glBindTexture(GL_TEXTURE_2D, resources_.whiteTexture());
    }
    glBindSampler(0, repeat ? resources_.samplerRepeat() : resources_.samplerClamp());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(batch.firstIndex) * 4));
    ++stats_.drawCalls;
    ++stats_.uiBatches;
    stats_.triangles += count / 3;
  }
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace morvane
