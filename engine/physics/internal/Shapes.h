// Building Bullet shapes from collider descriptions, with triangle data shared per mesh.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/physics/Collider.h"

class btCollisionShape;
class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace morvane::physics_internal {

/// Collision data of one mesh version: the triangle tree (built on first concave use) and the hull.
struct MeshShapeData {
  MeshShapeData();
  ~MeshShapeData();
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> indices;     // all submeshes, three per triangle
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  std::vector<float> hull;  // hull vertices, x, y, z each
  bool hullBuilt = false;
  Bounds bounds;
};

/// Shared collision data per mesh, rebuilt when the mesh's version changes.
class MeshShapeCache {
 public:
  std::shared_ptr<MeshShapeData> Get(const MeshRef& mesh);

 private:
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    uint32_t version = 0;
    std::weak_ptr<MeshShapeData> data;
  };
  std::map<const Mesh*, Entry> entries_;
};

/// A built shape, centred on the collider's pose.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<MeshShapeData> mesh;  // keeps the triangle data the shape points into alive
  float volume = 0;
};

/// The Bullet shape of a collider at a world scale. onBody forces convex hulls for meshes.
/// A shape that cannot be built (no mesh, no triangles) comes back empty.
BuiltShape BuildShape(const ColliderShape& desc, const MeshRef& mesh, Vec3 scale, bool onBody,
                      MeshShapeCache& cache);

}  // namespace morvane::physics_internal
