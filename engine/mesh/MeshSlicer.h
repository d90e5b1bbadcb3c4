// Cutting meshes by a plane into two capped hulls (mesh data only; engine/slicing cuts nodes).
//
// The upper hull lies on the side the plane's normal points to, the lower hull on the other side.
// Each hull keeps the source's submeshes (so its materials still line up) and is closed over the
// cut by a cap. Points are welded within a tolerance scaled to the mesh, so the hulls meet where
// the source's triangles met; the cap is traced from the edges the cut leaves open (part by part
// of a combined mesh), holes are bridged into the loops around them and every loop is ear-clipped
// in the plane's own 2D frame. The cap triangles go into one submesh, drawn with the cap
// material. A closed source gives closed hulls whose signed volumes add up to the source's.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/core/Math.h"
#include "engine/mesh/Mesh.h"

namespace morvane {

/// The two hulls of a cut mesh.
struct SlicedMesh {
  MeshRef upper;
  MeshRef lower;
};

class MeshSlicer {
 public:
  /// Cuts mesh by the plane through point with normal (both in the mesh's space). The cap goes to
  /// submesh capSubmesh (added, with empty ones between, when it is past the last). Every edge
  /// the cut opens is closed by the cap, or there is no cut: nothing when the plane does not pass
  /// through the mesh (a plane that only touches it misses it too), when what it opens does not
  /// close into loops (an open surface), when a hull would enclose next to no volume, or when the
  /// mesh is too small for its coordinates to be cut at all.
  static std::optional<SlicedMesh> Slice(const Mesh& mesh, Vec3 point, Vec3 normal, int capSubmesh);
  /// Reads mesh now, in a frame with time to spare, for the cuts of it to come: the first cut of
  /// a big mesh otherwise pays for welding and reading it. False when it could not be cut at all.
  static bool ReadAhead(const Mesh& mesh);
  /// Whether a reading of mesh as it is now was made ahead and is kept.
  static bool IsReadAhead(const Mesh& mesh);
  /// How many meshes read ahead are kept (the earliest read go first).
  static constexpr size_t kReadAheadKept = 8;
};

}  // namespace morvane
