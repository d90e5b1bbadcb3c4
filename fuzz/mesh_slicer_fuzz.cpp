// Fuzzing the plane slicer: a closed mesh and a run of planes come from the bytes, and the piece
// is cut again and again, keeping one hull each time, as fragments are struck in a round. Every
// cut must close: both hulls closed, each enclosing some volume, the two volumes adding up to the
// piece's. A cut may also not be made at all, except that a plane through the inside of a fresh
// convex shape must cut it.
//
// It needs only the mesh code: clang++-14 -std=c++20 -O1 -fsanitize=fuzzer,address,undefined -I.
//   fuzz/mesh_slicer_fuzz.cpp engine/mesh/{MeshSlicer,MeshCutterSource,MeshCutterCap,MeshCheck,
//   PolygonTriangulator,Primitives,Mesh}.cpp engine/core/{Math,Random,Asset,Log}.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Primitives.h"

namespace {

using namespace morvane;

// The input read as numbers; past its end, zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t U16() { return U8() | (U8() << 8); }
  /// 0..n-1.
  int Int(int n) { return n > 0 ? static_cast<int>(U16() % static_cast<uint32_t>(n)) : 0; }
  /// lo..hi in 65536 steps.
  float Range(float lo, float hi) { return lo + (hi - lo) * (U16() / 65535.0f); }
  bool Bit() { return U8() & 1; }
  bool done() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
};

void Face(Mesh& m, const std::vector<Vec3>& corners) {
  // A flat convex face with its own vertices, fanned from its first corner.
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const Vec3 n = Vec3::Cross(corners[1] - corners[0], corners[2] - corners[0]).Normalized();
  for (Vec3 p : corners) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
  }
  for (uint32_t i = 1; i + 1 < corners.size(); ++i)
    m.submeshes[0].insert(m.submeshes[0].end(), {base, base + i, base + i + 1});
}

// A prism over a star-shaped outline (concave for uneven radii), or with a hole of the same
// shape scaled down: a tube. Corners less than half a turn apart keep the middle inside the
// outline, so the outline is simple and the hole lies within it.
MeshRef Prism(Bytes& in, bool tube) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const int n = 3 + in.Int(10);
  const float h = in.Range(0.05f, 2);
  const float inner = in.Range(0.2f, 0.8f);
  std::vector<Vec3> out, hole;
  for (int i = 0; i < n; ++i) {
    const float angle = 2 * kPi * (i + in.Range(0, 0.4f)) / n;
    const float r = in.Range(0.1f, 1.5f);
    out.push_back({r * std::cos(angle), 0, r * std::sin(angle)});
    hole.push_back(out.back() * inner);
  }
  const Vec3 up{0, h, 0};
  // Front faces are clockwise seen from outside: the outline runs counter-clockwise in (x, z).
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Face(*m, {out[i], out[i] + up, out[j] + up, out[j]});
    if (tube) {
      Face(*m, {hole[j], hole[j] + up, hole[i] + up, hole[i]});
      Face(*m, {out[i] + up, hole[i] + up, hole[j] + up, out[j] + up});
      Face(*m, {out[j], hole[j], hole[i], out[i]});
    } else {
      Face(*m, {up, out[i] + up, out[j] + up});
      Face(*m, {Vec3::Zero(), out[j], out[i]});
    }
  }
  return m;
}

// A box whose +x face has a point in the middle of its top edge that the +y face does not have
// (a T-junction), as a mesh stitched from separately made faces may come.
MeshRef TJunctionBox(Bytes& in) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const float x = in.Range(0.1f, 2), y = in.Range(0.1f, 2), z = in.Range(0.1f, 2), t = in.Range(0.2f, 0.8f);
  const Vec3 c[8] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
  Face(*m, {c[0], c[3], c[2], c[1]});         // -z
  Face(*m, {c[4], c[5], c[6], c[7]});         // +z
  Face(*m, {c[0], c[4], c[7], c[3]});         // -x
  Face(*m, {c[3], c[7], c[6], c[2]});         // +y
  Face(*m, {c[0], c[1], c[5], c[4]});         // -y
  const Vec3 mid = c[2] + (c[6] - c[2]) * t;  // on the edge shared with +y
  Face(*m, {c[1], c[2], mid});
  Face(*m, {c[1], mid, c[5]});
  Face(*m, {c[5], mid, c[6]});
  return m;
}

struct Shape {
  MeshRef mesh;
  bool strict = true;   // one closed part: every edge of a hull must have exactly two triangles
  bool convex = false;  // a plane through its middle must cut it
  bool stitch = false;  // closed in space only (T-junctions): the hulls must come out closed
};

Shape Primitive(Bytes& in) {
  const float a = in.Range(0.05f, 2), b = in.Range(0.05f, 2), c = in.Range(0.05f, 2);
  switch (in.Int(7)) {
    case 0:
      return {Primitives::Box({a, b, c}), true, true};
    case 1:
      return {Primitives::Sphere(a, 3 + in.Int(14), 2 + in.Int(9)), true, true};
    case 2:
      return {Primitives::Icosphere(a, in.Int(3)), true, true};
    case 3:
      return {Primitives::Cylinder(a, b, 3 + in.Int(14)), true, true};
    case 4:
      return {Primitives::Cone(a, b, 3 + in.Int(14)), true, true};
    case 5:
      return {Primitives::Capsule(a, 2 * a + b, 3 + in.Int(14), 1 + in.Int(5)), true, true};
    default:
      return {Primitives::Rock(a, in.U16(), in.Int(3)), true, false};
  }
}

Mat4 Placement(Bytes& in) {
  // Far from the origin and stretched too, where float steps are coarse next to the mesh.
  const float far = in.Bit() ? 100.0f : 3.0f;
  const Vec3 t{in.Range(-far, far), in.Range(-far, far), in.Range(-far, far)};
  const Quat r = Quat::Euler(in.Range(0, 360), in.Range(0, 360), in.Range(0, 360));
  const Vec3 s{in.Range(0.3f, 3), in.Range(0.3f, 3), in.Range(0.3f, 3)};
  return Mat4::TRS(t, r, s);
}

// Turned outward when built the other way round.
Shape Outward(Shape s) {
  if (MeshCheck::Volume(*s.mesh) < 0)
    for (auto& tris : s.mesh->submeshes)
      for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
  return s;
}

Shape Make(Bytes& in) {
  switch (in.Int(5)) {
    case 0:
      return Outward({Prism(in, false)});
    case 1:
      return Outward({Prism(in, true)});
    case 2:
      return Outward({TJunctionBox(in), true, true, true});
    case 3: {
      // Overlapping parts of one mesh, as the props are made: their cuts touch and cross.
      std::vector<CombinePart> parts;
      const int count = 2 + in.Int(3);
      for (int i = 0; i < count; ++i) parts.push_back({Primitive(in).mesh, Placement(in), in.Int(2), {}, -1});
      return {Primitives::Combine(parts), false, false};
    }
    default: {
      Shape s = Primitive(in);
      if (in.Bit()) s.mesh = Primitives::Combine({{s.mesh, Placement(in), 0, {}, -1}});
      return s;
    }
  }
}

// The plane of a cut: near the piece's middle, through one of its points, or along one of its
// faces (all but touching it, or a hair off it).
void Plane(Bytes& in, const Mesh& piece, Vec3& point, Vec3& normal) {
  const Bounds b = piece.bounds;
  normal = Vec3{in.Range(-1, 1), in.Range(-1, 1), in.Range(-1, 1)};
  if (normal.SqrMagnitude() < 1e-6f) normal = Vec3::Up();
  const int mode = in.Int(4);
  if (mode == 0 || piece.vertices.empty()) {
    point = b.center +
            Vec3::Scale(b.extents, {in.Range(-0.5f, 0.5f), in.Range(-0.5f, 0.5f), in.Range(-0.5f, 0.5f)});
    return;
  }
  point = piece.vertices[in.Int(static_cast<int>(piece.vertices.size()))];
  if (mode == 2) normal = std::vector<Vec3>{Vec3::Right(), Vec3::Up(), Vec3::Forward()}[in.Int(3)];
  if (mode == 3 && !piece.submeshes.empty() && piece.submeshes[0].size() >= 3) {
    const auto& tris = piece.submeshes[0];
    const size_t t = 3 * static_cast<size_t>(in.Int(static_cast<int>(tris.size() / 3)));
    const Vec3 p0 = piece.vertices[tris[t]], p1 = piece.vertices[tris[t + 1]],
               p2 = piece.vertices[tris[t + 2]];
    const Vec3 n = Vec3::Cross(p1 - p0, p2 - p0);
    if (n.SqrMagnitude() > 0) normal = n;
    point = p0 + normal.Normalized() * (b.extents.Magnitude() * 1e-6f * static_cast<float>(in.Int(3) - 1));
  }
}

}  // namespace

namespace morvane::fuzz {

/// What went wrong in the run of cuts the bytes describe, or null when every cut was sound. The
/// unit tests replay what the fuzzer found through this.
const char* MeshSlicerFault(const uint8_t* data, size_t size) {
  static char fault[120];
  auto fail = [](const char* what, int cut) {
    std::snprintf(fault, sizeof fault, "%s at cut %d", what, cut);
    return fault;
  };
  Bytes in(data, size);
  const Shape shape = Make(in);
  // Builders drop triangles too thin to keep: only closed sources are held to closed hulls.
  const HullReport source = MeshCheck::Check(*shape.mesh);
  if (!shape.stitch && (shape.strict ? !source.closed() : source.openEdges > 0)) return nullptr;
  const int capSubmesh = static_cast<int>(shape.mesh->submeshes.size());
  MeshRef piece = shape.mesh;
  const int cuts = 1 + in.Int(40);
  for (int c = 0; c < cuts && !in.done(); ++c) {
    piece->RecalculateBounds();
    Vec3 point, normal;
    Plane(in, *piece, point, normal);
    if (c == 0 && shape.convex) {
      // The mean of the corners lies inside a convex solid (the bounds' centre need not).
      point = Vec3::Zero();
      for (Vec3 v : piece->vertices) point += v / static_cast<float>(piece->vertices.size());
    }
    auto cut = MeshSlicer::Slice(*piece, point, normal, capSubmesh);
    if (!cut) {
      if (c == 0 && shape.convex) return fail("a plane through the inside of a convex shape made no cut", c);
      continue;
    }
    const HullReport whole = MeshCheck::Check(*piece);
    const HullReport up = MeshCheck::Check(*cut->upper), low = MeshCheck::Check(*cut->lower);
    if (shape.strict ? !up.closed() || !low.closed() : up.openEdges + low.openEdges > 0)
      return fail("open hull", c);
    const double slack = 1e-6 * std::fabs(whole.volume) + MeshCheck::WeldTolerance(*piece) * whole.area;
    if (up.volume <= 0 || low.volume <= 0) return fail("hull without volume", c);
    if (std::fabs(up.volume + low.volume - whole.volume) > slack) return fail("volumes do not add up", c);
    piece = in.Bit() ? cut->upper : cut->lower;
  }
  return nullptr;
}

}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* fault = morvane::fuzz::MeshSlicerFault(data, size)) {
    std::fprintf(stderr, "mesh slicer fuzz: %s\n", fault);
    __builtin_trap();
  }
  return 0;
}
