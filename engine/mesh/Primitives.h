// Builders of low-poly primitive meshes, and the combiner that makes props and riders out of them.
// Every closed builder mesh is watertight with outward, clockwise front faces (left-handed, Y up)
// and centred on the origin unless it says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/mesh/Mesh.h"

namespace morvane {

/// One piece of a combined mesh.
struct CombinePart {
  MeshRef mesh;
  /// Placement of the piece in the combined mesh's space.
  Mat4 transform;
  /// The submesh (material slot) every triangle of the piece goes to.
  int submesh = 0;
  /// Vertex colour of the whole piece; unset keeps the piece's own colours.
  std::optional<Rgba> color;
  /// Bone every vertex of the piece follows (rigid skinning); -1 keeps the piece's own.
  int bone = -1;
};

class Primitives {
 public:
  /// A cube of side size with per-face normals and a full uv square on each face.
  static MeshRef Cube(float size = 1.0f);
  /// A box of the given size.
  static MeshRef Box(Vec3 size);
  /// A latitude-longitude sphere with smooth normals.
  static MeshRef Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  /// A subdivided icosahedron with smooth normals (0 subdivisions: 20 faces).
  static MeshRef Icosphere(float radius = 0.5f, int subdivisions = 1);
  /// An upright capped cylinder (y from -height/2 to height/2), smooth sides, flat caps.
  static MeshRef Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12);
  /// An upright cone: base at -height/2, apex at +height/2.
  static MeshRef Cone(float radius = 0.5f, float height = 1.0f, int segments = 12);
  /// An upright capsule of total height (at least 2 x radius); rings per hemisphere.
  static MeshRef Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int rings = 4);
  /// A flat grid in the XZ plane facing +Y, uv 0..1 over the whole plane. Open.
  static MeshRef Plane(float width = 1.0f, float depth = 1.0f, int segmentsX = 1, int segmentsZ = 1);
  /// A quad in the XY plane facing -Z (seen by a camera looking along +Z), uv 0..1. Open.
  static MeshRef Quad(float width = 1.0f, float height = 1.0f);
  /// A flat ring in the XZ plane facing +Y (ground circles). Open.
  static MeshRef Ring(float innerRadius = 0.4f, float outerRadius = 0.5f, int segments = 32);
  /// A flat-shaded low-poly rock: an icosphere with seeded radial noise, a little squashed.
  static MeshRef Rock(float radius = 0.5f, uint32_t seed = 1, int subdivisions = 1);
  /// The pieces in one mesh; submeshes as the pieces ask. Mirroring transforms keep faces outward.
  static MeshRef Combine(const std::vector<CombinePart>& parts);

  /// A primitive by name with positional parameters (defaults for missing ones); null if unknown.
  /// Names and parameters: Cube(size) Box(x,y,z) Sphere(radius,segments,rings)
  /// Icosphere(radius,subdivisions) Cylinder(radius,height,segments) Cone(radius,height,segments)
  /// Capsule(radius,height,segments,rings) Plane(width,depth,segmentsX,segmentsZ) Quad(width,height)
  /// Ring(inner,outer,segments) Rock(radius,seed,subdivisions).
  static MeshRef Build(const std::string& name, const std::vector<float>& params);
  /// Parameter names of a primitive in positional order; empty if the name is unknown.
  static const std::vector<std::string>& ParamNames(const std::string& name);
  /// Default parameter values of a primitive in positional order.
  static const std::vector<float>& ParamDefaults(const std::string& name);
};

}  // namespace morvane
