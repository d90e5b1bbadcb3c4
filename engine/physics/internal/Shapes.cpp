/*
 * Turns a collider description and a world scale into a Bullet shape and a volume, which serves as
 * the collider's weight in its body's centre of mass. Boxes, spheres and capsules are built
 * directly. Meshes go through a cache that shares one copy of the vertices per mesh version, with
 * the hull and the triangle tree added on first use. The tree points into those arrays, so a
 * result must keep its mesh data for as long as its shape.
 */
#include "engine/physics/internal/Shapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

namespace morvane::physics_internal {

namespace {

// Floor for half extents and radii, so a collider scaled to 0 on an axis still gets a shape and a
// volume above zero.
constexpr float kMinExtent = 1e-4f;
constexpr float kHullMargin = 0.01f;

Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(float a, float b) {
  return a > b ? a : b;
}

// Puts the triangles of all submeshes into one list over a common vertex array, with bake already
// applied to the vertices.
std::shared_ptr<MeshShapeData> CopyMesh(const Mesh& mesh, Vec3 bake) {
  auto d = std::make_shared<MeshShapeData>();
  d->vertices.reserve(mesh.vertices.size() * 3);
  for (const Vec3& v : mesh.vertices) {
    Vec3 s = Vec3::Scale(v, bake);
    d->vertices.push_back(s.x);
    d->vertices.push_back(s.y);
    d->vertices.push_back(s.z);
  }
  const int n = static_cast<int>(mesh.vertices.size());
  // Indices are taken in threes; a submesh with 7 of them gives two triangles and the last index
  // is dropped.
  for (const auto& sub : mesh.submeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      // Triangles pointing outside the vertex array would crash the tree builder.
      if (sub[i] >= static_cast<uint32_t>(n) || sub[i + 1] >= static_cast<uint32_t>(n) ||
          sub[i + 2] >= static_cast<uint32_t>(n))
        continue;
      d->indices.push_back(static_cast<int>(sub[i]));
      d->indices.push_back(static_cast<int>(sub[i + 1]));
      d->indices.push_back(static_cast<int>(sub[i + 2]));
    }
  if (!mesh.vertices.empty()) {
    // Starting from the first vertex keeps the origin out of the bounds. The scale is applied
    // before comparing, as a negative one swaps lowest and highest.
    Vec3 mn = Vec3::Scale(mesh.vertices[0], bake), mx = mn;
    for (const Vec3& v : mesh.vertices) {
      Vec3 s = Vec3::Scale(v, bake);
      mn = Vec3::Min(mn, s);
      mx = Vec3::Max(mx, s);
    }
    d->bounds = Bounds::FromMinMax(mn, mx);
  }
  return d;
}

// Built once, on first need; null when there are no triangles. Bullet keeps the pointers to
// indices and vertices, so neither may change size afterwards.
btBvhTriangleMeshShape* Tree(MeshShapeData& d) {
  if (!d.bvh && !d.indices.empty()) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(d.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(d.vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(d.vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    d.triangles = std::make_unique<btTriangleIndexVertexArray>();
    d.triangles->addIndexedMesh(part, PHY_INTEGER);
    d.bvh = std::make_unique<btBvhTriangleMeshShape>(d.triangles.get(), true);
  }
  return d.bvh.get();
}

const std::vector<float>& Hull(MeshShapeData& d) {
  if (!d.hullBuilt) {
    // Set before the work, so the hull is computed once whatever comes out of it.
    d.hullBuilt = true;
    const int n = static_cast<int>(d.vertices.size() / 3);
    if (n >= 4) {
      btConvexHullComputer hc;
      hc.compute(d.vertices.data(), 3 * sizeof(float), n, 0, 0);
      for (int i = 0; i < hc.vertices.size(); ++i) {
        d.hull.push_back(hc.vertices[i].x());
        d.hull.push_back(hc.vertices[i].y());
        d.hull.push_back(hc.vertices[i].z());
      }
    }
    if (d.hull.empty()) d.hull = d.vertices;  // flat or tiny meshes: their points will do
  }
  return d.hull;
}

}  // namespace

MeshShapeData::MeshShapeData() = default;
MeshShapeData::~MeshShapeData() {
  bvh.reset();  // the tree points into the triangle arrays
  triangles.reset();
}

std::shared_ptr<MeshShapeData> MeshShapeCache::Get(const MeshRef& mesh) {
  // Entries hold weak references only: the data lives as long as some built shape uses it.
  Entry& e = entries_[mesh.get()];
  std::shared_ptr<MeshShapeData> d = e.data.lock();
  // The key is a bare address, which a new mesh can inherit from a destroyed one, so the mesh
  // itself is compared as well. After a version change, older shapes keep their own data.
  if (d && e.mesh.lock() == mesh && e.version == mesh->version) return d;
  d = CopyMesh(*mesh, Vec3::One());
  e.mesh = mesh;
  e.version = mesh->version;
  e.data = d;
  // Entries of meshes that are gone would pile up as slicing makes new meshes all round long.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.mesh.expired() ? entries_.erase(it) : std::next(it);
  return d;
}

BuiltShape BuildShape(const ColliderShape& desc, const MeshRef& mesh, Vec3 scale, bool onBody,
                      MeshShapeCache& cache) {
  BuiltShape out;
  // The primitive shapes are symmetric, so mirroring changes nothing for them and the absolute
  // scale will do.
  Vec3 a = Abs(scale);
  switch (desc.kind) {
    case ColliderShape::kBox: {
      // size is the full extent: 2 at a scale of -3 gives a half extent of 3.
      Vec3 h = Vec3::Scale(Abs(desc.size), a) * 0.5f;
      h = Vec3::Max(h, {kMinExtent, kMinExtent, kMinExtent});
      out.shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));  // keeps a safe margin inside
      out.volume = 8 * h.x * h.y * h.z;
      break;
    }
    case ColliderShape::kSphere: {
      // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 2, 3) gives
      // 1.5.
      float r = MaxOf(std::fabs(desc.radius) * MaxOf(a.x, MaxOf(a.y, a.z)), kMinExtent);
      out.shape = std::make_unique<btSphereShape>(r);
      out.volume = 4.18879f * r * r * r;
      break;
    }
    case ColliderShape::kCapsule: {
      // Any direction outside 0 to 2 is taken as 1, the y axis.
      int axis = desc.direction < 0 || desc.direction > 2 ? 1 : desc.direction;
      float along = a[axis];
      float across = MaxOf(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      float r = MaxOf(std::fabs(desc.radius) * across, kMinExtent);
      // height includes both caps, while Bullet wants the part between them: height 2 with radius
      // 0.5 leaves 1. A height below the diameter leaves 0, a plain sphere.
      float cylinder = MaxOf(std::fabs(desc.height) * along - 2 * r, 0.0f);
      if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 2)
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      out.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
      break;
    }
    case ColliderShape::kMesh: {
      if (!mesh || mesh->vertices.empty()) return out;
      out.mesh = cache.Get(mesh);
      Vec3 ext = Vec3::Scale(out.mesh->bounds.size(), a);
      // The volume of the scaled bounding box stands for the mesh, which is more than the mesh
      // fills. A flat quad still weighs something, through the floor.
      out.volume = MaxOf(ext.x, kMinExtent) * MaxOf(ext.y, kMinExtent) * MaxOf(ext.z, kMinExtent);
      if (desc.convex || onBody) {
        const std::vector<float>& pts = Hull(*out.mesh);
        auto hull = std::make_unique<btConvexHullShape>(pts.data(), static_cast<int>(pts.size() / 3),
                                                        static_cast<int>(3 * sizeof(float)));
        // The shared hull points stay unscaled; Bullet copies them and scales its own copy.
        hull->setLocalScaling(btVector3(scale.x, scale.y, scale.z));  // mirrored hulls stay convex
        hull->setMargin(kHullMargin);
        out.shape = std::move(hull);
        break;
      }
      // A hull gets by with points alone, but a surface needs triangles.
      if (out.mesh->indices.empty()) {
        out.mesh.reset();
        return out;
      }
      if (scale.x < 0 || scale.y < 0 || scale.z < 0) {
        // The scaled tree wrapper cannot mirror; bake the scale into a copy of the triangles.
        out.mesh = CopyMesh(*mesh, scale);
        // The vertices carry the scale already, so the wrapper gets 1. This copy bypasses the
        // cache, and out.mesh is its owner.
        out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(Tree(*out.mesh), btVector3(1, 1, 1));
      } else {
        // Colliders with different scales share one tree this way; each has only its own thin
        // wrapper.
        out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(Tree(*out.mesh),
                                                                   btVector3(scale.x, scale.y, scale.z));
      }
      break;
    }
  }
  return out;
}

}  // namespace morvane::physics_internal
