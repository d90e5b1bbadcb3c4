#include "engine/render/gl/GlGeometryPass.h"

#include <cstring>

#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlSkyPass.h"
#include "engine/render/gl/GlState.h"
#include "engine/render/gl/GlVertexFormat.h"

namespace morvane {

void GlGeometryPass::Init() {
  glGenBuffers(1, &streamVbo_);
  glGenBuffers(1, &streamIbo_);
  glGenBuffers(1, &instVbo_);
  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetupVertexAttribs();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glBindVertexArray(0);
  glGenTextures(1, &boneTex_);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, glsl::kBoneTextureWidth, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  boneRows_ = 1;
}

void GlGeometryPass::Shutdown() {
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  GLuint bufs[] = {streamVbo_, streamIbo_, instVbo_};
  glDeleteBuffers(3, bufs);
  if (boneTex_) glDeleteTextures(1, &boneTex_);
  streamVao_ = streamVbo_ = streamIbo_ = instVbo_ = boneTex_ = 0;
  boneRows_ = 0;
}

void GlGeometryPass::Upload(const GlBatcher& batch, const std::vector<Mat4>& bones) {
  const std::vector<GlVertex>& verts = batch.streamVertices();
  const std::vector<uint32_t>& idx = batch.streamIndices();
  const std::vector<GlInstance>& instances = batch.instances();
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GlVertex)),
               verts.empty() ? nullptr : verts.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(GlInstance)),
               instances.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.empty() ? nullptr : idx.data(), GL_STREAM_DRAW);
  if (!batch.UsesBones() || bones.empty()) return;
  const size_t texels = bones.size() * 4;
  const int rows = static_cast<int>((texels + glsl::kBoneTextureWidth - 1) / glsl::kBoneTextureWidth);
  std::vector<float> data(static_cast<size_t>(rows) * glsl::kBoneTextureWidth * 4, 0.0f);
  for (size_t b = 0; b < bones.size(); ++b) std::memcpy(&data[b * 16], bones[b].m, sizeof(float) * 16);
  glActiveTexture(GL_TEXTURE0 + kUnitBones);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  if (rows > boneRows_) {
    boneRows_ = rows;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, glsl::kBoneTextureWidth, rows, 0, GL_RGBA, GL_FLOAT,
                 data.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glsl::kBoneTextureWidth, rows, GL_RGBA, GL_FLOAT, data.data());
  }
  glActiveTexture(GL_TEXTURE0);
}

void GlGeometryPass::BeginView(const GlViewLighting& lighting, GLuint shadowMap) {
  lighting_ = lighting;
  ++viewStamp_;
  glActiveTexture(GL_TEXTURE0 + kUnitShadow);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glActiveTexture(GL_TEXTURE0 + kUnitBones);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  ForgetState();
}

void GlGeometryPass::ForgetState() {
  program_ = nullptr;
  state_ = nullptr;
}

void GlGeometryPass::EndView() {
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

GlMeshProgram& GlGeometryPass::ProgramFor(const GlDrawCommand& c) {
  const GlDrawState& st = c.state;
  int key = st.texture ? kVariantTextured : 0;
  if (lighting_.shadows && c.receive && st.lit) key |= kVariantShadows;
  if (st.cutoff >= 0) key |= kVariantCutout;
  if (lighting_.sky && lighting_.sky->fog && st.fog) key |= kVariantFog;
  return programs_.Mesh(key);
}

void GlGeometryPass::SetViewUniforms(GlMeshProgram& p) {
  if (p.viewStamp == viewStamp_) return;
  p.viewStamp = viewStamp_;
  const GlViewLighting& l = lighting_;
  SetMatrixUniform(p.viewProj, l.viewProjection);
  SetMatrixUniform(p.shadowMatrix, l.shadowMatrix);
  glUniform3f(p.sunDir, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
  glUniform3f(p.sunColor, l.sunColor.r, l.sunColor.g, l.sunColor.b);
  glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
  if (l.sky && p.sky.eye >= 0) SetSkyUniforms(p.sky, *l.sky);
  // Material colours are baked into instances and streamed vertices.
  glUniform4f(p.color, 1, 1, 1, 1);
}

void GlGeometryPass::Draw(const GlDrawCommand* first, const GlDrawCommand* last) {
  for (const GlDrawCommand* it = first; it != last; ++it) {
    const GlDrawCommand& c = *it;
    const GlDrawState& st = c.state;
    GlMeshProgram& p = ProgramFor(c);
    const bool newProgram = &p != program_;
    if (newProgram) {
      glUseProgram(p.id);
      program_ = &p;
      SetViewUniforms(p);
    }
    const bool newState = !state_ || !(st == *state_);
    if (newState) {
      ApplyBlend(st.blend);
      ApplyCull(st.cull);
      glDepthMask(st.zWrite ? GL_TRUE : GL_FALSE);
      if (!state_ || st.texture != state_->texture) resources_.BindTexture3D(st.texture);
    }
    if (newState || newProgram) {
      glUniform4f(p.mainST, st.scale.x, st.scale.y, st.offset.x, st.offset.y);
      glUniform1f(p.lit, st.lit ? 1.0f : 0.0f);
      glUniform1f(p.cutoff, st.cutoff);
      glUniform1f(p.sky.fogOpaque, st.blend == BlendMode::Opaque ? 1.0f : 0.0f);
    }
    state_ = &st;
    glUniform1f(p.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
    Submit(c);
  }
}

void GlGeometryPass::Submit(const GlDrawCommand& c) {
  if (c.count == 0) return;
  if (c.instanced) {
    GlMesh& o = resources_.MeshFor(*c.mesh);
    if (c.submesh >= o.count.size() || o.count[c.submesh] == 0) return;
    glBindVertexArray(o.vao);
    PointInstanceAttribs(instVbo_, c.first);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(o.count[c.submesh]), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(o.first[c.submesh]) * 4),
                            static_cast<GLsizei>(c.count));
    stats_.triangles += static_cast<size_t>(o.count[c.submesh] / 3) * c.count;
  } else {
    glBindVertexArray(streamVao_);
    PointInstanceAttribs(instVbo_, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(c.first) * 4));
    stats_.triangles += c.count / 3;
  }
  ++stats_.drawCalls;
}

}  // namespace morvane
