// Closed test meshes built by hand (so the slicer tests do not lean on the primitive builders) and
// a check that a mesh is closed.
#pragma once

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/mesh/Mesh.h"

namespace morvane::testmesh {

/// Adds a planar convex face (corners in any rotational order) wound to face along outward.
inline void AddFace(Mesh& m, int submesh, const std::vector<Vec3>& corners, Vec3 outward) {
  if (static_cast<int>(m.submeshes.size()) <= submesh) m.submeshes.resize(submesh + 1);
  std::vector<Vec3> c = corners;
  Vec3 n = Vec3::Cross(c[1] - c[0], c[2] - c[0]);
  if (Vec3::Dot(n, outward) < 0) std::reverse(c.begin(), c.end());
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (Vec3 p : c) {
    m.vertices.push_back(p);
    m.normals.push_back(outward.Normalized());
  }
  for (uint32_t i = 1; i + 1 < c.size(); ++i) {
    m.submeshes[submesh].push_back(base);
    m.submeshes[submesh].push_back(base + i);
    m.submeshes[submesh].push_back(base + i + 1);
  }
}

/// An axis-aligned box with split vertices per face; uv maps each face's two tangent axes to 0..1.
inline MeshRef Box(Vec3 mn, Vec3 mx) {
  auto m = std::make_shared<Mesh>();
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      int t1 = (axis + 1) % 3, t2 = (axis + 2) % 3;
      std::vector<Vec3> c;
      for (auto [a, b] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        Vec3 p;
        p[axis] = side ? mx[axis] : mn[axis];
        p[t1] = a ? mx[t1] : mn[t1];
        p[t2] = b ? mx[t2] : mn[t2];
        c.push_back(p);
      }
      Vec3 out;
      out[axis] = side ? 1.f : -1.f;
      size_t before = m->vertices.size();
      AddFace(*m, 0, c, out);
      for (size_t i = before; i < m->vertices.size(); ++i) {
        Vec3 p = m->vertices[i];
        m->uv.push_back({(p[t1] - mn[t1]) / (mx[t1] - mn[t1]), (p[t2] - mn[t2]) / (mx[t2] - mn[t2])});
      }
    }
  m->RecalculateBounds();
  return m;
}

inline MeshRef UnitCube() {
  return Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
}

/// The same mesh with every face turned inside out.
inline MeshRef InsideOut(const Mesh& src) {
  auto m = std::make_shared<Mesh>(src);
  for (auto& tris : m->submeshes)
    for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
  return m;
}

/// A prism over a simple polygon in the xz plane (positive area in (x, z) coordinates), from
/// y = 0 to y = h. capTris triangulates the polygon (index triples, positive area each).
inline MeshRef Prism(const std::vector<Vec2>& poly, float h, const std::vector<uint32_t>& capTris) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % n];
    Vec3 outward{b.y - a.y, 0, a.x - b.x};
    AddFace(*m, 0, {{a.x, 0, a.y}, {b.x, 0, b.y}, {b.x, h, b.y}, {a.x, h, a.y}}, outward);
  }
  for (size_t t = 0; t + 2 < capTris.size(); t += 3) {
    Vec2 a = poly[capTris[t]], b = poly[capTris[t + 1]], c = poly[capTris[t + 2]];
    AddFace(*m, 0, {{a.x, h, a.y}, {b.x, h, b.y}, {c.x, h, c.y}}, Vec3::Up());
    AddFace(*m, 0, {{a.x, 0, a.y}, {b.x, 0, b.y}, {c.x, 0, c.y}}, -Vec3::Up());
  }
  m->RecalculateBounds();
  return m;
}

/// A square tube along y: outer half-size R, inner half-size r, from y = 0 to y = h.
inline MeshRef SquareTube(float R, float r, float h) {
  auto m = std::make_shared<Mesh>();
  const Vec2 dirs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    Vec2 a = dirs[i], b = dirs[(i + 1) % 4];
    Vec3 oa{a.x * R, 0, a.y * R}, ob{b.x * R, 0, b.y * R}, ia{a.x * r, 0, a.y * r}, ib{b.x * r, 0, b.y * r};
    Vec3 up{0, h, 0};
    Vec3 mid{(a.x + b.x) * 0.5f, 0, (a.y + b.y) * 0.5f};
    AddFace(*m, 0, {oa, ob, ob + up, oa + up}, mid);
    AddFace(*m, 0, {ia, ib, ib + up, ia + up}, -mid);
    AddFace(*m, 0, {oa + up, ob + up, ib + up, ia + up}, Vec3::Up());
    AddFace(*m, 0, {oa, ob, ib, ia}, -Vec3::Up());
  }
  m->RecalculateBounds();
  return m;
}

/// The unit cube with its +x face made of three triangles meeting at a point halfway along its
/// top edge, which the +y face does not have: closed in space, not in its triangles (a T-junction).
inline MeshRef TJunctionCube() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  AddFace(*m, 0, {c[0], c[3], c[2], c[1]}, {0, 0, -1});
  AddFace(*m, 0, {c[4], c[5], c[6], c[7]}, {0, 0, 1});
  AddFace(*m, 0, {c[0], c[4], c[7], c[3]}, {-1, 0, 0});
  AddFace(*m, 0, {c[3], c[7], c[6], c[2]}, {0, 1, 0});
  AddFace(*m, 0, {c[0], c[1], c[5], c[4]}, {0, -1, 0});
  const Vec3 mid{h, h, 0};
  AddFace(*m, 0, {c[1], c[2], mid}, {1, 0, 0});
  AddFace(*m, 0, {c[1], mid, c[5]}, {1, 0, 0});
  AddFace(*m, 0, {c[5], mid, c[6]}, {1, 0, 0});
  m->RecalculateBounds();
  return m;
}

/// Closed: every edge, with points matched by position, is walked once in each direction.
inline bool IsClosed(const Mesh& m) {
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](Vec3 p) {
    auto k = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    auto it = ids.find(k);
    if (it != ids.end()) return it->second;
    int v = static_cast<int>(ids.size());
    ids[k] = v;
    return v;
  };
  std::map<std::pair<int, int>, int> net;
  for (const auto& tris : m.submeshes)
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        int a = id(m.vertices[tris[t + e]]), b = id(m.vertices[tris[t + (e + 1) % 3]]);
        if (a == b) continue;
        if (a < b)
          ++net[{a, b}];
        else
          --net[{b, a}];
      }
  for (auto& [k, v] : net)
    if (v != 0) return false;
  return !net.empty();
}

}  // namespace morvane::testmesh
