// The records the mesh and shadow programs read: one per vertex (attributes 0..4) and one per
// instance (attributes 5..10). Meshes are uploaded in this format once; the per-view stream holds
// pre-transformed copies in the same format, so one program draws both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace morvane {

class Mesh;

/// One vertex of a mesh or of the stream.
struct GlVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
  float bone;
};
static_assert(sizeof(GlVertex) == 40, "packed vertex");

/// One instance of an instanced draw: its model matrix, tint and first bone.
struct GlInstance {
  float model[16];
  float tint[4];
  float bone;
  float pad[3];
};
static_assert(sizeof(GlInstance) == 96, "packed instance");

/// Fills a record with a mesh's vertex i at a given position and normal, its colour times tint.
void FillVertex(GlVertex& v, const Mesh& m, size_t i, Vec3 pos, Vec3 normal, Rgba tint);

/// Points attributes 0..4 of the bound vertex array at the bound array buffer of GlVertex and
/// enables the per-instance attributes 5..10 (PointInstanceAttribs points them).
void SetupVertexAttribs();

/// Points the per-instance attributes of the bound vertex array at instance `first` of a buffer of
/// GlInstance.
void PointInstanceAttribs(unsigned int instanceBuffer, uint32_t first);

}  // namespace morvane
