/*
 * Generates low-poly meshes in code, from boxes and spheres to rocks, and merges placed meshes
 * into one. A generator clamps its subdivision counts where it takes them, feeds vertices with
 * outward normals to a Builder, and lets Tri choose the winding and drop collapsed triangles, so
 * vertex order in the generators matters little. Round shapes are laid out as rows of vertices
 * joined by Grid, with flat caps added by Disc; the icosphere and the rock start from a shared
 * unit solid instead. A static table maps shape names to parameter names, defaults and generators,
 * which lets Build create a shape from a string and a list of floats. Combine bypasses Builder and
 * works on finished meshes.
 */
#include "engine/mesh/Primitives.h"

#include <map>

#include "engine/core/Random.h"

namespace morvane {

namespace {

// Collects vertices and triangles; every triangle is wound so that its face normal agrees with
// the normals of its vertices, which the builders set outward. Degenerate triangles (at poles,
// in zero-height bands) are dropped, so the meshes stay watertight in position space.
struct Builder {
  MeshRef m = std::make_shared<Mesh>();
  // Tri appends to submeshes[0], so that submesh has to exist before the first triangle.
  Builder() { m->submeshes.resize(1); }

  // Positions, normals and uv grow together, which keeps one index valid in all three. The
  // returned index is what Tri and Quad expect.
  uint32_t V(Vec3 p, Vec3 n, Vec2 uv) {
    m->vertices.push_back(p);
    m->normals.push_back(n);
    m->uv.push_back(uv);
    return static_cast<uint32_t>(m->vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = m->vertices;
    Vec3 face = Vec3::Cross(v[b] - v[a], v[c] - v[a]);
    // The cross product's length is twice the triangle's area, so the cut falls where that length
    // drops below 1e-7. Its vertices stay in the mesh, merely unused by this triangle.
    if (face.SqrMagnitude() < 1e-14f) return;
    const auto& n = m->normals;
    // The summed vertex normals stand for the outward side. A negative dot product means the
    // corners run the wrong way round, and swapping two of them reverses the face.
    if (Vec3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    auto& s = m->submeshes[0];
    s.insert(s.end(), {a, b, c});
  }
  // Corners must follow the perimeter, because the split runs along a-c. The halves are tested
  // separately: where a and b coincide at a pole, the first half is dropped and the second still
  // closes the surface.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // A face quad around centre with half-axes u and v; uv (0,0) at centre - u - v.
  void Face(Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    uint32_t a = V(centre - u - v, n, {0, 0});
    uint32_t b = V(centre + u - v, n, {1, 0});
    uint32_t c = V(centre + u + v, n, {1, 1});
    uint32_t d = V(centre - u + v, n, {0, 1});
    Quad(a, b, c, d);
  }
  // Quads between consecutive rows of a grid of rows x cols vertices starting at first.
  void Grid(uint32_t first, int rows, int cols) {
    for (int i = 0; i + 1 < rows; ++i)
      for (int j = 0; j + 1 < cols; ++j) {
        // Rows lie one after another, cols vertices apart. With first 0 and cols 4, cell i = 1, j
        // = 2 gives a = 6 and the quad 6, 7, 11, 10.
        uint32_t a = first + i * cols + j;
        Quad(a, a + 1, a + cols + 1, a + cols);
      }
  }
  // A flat disc of radius at height y facing n.y (+1 or -1).
  void Disc(float radius, float y, float ny, int segments) {
    Vec3 n{0, ny, 0};
    uint32_t centre = V({0, y, 0}, n, {0.5f, 0.5f});
    // Taken after the centre vertex is added, so the rim indices are right however many vertices
    // the mesh already holds.
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    // The rim has segments + 1 vertices, the last back at the starting angle, so the fan below can
    // use first + j + 1 without wrapping.
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * j / segments;
      float c = std::cos(phi), s = std::sin(phi);
      V({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < segments; ++j) Tri(centre, first + j, first + j + 1);
  }
  // Call it after the last vertex, since the bounds are computed here. The mesh is shared with the
  // builder, not copied.
  MeshRef Done() {
    m->RecalculateBounds();
    return m;
  }
};

int AtLeast(int v, int lo) {
  return v < lo ? lo : v;
}

// Unit icosphere: positions on the unit sphere and outward triangles.
void UnitIcosphere(int subdivisions, std::vector<Vec3>& pos, std::vector<uint32_t>& tris) {
  // The golden ratio: with it, the twelve corners below are those of a regular icosahedron, all
  // equally far from the centre before they are normalised.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  pos = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : pos) p = p.Normalized();
  tris = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
          3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
  for (int s = 0; s < subdivisions; ++s) {
    // Midpoints are remembered per edge, smaller index first, so the two triangles on an edge get
    // the same new vertex. Rock depends on this sharing: separate copies would be moved by
    // different amounts and open cracks.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
    auto Mid = [&](uint32_t a, uint32_t b) {
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      pos.push_back(((pos[a] + pos[b]) * 0.5f).Normalized());
      uint32_t i = static_cast<uint32_t>(pos.size() - 1);
      mid[key] = i;
      return i;
    };
    std::vector<uint32_t> next;
    for (size_t i = 0; i < tris.size(); i += 3) {
      uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
      uint32_t ab = Mid(a, b), bc = Mid(b, c), ca = Mid(c, a);
      // Three corner triangles and the middle one replace each triangle, in the parent's winding.
      // The count is 20 * 4^s: two subdivisions give 320 triangles on 162 vertices.
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    tris.swap(next);
  }
  // Wind every face outward (the solid is convex and centred).
  for (size_t i = 0; i < tris.size(); i += 3) {
    // With the solid centred on the origin, a + b + c points outward through the face, so it
    // serves as the reference direction.
    Vec3 a = pos[tris[i]], b = pos[tris[i + 1]], c = pos[tris[i + 2]];
    if (Vec3::Dot(Vec3::Cross(b - a, c - a), a + b + c) < 0) std::swap(tris[i + 1], tris[i + 2]);
  }
}

Vec2 SphericalUv(Vec3 d) {
  // Expects a unit direction. u is the angle around the y axis and v runs from 0 at -y to 1 at +y;
  // (1, 0, 0) maps to (0.5, 0.5). The clamp keeps acos from returning NaN when rounding pushes d.y
  // slightly past 1.
  return {std::atan2(d.z, d.x) / (2 * kPi) + 0.5f, 1.0f - std::acos(Clamp(d.y, -1, 1)) / kPi};
}

// Determinant of the upper-left 3x3 part, so translation has no effect. Combine needs only its
// sign, which is negative for a mirroring transform.
float Det3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// names and defaults run in parallel, and build reads p by fixed position without checking its
// length. A new parameter therefore has to be added to both lists and to the lambda in the same
// order. build is a plain function pointer, so the lambdas cannot capture anything.
struct PrimitiveInfo {
  std::vector<std::string> names;
  std::vector<float> defaults;
  MeshRef (*build)(const std::vector<float>& p);
};

const std::map<std::string, PrimitiveInfo>& Table() {
  // Built on the first call and kept until the program ends, so references handed out by
  // ParamNames and ParamDefaults stay valid. Whole-number parameters travel as floats and are
  // truncated by the casts: 12.9 segments become 12.
  static const std::map<std::string, PrimitiveInfo> t = {
      {"Cube", {{"size"}, {1}, [](const std::vector<float>& p) { return Primitives::Cube(p[0]); }}},
      {"Box",
       {{"x", "y", "z"},
        {1, 1, 1},
        [](const std::vector<float>& p) {
          return Primitives::Box({p[0], p[1], p[2]});
        }}},
      {"Sphere",
       {{"radius", "segments", "rings"},
        {0.5f, 12, 8},
        [](const std::vector<float>& p) {
          return Primitives::Sphere(p[0], static_cast<int>(p[1]), static_cast<int>(p[2]));
        }}},
      {"Icosphere",
       {{"radius", "subdivisions"},
        {0.5f, 1},
        [](const std::vector<float>& p) { return Primitives::Icosphere(p[0], static_cast<int>(p[1])); }}},
      {"Cylinder",
       {{"radius", "height", "segments"},
        {0.5f, 1, 12},
        [](const std::vector<float>& p) {
          return Primitives::Cylinder(p[0], p[1], static_cast<int>(p[2]));
        }}},
      {"Cone",
       {{"radius", "height", "segments"},
        {0.5f, 1, 12},
        [](const std::vector<float>& p) { return Primitives::Cone(p[0], p[1], static_cast<int>(p[2])); }}},
      {"Capsule",
       {{"radius", "height", "segments", "rings"},
        {0.5f, 2, 12, 4},
        [](const std::vector<float>& p) {
          return Primitives::Capsule(p[0], p[1], static_cast<int>(p[2]), static_cast<int>(p[3]));
        }}},
      {"Plane",
       {{"width", "depth", "segmentsX", "segmentsZ"},
        {1, 1, 1, 1},
        [](const std::vector<float>& p) {
          return Primitives::Plane(p[0], p[1], static_cast<int>(p[2]), static_cast<int>(p[3]));
        }}},
      {"Quad",
       {{"width", "height"},
        {1, 1},
        [](const std::vector<float>& p) { return Primitives::Quad(p[0], p[1]); }}},
      {"Ring",
       {{"inner", "outer", "segments"},
        {0.4f, 0.5f, 32},
        [](const std::vector<float>& p) { return Primitives::Ring(p[0], p[1], static_cast<int>(p[2])); }}},
      {"Rock",
       {{"radius", "seed", "subdivisions"},
        {0.5f, 1, 1},
        [](const std::vector<float>& p) {
          return Primitives::Rock(p[0], static_cast<uint32_t>(p[1]), static_cast<int>(p[2]));
        }}},
  };
  return t;
}

}  // namespace

MeshRef Primitives::Cube(float size) {
  return Box({size, size, size});
}

MeshRef Primitives::Box(Vec3 size) {
  Builder b;
  // Half extents, as Face measures from the centre: a size of (2, 4, 6) puts the faces at 1, 2 and
  // 3 from the origin. Faces share no vertices, which keeps the edges hard.
  float x = size.x * 0.5f, y = size.y * 0.5f, z = size.z * 0.5f;
  // Half-axes chosen so that each face's texture reads unmirrored from outside.
  b.Face({x, 0, 0}, {0, 0, z}, {0, y, 0}, {1, 0, 0});
  b.Face({-x, 0, 0}, {0, 0, -z}, {0, y, 0}, {-1, 0, 0});
  b.Face({0, y, 0}, {x, 0, 0}, {0, 0, z}, {0, 1, 0});
  b.Face({0, -y, 0}, {x, 0, 0}, {0, 0, -z}, {0, -1, 0});
  b.Face({0, 0, z}, {-x, 0, 0}, {0, y, 0}, {0, 0, 1});
  b.Face({0, 0, -z}, {x, 0, 0}, {0, y, 0}, {0, 0, -1});
  return b.Done();
}

MeshRef Primitives::Sphere(float radius, int segments, int rings) {
  segments = AtLeast(segments, 3);
  rings = AtLeast(rings, 2);
  Builder b;
  for (int i = 0; i <= rings; ++i) {
    float theta = kPi * i / rings;
    // The last column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the closing strip. Every row, poles included, has segments + 1
    // vertices, as Grid requires.
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * j / segments;
      Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      b.V(d * radius, d, {static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings});
    }
  }
  b.Grid(0, rings + 1, segments + 1);
  return b.Done();
}

MeshRef Primitives::Icosphere(float radius, int subdivisions) {
  std::vector<Vec3> pos;
  std::vector<uint32_t> tris;
  // Each level multiplies the triangles by four, so the limit of 5 caps the mesh at 20480.
  // Negative values give the plain icosahedron.
  UnitIcosphere(Clamp(static_cast<float>(subdivisions), 0, 5), pos, tris);
  Builder b;
  for (Vec3 d : pos) b.V(d * radius, d, SphericalUv(d));
  for (size_t i = 0; i < tris.size(); i += 3) b.Tri(tris[i], tris[i + 1], tris[i + 2]);
  return b.Done();
}

MeshRef Primitives::Cylinder(float radius, float height, int segments) {
  segments = AtLeast(segments, 3);
  Builder b;
  float h = height * 0.5f;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * j / segments;
      Vec3 n{std::cos(phi), 0, std::sin(phi)};
      b.V({n.x * radius, i == 0 ? -h : h, n.z * radius}, n,
          {static_cast<float>(j) / segments, static_cast<float>(i)});
    }
  // The side must be added first because Grid starts at vertex 0. The caps bring their own rim
  // vertices, since their normals are perpendicular to those of the side.
  b.Grid(0, 2, segments + 1);
  b.Disc(radius, h, 1, segments);
  b.Disc(radius, -h, -1, segments);
  return b.Done();
}

MeshRef Primitives::Cone(float radius, float height, int segments) {
  segments = AtLeast(segments, 3);
  Builder b;
  float h = height * 0.5f;
  // Side normals lean up by the slope so that the shading reads round.
  float len = std::sqrt(height * height + radius * radius);
  // For radius 3 and height 4, len is 5 and the normal leans (0.8 outward, 0.6 up), at right
  // angles to the slope. When both are zero, the fallback avoids dividing by zero.
  float ny = len > 0 ? radius / len : 0, nr = len > 0 ? height / len : 1;
  for (int j = 0; j < segments; ++j) {
    float p0 = 2 * kPi * j / segments, p1 = 2 * kPi * (j + 1) / segments, pm = (p0 + p1) * 0.5f;
    uint32_t a = b.V({radius * std::cos(p0), -h, radius * std::sin(p0)},
                     {nr * std::cos(p0), ny, nr * std::sin(p0)}, {static_cast<float>(j) / segments, 0});
    uint32_t c = b.V({radius * std::cos(p1), -h, radius * std::sin(p1)},
                     {nr * std::cos(p1), ny, nr * std::sin(p1)}, {static_cast<float>(j + 1) / segments, 0});
    // The tip has no single normal, so each segment gets its own apex vertex with the normal and u
    // of the segment's middle.
    uint32_t apex = b.V({0, h, 0}, {nr * std::cos(pm), ny, nr * std::sin(pm)}, {(j + 0.5f) / segments, 1});
    b.Tri(a, c, apex);
  }
  b.Disc(radius, -h, -1, segments);
  return b.Done();
}

MeshRef Primitives::Capsule(float radius, float height, int segments, int rings) {
  segments = AtLeast(segments, 3);
  rings = AtLeast(rings, 1);
  Builder b;
  // height includes both caps, so c is half the straight part: radius 0.5 and height 2 give 0.5. A
  // height below twice the radius yields a sphere, and total is then the diameter rather than
  // height.
  float c = std::max(0.0f, height * 0.5f - radius);
  float total = 2 * (c + radius);
  // Rows: the upper hemisphere down to its equator, then the lower one from its equator.
  int rows = 0;
  // Both halves include the equator, at +c and -c, so the strip between those two rows forms the
  // straight wall. With c = 0 the rows coincide and Tri drops that strip. rows ends at 2 * (rings
  // + 1), the count Grid needs.
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i <= rings; ++i, ++rows) {
      float theta =
          kPi * 0.5f * (half == 0 ? static_cast<float>(i) / rings : 1.0f + static_cast<float>(i) / rings);
      float offset = half == 0 ? c : -c;
      for (int j = 0; j <= segments; ++j) {
        float phi = 2 * kPi * j / segments;
        Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        Vec3 p = d * radius + Vec3{0, offset, 0};
        // v follows height rather than angle, so the texture is not squeezed into the caps: with
        // the sizes above, the upper equator at y = 0.5 gets v = 0.75.
        b.V(p, d, {static_cast<float>(j) / segments, total > 0 ? 0.5f + p.y / total : 0.5f});
      }
    }
  b.Grid(0, rows, segments + 1);
  return b.Done();
}

MeshRef Primitives::Plane(float width, float depth, int segmentsX, int segmentsZ) {
  segmentsX = AtLeast(segmentsX, 1);
  segmentsZ = AtLeast(segmentsZ, 1);
  Builder b;
  for (int i = 0; i <= segmentsZ; ++i)
    for (int j = 0; j <= segmentsX; ++j) {
      float u = static_cast<float>(j) / segmentsX, v = static_cast<float>(i) / segmentsZ;
      // Centred on the origin: a width of 2 spans x from -1 to 1. Rows advance along z and columns
      // along x, matching the Grid call.
      b.V({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
    }
  b.Grid(0, segmentsZ + 1, segmentsX + 1);
  return b.Done();
}

MeshRef Primitives::Quad(float width, float height) {
  Builder b;
  // One-sided, facing -z, with u growing along +x and v along +y.
  b.Face({0, 0, 0}, {width * 0.5f, 0, 0}, {0, height * 0.5f, 0}, {0, 0, -1});
  return b.Done();
}

MeshRef Primitives::Ring(float innerRadius, float outerRadius, int segments) {
  segments = AtLeast(segments, 3);
  Builder b;
  // Scales positions so that the outer edge just reaches the texture's border. With radii 0.4 and
  // 0.5, s is 1 and the points on the +x axis get u = 0.9 and 1.
  float s = outerRadius > 0 ? 0.5f / outerRadius : 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * j / segments;
      float r = i == 0 ? innerRadius : outerRadius;
      Vec3 p{r * std::cos(phi), 0, r * std::sin(phi)};
      b.V(p, {0, 1, 0}, {0.5f + p.x * s, 0.5f + p.z * s});
    }
  b.Grid(0, 2, segments + 1);
  return b.Done();
}

MeshRef Primitives::Rock(float radius, uint32_t seed, int subdivisions) {
  std::vector<Vec3> pos;
  std::vector<uint32_t> tris;
  UnitIcosphere(Clamp(static_cast<float>(subdivisions), 0, 4), pos, tris);
  // Radial noise keeps every face outward: a positive scale of each vertex along its own direction
  // cannot flip the sign of p0 . (p1 x p2).
  Random rnd(seed);
  // The noise is applied while corners are still shared, before the faces are split below, so
  // neighbouring faces move together and the rock stays closed. One number is drawn per vertex in
  // index order, which makes the shape depend on the order of pos as well as on the seed.
  for (Vec3& p : pos) {
    float f = rnd.Range(0.78f, 1.18f);
    p = Vec3{p.x * f, p.y * f * 0.72f, p.z * f} * radius;
  }
  Builder b;
  for (size_t i = 0; i < tris.size(); i += 3) {
    Vec3 p0 = pos[tris[i]], p1 = pos[tris[i + 1]], p2 = pos[tris[i + 2]];
    // One normal for all three corners gives flat facets, hence separate vertices per face. As it
    // comes from the triangle's own winding, Tri has nothing to correct it by, and the outward
    // order set in UnitIcosphere is essential.
    Vec3 n = Vec3::Cross(p1 - p0, p2 - p0).Normalized();
    uint32_t a = b.V(p0, n, SphericalUv(p0.Normalized()));
    uint32_t c = b.V(p1, n, SphericalUv(p1.Normalized()));
    uint32_t d = b.V(p2, n, SphericalUv(p2.Normalized()));
    b.Tri(a, c, d);
  }
  return b.Done();
}

MeshRef Primitives::Combine(const std::vector<CombinePart>& parts) {
  auto out = std::make_shared<Mesh>();
  // An optional attribute is written for all vertices as soon as one part has it, because these
  // arrays must stay as long as the vertex array. Parts lacking it are padded below with zero uv,
  // white or bone 0.
  bool anyUv = false, anyColor = false, anyBone = false;
  for (auto& p : parts) {
    if (!p.mesh) continue;
    anyUv |= !p.mesh->uv.empty();
    anyColor |= p.color.has_value() || !p.mesh->colors.empty();
    anyBone |= p.bone >= 0 || !p.mesh->boneIndices.empty();
  }
  // Combined meshes are the big ones (whole rider bodies, scenery pieces): sized once, they carry
  // no growth slack for as long as they live.
  size_t vertexCount = 0;
  for (auto& p : parts)
    if (p.mesh) vertexCount += p.mesh->vertices.size();
  out->vertices.reserve(vertexCount);
  out->normals.reserve(vertexCount);
  if (anyUv) out->uv.reserve(vertexCount);
  if (anyColor) out->colors.reserve(vertexCount);
  if (anyBone) out->boneIndices.reserve(vertexCount);
  for (auto& p : parts) {
    if (!p.mesh) continue;
    const Mesh& src = *p.mesh;
    // Declared outside the block so that the clone outlives the normals pointer into it. The
    // source mesh is const and may be used elsewhere, so missing normals are computed on the
    // clone.
    MeshRef withNormals;
    const std::vector<Vec3>* normals = &src.normals;
    if (src.normals.size() != src.vertices.size()) {
      withNormals = src.Clone();
      withNormals->RecalculateNormals();
      normals = &withNormals->normals;
    }
    // Read before this part's vertices are appended. If 24 vertices are already there, the part's
    // index 3 becomes 27.
    const uint32_t base = static_cast<uint32_t>(out->vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling. Stretching x by 2
    // turns the normal (1, 1, 0) into (0.5, 1, 0), still at right angles to the stretched edge (2,
    // -1, 0). Length is not kept, hence the normalising below.
    const Mat4 normalMatrix = p.transform.Inverse().Transposed();
    for (size_t i = 0; i < src.vertices.size(); ++i) {
      out->vertices.push_back(p.transform.MultiplyPoint3x4(src.vertices[i]));
      out->normals.push_back(normalMatrix.MultiplyVector((*normals)[i]).Normalized());
      if (anyUv) out->uv.push_back(i < src.uv.size() ? src.uv[i] : Vec2{});
      if (anyColor)
        out->colors.push_back(p.color ? *p.color : (i < src.colors.size() ? src.colors[i] : Rgba::White()));
      if (anyBone)
        out->boneIndices.push_back(p.bone >= 0 ? static_cast<uint16_t>(p.bone)
                                               : (i < src.boneIndices.size() ? src.boneIndices[i] : 0));
    }
    const int target = std::max(0, p.submesh);
    // All submeshes of the source go into this one target. A first part aimed at submesh 2 creates
    // 0, 1 and 2, and the unused ones stay empty. dst is bound only after the resize, which can
    // move the elements.
    if (static_cast<int>(out->submeshes.size()) <= target) out->submeshes.resize(target + 1);
    auto& dst = out->submeshes[target];
    // A mirroring placement turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = Det3(p.transform) < 0;
    for (auto& s : src.submeshes)
      for (size_t i = 0; i + 2 < s.size(); i += 3) {
        uint32_t a = base + s[i], b = base + s[i + 1], c = base + s[i + 2];
        if (mirrored) std::swap(b, c);
        dst.insert(dst.end(), {a, b, c});
      }
  }
  // With no usable part the result is still a mesh with one empty submesh, not null.
  if (out->submeshes.empty()) out->submeshes.resize(1);
  for (auto& s : out->submeshes) s.shrink_to_fit();
  out->RecalculateBounds();
  return out;
}

MeshRef Primitives::Build(const std::string& name, const std::vector<float>& params) {
  auto it = Table().find(name);
  if (it == Table().end()) return nullptr;
  std::vector<float> p = it->second.defaults;
  // Missing parameters keep their defaults and surplus ones are ignored, so p has the length the
  // generator expects. For "Cone" with only {2}, the result has radius 2, height 1 and 12
  // segments. An unknown name has already returned null.
  for (size_t i = 0; i < p.size() && i < params.size(); ++i) p[i] = params[i];
  return it->second.build(p);
}

const std::vector<std::string>& Primitives::ParamNames(const std::string& name) {
  // Returned by reference for unknown names, so it has to be static; a local vector would leave
  // the caller with a dangling reference.
  static const std::vector<std::string> none;
  auto it = Table().find(name);
  return it == Table().end() ? none : it->second.names;
}

const std::vector<float>& Primitives::ParamDefaults(const std::string& name) {
  static const std::vector<float> none;
  auto it = Table().find(name);
  // Entry i belongs to entry i of ParamNames for the same shape.
  return it == Table().end() ? none : it->second.defaults;
}

}  // namespace morvane
