/*
 * Packs mesh vertices into GPU records and describes those and the instance records to GL.
 * SetupVertexAttribs needs the vertex array and its vertex buffer bound; it enables the instance
 * attributes without pointing them, so PointInstanceAttribs must run before an instanced draw and
 * again whenever the first instance changes.
 */
#include "engine/render/gl/GlVertexFormat.h"

#include "engine/mesh/Mesh.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

namespace {

uint8_t ToByte(float v) {
  // Adding a half before the cut rounds to nearest: 0.5 gives 128, and 1 gives 255.5, cut to 255.
  return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

void FillVertex(GlVertex& v, const Mesh& m, size_t i, Vec3 pos, Vec3 normal, Rgba tint) {
  v.pos[0] = pos.x;
  v.pos[1] = pos.y;
  v.pos[2] = pos.z;
  v.normal[0] = normal.x;
  v.normal[1] = normal.y;
  v.normal[2] = normal.z;
  // Meshes may lack uv, colours or bones: the defaults are zero uv, white (so the tint alone
  // shows) and bone 0.
  Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2{};
  v.uv[0] = uv.x;
  v.uv[1] = uv.y;
  Rgba c = i < m.colors.size() ? m.colors[i] : Rgba::White();
  v.color[0] = ToByte(c.r * tint.r);
  v.color[1] = ToByte(c.g * tint.g);
  v.color[2] = ToByte(c.b * tint.b);
  v.color[3] = ToByte(c.a * tint.a);
  v.bone = i < m.boneIndices.size() ? static_cast<float>(m.boneIndices[i]) : 0.0f;
}

void SetupVertexAttribs() {
  const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GlVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, uv)));
  glEnableVertexAttribArray(3);
  // Normalised, so bytes 0 to 255 reach the shader as 0 to 1.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(GlVertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, bone)));
  for (GLuint a = 5; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

void PointInstanceAttribs(unsigned int instanceBuffer, uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(GlInstance));
  // The first instance is built into the pointers, so first = 3 starts at byte 288 and the draw
  // call needs no base instance.
  const size_t base = static_cast<size_t>(first) * sizeof(GlInstance);
  // The matrix fills four attributes, 5 to 8, of 16 bytes each.
  for (GLuint k = 0; k < 4; ++k)
    glVertexAttribPointer(5 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + k * 16));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(GlInstance, tint)));
  glVertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(GlInstance, bone)));
}

}  // namespace morvane
