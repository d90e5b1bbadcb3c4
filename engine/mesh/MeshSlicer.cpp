#include "engine/mesh/MeshSlicer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/PointWelder.h"
#include "engine/mesh/PolygonTriangulator.h"

namespace morvane {

namespace {

// Every point of the cut is a welded point id, and every triangle of both hulls is made of ids:
// the hulls' triangles meet exactly where the source's did, the caps are built from the edges the
// hulls leave open, and whether a hull closes is a matter of counting edges, not of comparing
// floats. What is not topology (normals, uvs, colours) rides along with each triangle corner.

struct Attr {
  Vec3 normal;
  Vec2 uv;
  Rgba color{1, 1, 1, 1};
  uint16_t bone = 0;
  bool operator==(const Attr& o) const {
    return normal == o.normal && uv == o.uv && color.r == o.color.r && color.g == o.color.g &&
           color.b == o.color.b && color.a == o.color.a && bone == o.bone;
  }
};

struct Corner {
  uint32_t id = 0;
  Vec3 pos;  // where this corner is; within a float step or two of its id's point (see Place)
  Attr attr;
};

struct Tri {
  int submesh = 0;
  Corner c[3];
  uint32_t part = 0;   // the piece of surface it belongs to (FindParts)
  uint32_t patch = 0;  // the flat region it belongs to (FindPatches)
};

using IdTri = std::array<uint32_t, 3>;

// A triangle's ids turned so the smallest comes first: the same triangle always reads the same.
IdTri Canonical(uint32_t a, uint32_t b, uint32_t c) {
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

struct IdTriHash {
  size_t operator()(const IdTri& t) const {
    return std::hash<uint64_t>()((uint64_t{t[0]} << 42) ^ (uint64_t{t[1]} << 21) ^ t[2]);
  }
};

struct D3 {
  double x, y, z;
};

D3 ToD(Vec3 v) {
  return {v.x, v.y, v.z};
}
D3 Sub(D3 a, D3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 Scaled(D3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
double Dot(D3 a, D3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(D3 a, D3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3 Unit(D3 a) {
  double m = std::sqrt(Dot(a, a));
  return m > 0 ? D3{a.x / m, a.y / m, a.z / m} : D3{0, 0, 0};
}

uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return PolygonTriangulator::EdgeKey(a, b);
}
uint32_t KeyLow(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
uint32_t KeyHigh(uint64_t key) {
  return static_cast<uint32_t>(key & 0xFFFFFFFFu);
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Edges of a triangle list: the net count of each undirected edge, +1 per walk from its lower id.
using EdgeNet = std::unordered_map<uint64_t, int>;

void AddEdges(EdgeNet& net, uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t v[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const uint32_t from = v[k], to = v[(k + 1) % 3];
    net[EdgeKey(from, to)] += from < to ? 1 : -1;
  }
}
void AddEdges(EdgeNet& net, const Tri& t) {
  AddEdges(net, t.c[0].id, t.c[1].id, t.c[2].id);
}

// The directed edges a net leaves open, sorted so that the same mesh always gives the same loops.
std::vector<std::pair<uint32_t, uint32_t>> OpenEdges(const EdgeNet& net) {
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  for (const auto& [key, k] : net)
    for (int m = 0; m < std::abs(k); ++m)
      edges.emplace_back(k > 0 ? KeyLow(key) : KeyHigh(key), k > 0 ? KeyHigh(key) : KeyLow(key));
  std::sort(edges.begin(), edges.end());
  return edges;
}

struct UnionFind {
  explicit UnionFind(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0u); }
  uint32_t Find(uint32_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  void Join(uint32_t a, uint32_t b) { up[Find(a)] = Find(b); }
  std::vector<uint32_t> up;
};

// Traces directed edges into loops, turning as far left as possible where several edges leave a
// point, so that outlines touching at a point come out apart and a hole touching its outline
// joins it (a loop passing that point twice). Back at its first point, a loop closes only when
// its first edge is the leftmost way on. False when an edge leads nowhere or a loop has under
// three points.
bool TraceLoops(const std::vector<std::pair<uint32_t, uint32_t>>& edges, const std::vector<PlanePoint>& flat,
                std::vector<std::vector<uint32_t>>& loops) {
  std::unordered_map<uint32_t, std::vector<size_t>> out;
  for (size_t e = 0; e < edges.size(); ++e) out[edges[e].first].push_back(e);
  std::vector<bool> used(edges.size(), false);
  auto turn = [&](uint32_t prev, uint32_t cur, size_t e) {
    const PlanePoint a = flat[prev], b = flat[cur], c = flat[edges[e].second];
    const double ix = b.x - a.x, iy = b.y - a.y, ox = c.x - b.x, oy = c.y - b.y;
    return std::atan2(ix * oy - iy * ox, ix * ox + iy * oy);
  };
  for (size_t e0 = 0; e0 < edges.size(); ++e0) {
    if (used[e0]) continue;
    used[e0] = true;
    const uint32_t start = edges[e0].first;
    std::vector<uint32_t> loop{start};
    uint32_t prev = start, cur = edges[e0].second;
    while (true) {
      if (loop.size() > edges.size()) return false;
      size_t pick = edges.size();
      double best = 0;
      for (size_t e : out[cur]) {
        if (used[e]) continue;
        const double t = turn(prev, cur, e);
        if (pick == edges.size() || t > best) {
          best = t;
          pick = e;
        }
      }
      if (cur == start && (pick == edges.size() || turn(prev, cur, e0) >= best)) break;
      if (pick == edges.size()) return false;
      loop.push_back(cur);
      used[pick] = true;
      prev = cur;
      cur = edges[pick].second;
    }
    if (loop.size() < 3) return false;
    loops.push_back(std::move(loop));
  }
  return true;
}

class Cutter {
 public:
  Cutter(const Mesh& src, Vec3 point, Vec3 normal, int capSubmesh)
      : src_(src), point_(ToD(point)), n_(Unit(ToD(normal))), cap_(capSubmesh), welder_(0) {
    nf_ = normal.Normalized();
    if (nf_ == Vec3::Zero())
      nf_ = {static_cast<float>(n_.x), static_cast<float>(n_.y), static_cast<float>(n_.z)};
    offset_ = Vec3::Dot(nf_, point);
    const size_t nv = src.vertices.size();
    hasNormals_ = src.normals.size() == nv;
    hasUv_ = src.uv.size() == nv;
    hasColors_ = src.colors.size() == nv;
    hasBones_ = src.boneIndices.size() == nv;
  }

  std::optional<SlicedMesh> Run() {
    if (Dot(n_, n_) == 0 || !std::isfinite(point_.x + point_.y + point_.z)) return std::nullopt;
    if (!Gather()) return std::nullopt;
    RepairTJunctions();
    FindParts();
    FindPatches();
    if (!Classify()) return std::nullopt;
    for (const Tri& t : tris_) Clip(t);
    if (upper_.empty() || lower_.empty()) return std::nullopt;
    Simplify();
    std::vector<uint32_t> cap;
    if (!Cap(cap)) return std::nullopt;
    // The cap faces out of the lower hull along the normal, and out of the upper one against it.
    std::vector<IdTri> lowCap, upCap;
    for (size_t t = 0; t + 2 < cap.size(); t += 3) {
      lowCap.push_back({cap[t], cap[t + 1], cap[t + 2]});
      upCap.push_back({cap[t], cap[t + 2], cap[t + 1]});
    }
    RemoveFins(upper_, upCap);
    RemoveFins(lower_, lowCap);
    if (!Closes(upper_, upCap) || !Closes(lower_, lowCap)) return std::nullopt;
    if (!sourceFolded_ && (Folded(upper_, upCap) || Folded(lower_, lowCap))) {
      folded_ = true;
      return std::nullopt;
    }
    SlicedMesh out{Build(upper_, upCap, true), Build(lower_, lowCap, false)};
    // A cut that shaves off nothing (or that rounding turned inside out) is no cut.
    const double whole = MeshCheck::Volume(src_);
    const double sign = whole < 0 ? -1 : 1, least = std::fabs(whole) * 1e-7;
    if (sign * MeshCheck::Volume(*out.upper) <= least || sign * MeshCheck::Volume(*out.lower) <= least)
      return std::nullopt;
    return out;
  }

 private:
  // ---- the source ----

  Attr SourceAttr(uint32_t i) const {
    Attr a;
    if (hasNormals_) a.normal = src_.normals[i];
    if (hasUv_) a.uv = src_.uv[i];
    if (hasColors_) a.color = src_.colors[i];
    if (hasBones_) a.bone = src_.boneIndices[i];
    return a;
  }

  Attr Lerp(const Attr& a, const Attr& b, float t) const {
    Attr r;
    if (hasNormals_) r.normal = Vec3::LerpUnclamped(a.normal, b.normal, t).Normalized();
    if (hasUv_) r.uv = a.uv + (b.uv - a.uv) * t;
    if (hasColors_) r.color = Rgba::Lerp(a.color, b.color, t);
    r.bone = t < 0.5f ? a.bone : b.bone;
    return r;
  }

  uint32_t Weld(Vec3 p) {
    uint32_t id = welder_.Id(p);
    if (id >= dist_.size()) {
      dist_.push_back(0);
      onPlane_.push_back(false);
      isCut_.push_back(false);
    }
    return id;
  }

  D3 Pos(uint32_t id) const { return ToD(welder_.Position(id)); }

  // The source's triangles as welded corners. False when there is nothing sound to cut.
  bool Gather() {
    const size_t nv = src_.vertices.size();
    bool any = false;
    Vec3 mn, mx;
    for (const auto& list : src_.submeshes)
      for (uint32_t i : list) {
        if (i >= nv) continue;
        const Vec3 p = src_.vertices[i];
        if (!Finite(p)) return false;
        mn = any ? Vec3::Min(mn, p) : p;
        mx = any ? Vec3::Max(mx, p) : p;
        any = true;
      }
    if (!any) return false;
    tol_ = MeshCheck::WeldTolerance(src_);
    // A piece only a few thousand float steps across is dust: its corners could not be placed
    // apart from each other, let alone cut.
    const Vec3 size = mx - mn;
    if (std::max({size.x, size.y, size.z}) < tol_ * 100) return false;
    snap_ = tol_ * 2;
    welder_ = PointWelder(tol_);
    std::vector<int64_t> ids(nv, -1);
    for (size_t s = 0; s < src_.submeshes.size(); ++s) {
      const auto& list = src_.submeshes[s];
      for (size_t t = 0; t + 2 < list.size(); t += 3) {
        Tri tri;
        tri.submesh = static_cast<int>(s);
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
          const uint32_t i = list[t + k];
          ok = i < nv;
          if (!ok) break;
          if (ids[i] < 0) ids[i] = Weld(src_.vertices[i]);
          tri.c[k] = {static_cast<uint32_t>(ids[i]), src_.vertices[i], SourceAttr(i)};
        }
        if (ok && tri.c[0].id != tri.c[1].id && tri.c[1].id != tri.c[2].id && tri.c[2].id != tri.c[0].id)
          tris_.push_back(tri);
      }
    }
    return !tris_.empty();
  }

  // A vertex lying on another triangle's edge (a T-junction) leaves that edge walked one way
  // only; splitting the edge there gives the source the closed topology it has in space.
  void RepairTJunctions() {
    for (int pass = 0; pass < 3; ++pass) {
      EdgeNet net;
      for (const Tri& t : tris_) AddEdges(net, t);
      std::vector<uint64_t> open;
      std::vector<uint32_t> ends;
      for (const auto& [key, k] : net)
        if (k != 0) {
          open.push_back(key);
          ends.push_back(KeyLow(key));
          ends.push_back(KeyHigh(key));
        }
      if (open.empty() || open.size() > 4096) return;
      std::sort(ends.begin(), ends.end());
      ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
      // Per open edge, the points on it ordered from its lower id.
      std::unordered_map<uint64_t, std::vector<std::pair<double, uint32_t>>> inserts;
      for (uint64_t key : open) {
        const uint32_t a = KeyLow(key), b = KeyHigh(key);
        const D3 pa = Pos(a), ab = Sub(Pos(b), pa);
        const double len2 = Dot(ab, ab);
        if (len2 <= 0) continue;
        for (uint32_t w : ends) {
          if (w == a || w == b) continue;
          const D3 aw = Sub(Pos(w), pa);
          const double s = Dot(aw, ab) / len2;
          if (s <= 0 || s >= 1) continue;
          const D3 off = Sub(aw, Scaled(ab, s));
          if (Dot(off, off) <= tol_ * tol_) inserts[key].emplace_back(s, w);
        }
      }
      if (inserts.empty()) return;
      for (auto& [key, list] : inserts) std::sort(list.begin(), list.end());
      std::vector<Tri> next;
      for (const Tri& t : tris_) SplitAt(t, inserts, next);
      tris_ = std::move(next);
    }
  }

  void SplitAt(const Tri& t,
               const std::unordered_map<uint64_t, std::vector<std::pair<double, uint32_t>>>& inserts,
               std::vector<Tri>& out) const {
    std::vector<Corner> poly;
    int apex = -1;
    for (int k = 0; k < 3; ++k) {
      const Corner& from = t.c[k];
      const Corner& to = t.c[(k + 1) % 3];
      poly.push_back(from);
      auto it = inserts.find(EdgeKey(from.id, to.id));
      if (it == inserts.end()) continue;
      const bool forward = from.id < to.id;
      const auto& list = it->second;
      for (size_t q = 0; q < list.size(); ++q) {
        const auto& [s, w] = forward ? list[q] : list[list.size() - 1 - q];
        poly.push_back(
            {w, welder_.Position(w), Lerp(from.attr, to.attr, static_cast<float>(forward ? s : 1 - s))});
      }
      apex = (k + 2) % 3;  // the corner facing this edge
    }
    if (poly.size() == 3) {
      out.push_back(t);
      return;
    }
    // Fan from the corner facing a split edge: with one split edge no triangle is flat.
    size_t start = 0;
    for (size_t i = 0; i < poly.size(); ++i)
      if (poly[i].id == t.c[apex].id) start = i;
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
      Tri piece = t;
      piece.c[0] = poly[start];
      piece.c[1] = poly[(start + i) % poly.size()];
      piece.c[2] = poly[(start + i + 1) % poly.size()];
      out.push_back(piece);
    }
  }

  // Per undirected edge, the triangles walking it (index * 2 + 1 when walked from its lower id).
  std::unordered_map<uint64_t, std::vector<uint32_t>> EdgeUses() const {
    std::unordered_map<uint64_t, std::vector<uint32_t>> uses;
    for (uint32_t t = 0; t < tris_.size(); ++t)
      for (int k = 0; k < 3; ++k) {
        const uint32_t from = tris_[t].c[k].id, to = tris_[t].c[(k + 1) % 3].id;
        uses[EdgeKey(from, to)].push_back(t * 2 + (from < to ? 1 : 0));
      }
    return uses;
  }

  // Parts: triangles joined across edges that exactly two triangles walk, once each way. The
  // parts of a combined mesh overlap and, cut down far enough, come to share corners and even
  // whole faces; tracing each part's cross-section on its own keeps their caps apart.
  void FindParts() {
    UnionFind parts(tris_.size());
    const auto uses = EdgeUses();
    for (const auto& [key, list] : uses)
      if (list.size() == 2 && (list[0] & 1) != (list[1] & 1)) parts.Join(list[0] / 2, list[1] / 2);
    for (uint32_t t = 0; t < tris_.size(); ++t) tris_[t].part = parts.Find(t);
    for (const auto& [key, list] : uses) sourceFolded_ |= list.size() > 2;
  }

  D3 FaceNormal(const Tri& t) const {
    return Cross(Sub(Pos(t.c[1].id), Pos(t.c[0].id)), Sub(Pos(t.c[2].id), Pos(t.c[0].id)));
  }

  // Flat patches: joined triangles of one submesh in one plane whose corners agree where they
  // meet and whose attributes vary linearly over the plane, such as a cap or a box's face. A cut
  // across a patch adds points along its cut only; they are dropped again (Simplify) so that a
  // piece cut many times does not pile up points along every old cut.
  void FindPatches() {
    const auto uses = EdgeUses();
    std::vector<bool> done(tris_.size(), false);
    std::vector<uint32_t> order(tris_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::vector<double> area(tris_.size());
    for (uint32_t t = 0; t < tris_.size(); ++t) area[t] = Dot(FaceNormal(tris_[t]), FaceNormal(tris_[t]));
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return area[a] > area[b]; });
    for (uint32_t seed : order) {
      if (done[seed]) continue;
      const uint32_t id = static_cast<uint32_t>(flatPatch_.size());
      const D3 normal = Unit(FaceNormal(tris_[seed]));
      const D3 origin = Pos(tris_[seed].c[0].id);
      const double flatTol = snap_ * 2;
      std::vector<uint32_t> members{seed}, stack{seed};
      done[seed] = true;
      while (!stack.empty()) {
        const uint32_t t = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
          const Corner& a = tris_[t].c[k];
          const Corner& b = tris_[t].c[(k + 1) % 3];
          const auto& list = uses.at(EdgeKey(a.id, b.id));
          if (list.size() != 2) continue;
          const uint32_t o = list[0] / 2 == t ? list[1] / 2 : list[0] / 2;
          if (done[o] || tris_[o].submesh != tris_[t].submesh || !SameCorners(tris_[o], a, b)) continue;
          if (Dot(Unit(FaceNormal(tris_[o])), normal) < 0.5) continue;
          bool inPlane = true;
          for (const Corner& c : tris_[o].c)
            inPlane &= std::fabs(Dot(Sub(Pos(c.id), origin), normal)) <= flatTol;
          if (!inPlane) continue;
          done[o] = true;
          members.push_back(o);
          stack.push_back(o);
        }
      }
      for (uint32_t t : members) tris_[t].patch = id;
      flatPatch_.push_back(members.size() > 1 && Linear(members, normal));
      patchNormal_.push_back(normal);
    }
  }

  bool SameCorners(const Tri& t, const Corner& a, const Corner& b) const {
    int matched = 0;
    for (const Corner& c : t.c)
      if ((c.id == a.id && c.attr == a.attr) || (c.id == b.id && c.attr == b.attr)) ++matched;
    return matched == 2;
  }

  // Whether the attributes over a patch follow one linear map, so that dropping points and
  // filling the patch anew leaves its look unchanged.
  bool Linear(const std::vector<uint32_t>& members, D3 normal) const {
    const Tri& ref = tris_[members[0]];
    const D3 p0 = Pos(ref.c[0].id), e1 = Sub(Pos(ref.c[1].id), p0), e2 = Sub(Pos(ref.c[2].id), p0);
    const double d00 = Dot(e1, e1), d01 = Dot(e1, e2), d11 = Dot(e2, e2), den = d00 * d11 - d01 * d01;
    if (den <= 0) return false;
    (void)normal;
    for (uint32_t t : members)
      for (const Corner& c : tris_[t].c) {
        if (c.attr.bone != ref.c[0].attr.bone) return false;
        const D3 q = Sub(Pos(c.id), p0);
        const double q1 = Dot(q, e1), q2 = Dot(q, e2);
        const double l1 = (d11 * q1 - d01 * q2) / den, l2 = (d00 * q2 - d01 * q1) / den, l0 = 1 - l1 - l2;
        auto near = [&](float a0, float a1, float a2, float actual) {
          const double want = l0 * a0 + l1 * a1 + l2 * a2;
          return std::fabs(want - actual) <= 1e-4 * (1 + std::fabs(want));
        };
        const Attr &A = ref.c[0].attr, &B = ref.c[1].attr, &C = ref.c[2].attr;
        for (int i = 0; i < 3; ++i)
          if (!near(A.normal[i], B.normal[i], C.normal[i], c.attr.normal[i])) return false;
        if (!near(A.uv.x, B.uv.x, C.uv.x, c.attr.uv.x) || !near(A.uv.y, B.uv.y, C.uv.y, c.attr.uv.y))
          return false;
        if (!near(A.color.r, B.color.r, C.color.r, c.attr.color.r) ||
            !near(A.color.g, B.color.g, C.color.g, c.attr.color.g) ||
            !near(A.color.b, B.color.b, C.color.b, c.attr.color.b) ||
            !near(A.color.a, B.color.a, C.color.a, c.attr.color.a))
          return false;
      }
    return true;
  }

  // ---- the cut ----

  // Signed distances, snapped to 0 near the plane: a cut point is then never closer to either
  // end of its edge than the snap distance, so it never welds to them. They and the cut points
  // are reckoned in float as they always were, so that a cut the slicer always got right places
  // its points where it always did. False when no point lies clearly on each side.
  bool Classify() {
    bool above = false, below = false;
    for (uint32_t id = 0; id < welder_.size(); ++id) {
      float d = Vec3::Dot(nf_, welder_.Position(id)) - offset_;
      if (std::fabs(d) <= snap_) d = 0;
      dist_[id] = d;
      onPlane_[id] = d == 0;
    }
    for (const Tri& t : tris_)
      for (const Corner& c : t.c) {
        above |= dist_[c.id] > 0;
        below |= dist_[c.id] < 0;
      }
    return above && below;
  }

  static bool PosLess(Vec3 a, Vec3 b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  }

  // The point where the plane crosses the edge between two corners on opposite sides: one id for
  // every triangle along that edge, each placing it from its own corners, interpolated from the
  // end lower by position.
  Corner Cut(const Corner& p, const Corner& q) {
    const bool fromQ = PosLess(q.pos, p.pos);
    const Corner& a = fromQ ? q : p;
    const Corner& b = fromQ ? p : q;
    const float da = Vec3::Dot(nf_, a.pos) - offset_, db = Vec3::Dot(nf_, b.pos) - offset_;
    const float t = da / (da - db);
    const Vec3 at = Vec3::LerpUnclamped(a.pos, b.pos, t);
    const uint64_t key = EdgeKey(p.id, q.id);
    auto it = cuts_.find(key);
    if (it == cuts_.end()) {
      const uint32_t id = Weld(at);
      onPlane_[id] = true;
      isCut_[id] = true;
      it = cuts_.emplace(key, id).first;
    }
    return {it->second, at, Lerp(a.attr, b.attr, t)};
  }

  // Where a corner goes in a hull: where it is when that is within a float step or two of its
  // id's point (the seams of a round mesh, rounding), so that what the cut does not touch stays
  // put to the bit; else at the id's point, where the welding put it.
  Vec3 Place(const Corner& c) const {
    const Vec3 rep = welder_.Position(c.id);
    const float step = 1.2e-7f * std::max({std::fabs(rep.x), std::fabs(rep.y), std::fabs(rep.z)});
    const Vec3 d = c.pos - rep;
    return std::fabs(d.x) <= step && std::fabs(d.y) <= step && std::fabs(d.z) <= step ? c.pos : rep;
  }

  void Emit(std::vector<Tri>& hull, const Tri& from, const Corner& a, const Corner& b, const Corner& c) {
    if (a.id == b.id || b.id == c.id || c.id == a.id) return;  // welded flat
    Tri t = from;
    t.c[0] = a;
    t.c[1] = b;
    t.c[2] = c;
    hull.push_back(t);
  }

  double Area(const Corner& a, const Corner& b, const Corner& c) const {
    const D3 x = Cross(Sub(Pos(b.id), Pos(a.id)), Sub(Pos(c.id), Pos(a.id)));
    return Dot(x, x);
  }

  void EmitPolygon(std::vector<Tri>& hull, const Tri& from, const Corner* p, size_t count) {
    if (count == 3) return Emit(hull, from, p[0], p[1], p[2]);
    if (count != 4) return;
    // Of the two diagonals, the one whose thinner triangle is fatter.
    const double first = std::min(Area(p[0], p[1], p[2]), Area(p[0], p[2], p[3]));
    const double second = std::min(Area(p[1], p[2], p[3]), Area(p[1], p[3], p[0]));
    const int s = second > first ? 1 : 0;
    Emit(hull, from, p[s], p[s + 1], p[s + 2]);
    Emit(hull, from, p[s], p[s + 2], p[(s + 3) % 4]);
  }

  void Clip(const Tri& t) {
    const float d[3] = {dist_[t.c[0].id], dist_[t.c[1].id], dist_[t.c[2].id]};
    if (d[0] == 0 && d[1] == 0 && d[2] == 0) {
      // A face lying in the plane belongs to the hull it bounds: facing along the normal, the
      // solid is below it.
      (Dot(FaceNormal(t), n_) > 0 ? lower_ : upper_).push_back(t);
      return;
    }
    if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0) return upper_.push_back(t);
    if (d[0] <= 0 && d[1] <= 0 && d[2] <= 0) return lower_.push_back(t);
    Corner up[4], low[4];
    size_t nu = 0, nl = 0;
    for (int k = 0; k < 3; ++k) {
      const int j = (k + 1) % 3;
      if (d[k] >= 0) up[nu++] = t.c[k];
      if (d[k] <= 0) low[nl++] = t.c[k];
      if ((d[k] > 0 && d[j] < 0) || (d[k] < 0 && d[j] > 0)) {
        const Corner x = Cut(t.c[k], t.c[j]);
        up[nu++] = x;
        low[nl++] = x;
      }
    }
    EmitPolygon(upper_, t, up, nu);
    EmitPolygon(lower_, t, low, nl);
  }

  // ---- dropping the points a cut adds inside flat patches ----

  // A cut point made on an edge inside a flat patch, and used by that patch alone on both sides,
  // only subdivides the cut's straight run across the patch: both sides of the patch are filled
  // anew without it, so neither the hulls nor the cap carry it.
  void Simplify() {
    const uint32_t kShared = 0xFFFFFFFFu;
    std::unordered_map<uint32_t, uint32_t> owner;  // id -> the one patch using it, or kShared
    for (const std::vector<Tri>* hull : {&upper_, &lower_})
      for (const Tri& t : *hull)
        for (const Corner& c : t.c) {
          if (!isCut_[c.id]) continue;
          auto [it, added] = owner.emplace(c.id, t.patch);
          if (!added && it->second != t.patch) it->second = kShared;
        }
    std::unordered_set<uint32_t> drop;
    std::unordered_set<uint32_t> patches;
    for (const auto& [id, patch] : owner)
      if (patch != kShared && flatPatch_[patch]) {
        drop.insert(id);
        patches.insert(patch);
      }
    if (drop.empty()) return;
    std::vector<uint32_t> sorted(patches.begin(), patches.end());
    std::sort(sorted.begin(), sorted.end());
    // Both sides are filled anew or neither, so the two hulls keep meeting on the same points;
    // one patch after the other, so each refill sees the edges the ones before it made.
    for (uint32_t patch : sorted) {
      std::vector<Tri> up, low;
      if (!Refill(upper_, patch, drop, up) || !Refill(lower_, patch, drop, low)) continue;
      for (auto [hull, fresh] : {std::pair{&upper_, &up}, std::pair{&lower_, &low}}) {
        hull->erase(
            std::remove_if(hull->begin(), hull->end(), [&](const Tri& t) { return t.patch == patch; }),
            hull->end());
        hull->insert(hull->end(), fresh->begin(), fresh->end());
      }
    }
  }

  // The patch's part of a hull filled again from its outline without the dropped points.
  bool Refill(const std::vector<Tri>& hull, uint32_t patch, const std::unordered_set<uint32_t>& drop,
              std::vector<Tri>& out) const {
    EdgeNet net;
    std::unordered_map<uint32_t, Corner> attrs;
    const Tri* sample = nullptr;
    for (const Tri& t : hull)
      if (t.patch == patch) {
        AddEdges(net, t);
        for (const Corner& c : t.c) attrs.emplace(c.id, c);
        sample = &t;
      }
    if (!sample) return true;  // the patch lies wholly on the other side
    const D3 normal = patchNormal_[patch];
    const D3 helper = std::fabs(normal.x) < 0.9 ? D3{1, 0, 0} : D3{0, 1, 0};
    const D3 u = Unit(Cross(helper, normal)), v = Cross(normal, u);
    std::vector<PlanePoint> flat(welder_.size());
    for (const auto& [id, attr] : attrs) {
      const D3 p = Pos(id);
      flat[id] = {Dot(p, u), Dot(p, v)};
    }
    std::vector<std::vector<uint32_t>> loops;
    if (!TraceLoops(OpenEdges(net), flat, loops)) return false;
    for (auto& loop : loops) {
      loop.erase(std::remove_if(loop.begin(), loop.end(), [&](uint32_t id) { return drop.count(id) > 0; }),
                 loop.end());
      if (loop.size() < 3) return false;
    }
    // Edges the rest of the hull has: a new diagonal along one would put three triangles on it.
    std::unordered_set<uint64_t> taken;
    for (const Tri& t : hull)
      if (t.patch != patch)
        for (int k = 0; k < 3; ++k)
          if (attrs.count(t.c[k].id) && attrs.count(t.c[(k + 1) % 3].id))
            taken.insert(EdgeKey(t.c[k].id, t.c[(k + 1) % 3].id));
    const std::unordered_set<uint64_t> had = taken;
    const std::vector<uint32_t> tris = PolygonTriangulator::Triangulate(flat, loops, {}, &taken);
    // No diagonal along an edge the rest of the hull has: that would make three triangles on it,
    // and the patch is better left as it was.
    std::unordered_set<uint64_t> outline;
    for (const auto& loop : loops)
      for (size_t k = 0; k < loop.size(); ++k) outline.insert(EdgeKey(loop[k], loop[(k + 1) % loop.size()]));
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const uint64_t key = EdgeKey(tris[i + k], tris[i + (k + 1) % 3]);
        if (had.count(key) && !outline.count(key)) return false;
      }
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      Tri t = *sample;
      for (int k = 0; k < 3; ++k) t.c[k] = attrs.at(tris[i + k]);
      out.push_back(t);
    }
    return true;
  }

  // ---- the cap ----

  bool OnPlane(uint64_t key) const { return onPlane_[KeyLow(key)] && onPlane_[KeyHigh(key)]; }

  // The cap, seen from above (the lower hull's outward side): triangles of ids. False when the
  // edges the cut leaves open do not close into loops.
  bool Cap(std::vector<uint32_t>& cap) {
    const D3 helper = std::fabs(n_.x) < 0.9 ? D3{1, 0, 0} : D3{0, 1, 0};
    u_ = Unit(Cross(helper, n_));  // the plane's own frame, u x v = n: counter-clockwise faces along n
    v_ = Cross(n_, u_);
    flat_.assign(welder_.size(), PlanePoint{});
    for (uint32_t id = 0; id < welder_.size(); ++id)
      if (onPlane_[id]) {
        const D3 p = Sub(Pos(id), point_);
        flat_[id] = {Dot(p, u_), Dot(p, v_)};
      }
    std::vector<std::vector<uint32_t>> loops;
    std::vector<int> groups;
    if (!PartLoops(true, loops, groups)) {
      loops.clear();
      groups.clear();
      if (!PartLoops(false, loops, groups)) return false;
    }
    if (loops.empty()) return true;  // a section that cancels out
    // Edges either hull already has on the plane: a cap diagonal along one would make a third
    // triangle on it.
    std::unordered_set<uint64_t> taken;
    for (const std::vector<Tri>* hull : {&lower_, &upper_})
      for (const Tri& t : *hull)
        for (int k = 0; k < 3; ++k) {
          const uint32_t a = t.c[k].id, b = t.c[(k + 1) % 3].id;
          if (onPlane_[a] && onPlane_[b]) taken.insert(EdgeKey(a, b));
        }
    cap = PolygonTriangulator::Triangulate(flat_, loops, groups, &taken);
    return true;
  }

  // The loops of the cap, part by part or (byPart false) of all parts as one.
  bool PartLoops(bool byPart, std::vector<std::vector<uint32_t>>& loops, std::vector<int>& groups) {
    std::map<uint32_t, EdgeNet> low, up;
    for (const Tri& t : lower_) AddEdges(low[byPart ? t.part : 0], t);
    for (const Tri& t : upper_) AddEdges(up[byPart ? t.part : 0], t);
    for (const auto& [part, net] : up)
      for (const auto& [key, k] : net)
        if (k != 0 && OnPlane(key) && !low.count(part)) return false;
    for (auto& [part, net] : low) {
      // The cap walks the lower hull's open edges the other way round; the upper hull's must be
      // the very same edges, walked as the lower hull walks them.
      EdgeNet& other = up[part];
      EdgeNet capNet;
      for (const auto& [key, k] : net) {
        if (k == 0 || !OnPlane(key)) continue;
        auto it = other.find(key);
        if (it == other.end() || it->second != -k) return false;
        capNet[key] = -k;
      }
      for (const auto& [key, k] : other)
        if (k != 0 && OnPlane(key) && net.find(key) == net.end()) return false;
      if (capNet.empty()) continue;
      std::vector<std::pair<uint32_t, uint32_t>> edges = OpenEdges(capNet);
      if (!JoinGaps(edges)) return false;
      if (!TraceLoops(edges, flat_, loops)) return false;
      groups.resize(loops.size(), static_cast<int>(part));
    }
    return true;
  }

  // Chains that stop short of closing (a crack in the source) are joined where an end meets a
  // start within a small distance. False when ends are left over.
  bool JoinGaps(std::vector<std::pair<uint32_t, uint32_t>>& edges) {
    std::map<uint32_t, int> balance;  // out minus in
    for (auto [from, to] : edges) {
      ++balance[from];
      --balance[to];
    }
    std::vector<uint32_t> sinks, sources;
    for (const auto& [id, b] : balance) {
      for (int k = 0; k < b; ++k) sources.push_back(id);
      for (int k = 0; k > b; --k) sinks.push_back(id);
    }
    if (sinks.empty()) return true;
    const double reach = tol_ * 64;
    for (uint32_t s : sinks) {
      size_t best = sources.size();
      double bestD = reach * reach;
      for (size_t k = 0; k < sources.size(); ++k) {
        const D3 d = Sub(Pos(sources[k]), Pos(s));
        const double d2 = Dot(d, d);
        if (d2 <= bestD) {
          bestD = d2;
          best = k;
        }
      }
      if (best == sources.size()) return false;
      edges.emplace_back(s, sources[best]);
      sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return true;
  }

  // Two triangles on the same three points facing opposite ways enclose nothing: welding points
  // that a cut brings within the tolerance can fold a thin corner into such a fin (and a face
  // lying in the plane can meet the cap so). Both go, which leaves every edge's count as it was.
  static void RemoveFins(std::vector<Tri>& sides, std::vector<IdTri>& cap) {
    std::unordered_map<IdTri, std::vector<size_t>, IdTriHash> seen;  // sides first, then the cap
    const size_t total = sides.size() + cap.size();
    auto ids = [&](size_t i) {
      if (i < sides.size()) return Canonical(sides[i].c[0].id, sides[i].c[1].id, sides[i].c[2].id);
      const IdTri& t = cap[i - sides.size()];
      return Canonical(t[0], t[1], t[2]);
    };
    std::vector<bool> gone(total, false);
    bool any = false;
    for (size_t i = 0; i < total; ++i) {
      const IdTri t = ids(i);
      auto it = seen.find({t[0], t[2], t[1]});
      if (it != seen.end() && !it->second.empty()) {
        gone[it->second.back()] = gone[i] = any = true;
        it->second.pop_back();
        continue;
      }
      seen[t].push_back(i);
    }
    if (!any) return;
    size_t keep = 0;
    for (size_t i = 0; i < sides.size(); ++i)
      if (!gone[i]) sides[keep++] = sides[i];
    sides.resize(keep);
    keep = 0;
    for (size_t i = 0; i < cap.size(); ++i)
      if (!gone[total - cap.size() + i]) cap[keep++] = cap[i];
    cap.resize(keep);
  }

  // A plane running exactly along a fold of one part (through the corner edge of a hole, say)
  // leaves that part's surface touching itself there: an edge of four triangles. The parts of a
  // combined mesh may also come to share an edge; that is left as it is.
  static bool Folded(const std::vector<Tri>& sides, const std::vector<IdTri>& cap) {
    std::unordered_map<uint64_t, std::vector<uint32_t>> parts;  // the parts of the sides on an edge
    std::unordered_map<uint64_t, int> count;
    for (const Tri& t : sides)
      for (int k = 0; k < 3; ++k) {
        const uint64_t key = EdgeKey(t.c[k].id, t.c[(k + 1) % 3].id);
        ++count[key];
        parts[key].push_back(t.part);
      }
    for (const IdTri& t : cap)
      for (int k = 0; k < 3; ++k) ++count[EdgeKey(t[k], t[(k + 1) % 3])];
    for (const auto& [key, n] : count) {
      if (n <= 2) continue;
      const auto& p = parts[key];
      if (std::all_of(p.begin(), p.end(), [&](uint32_t x) { return x == p[0]; })) return true;
    }
    return false;
  }

 public:
  /// Whether the cut was not made because it would have folded a part onto itself.
  bool folded() const { return folded_; }

 private:
  // Every edge the hull leaves open on the plane must be walked by the cap the other way.
  bool Closes(const std::vector<Tri>& hull, const std::vector<IdTri>& cap) const {
    EdgeNet net;
    for (const Tri& t : hull) AddEdges(net, t);
    for (const IdTri& t : cap) AddEdges(net, t[0], t[1], t[2]);
    for (const auto& [key, k] : net)
      if (k != 0 && OnPlane(key)) return false;
    return true;
  }

  // ---- the hull meshes ----

  MeshRef Build(const std::vector<Tri>& hull, const std::vector<IdTri>& cap, bool upper) const {
    auto m = std::make_shared<Mesh>();
    m->name = src_.name;
    m->bindposes = src_.bindposes;  // the hulls bend with the same bones
    m->submeshes.resize(std::max(src_.submeshes.size(), static_cast<size_t>(cap_) + 1));
    // Corners at one point share a vertex when they carry the same attributes.
    std::unordered_map<uint32_t, std::vector<std::pair<Corner, uint32_t>>> made;
    auto vertex = [&](const Corner& c) {
      const Vec3 at = Place(c);
      const Attr& a = c.attr;
      auto& list = made[c.id];
      for (const auto& [other, index] : list)
        if (other.pos == at && other.attr == a) return index;
      const uint32_t index = static_cast<uint32_t>(m->vertices.size());
      m->vertices.push_back(at);
      if (hasNormals_) m->normals.push_back(a.normal);
      if (hasUv_) m->uv.push_back(a.uv);
      if (hasColors_) m->colors.push_back(a.color);
      if (hasBones_) m->boneIndices.push_back(a.bone);
      list.emplace_back(Corner{c.id, at, a}, index);
      return index;
    };
    std::unordered_map<uint32_t, uint16_t> bones;
    for (const Tri& t : hull) {
      auto& list = m->submeshes[t.submesh];
      for (const Corner& c : t.c) {
        list.push_back(vertex(c));
        bones.emplace(c.id, c.attr.bone);
      }
    }
    // The cap's own vertices: flat normals out of the hull, uvs in the plane's frame.
    const Vec3 n{static_cast<float>(n_.x), static_cast<float>(n_.y), static_cast<float>(n_.z)};
    std::unordered_map<uint32_t, uint32_t> capVertex;
    auto capIndex = [&](uint32_t id) {
      auto it = capVertex.find(id);
      if (it != capVertex.end()) return it->second;
      const uint32_t index = static_cast<uint32_t>(m->vertices.size());
      m->vertices.push_back(welder_.Position(id));
      if (hasNormals_) m->normals.push_back(upper ? -n : n);
      if (hasUv_) m->uv.push_back({static_cast<float>(flat_[id].x), static_cast<float>(flat_[id].y)});
      if (hasColors_) m->colors.push_back(Rgba::White());
      if (hasBones_) {
        auto b = bones.find(id);
        m->boneIndices.push_back(b == bones.end() ? 0 : b->second);
      }
      capVertex[id] = index;
      return index;
    };
    auto& list = m->submeshes[cap_];
    for (const IdTri& t : cap)
      for (uint32_t id : t) list.push_back(capIndex(id));
    if (!hasNormals_) m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
  }

  const Mesh& src_;
  D3 point_, n_, u_{}, v_{};
  Vec3 nf_;
  float offset_ = 0;
  int cap_;
  bool hasNormals_ = false, hasUv_ = false, hasColors_ = false, hasBones_ = false;
  double tol_ = 0, snap_ = 0;
  bool sourceFolded_ = false, folded_ = false;
  PointWelder welder_;
  std::vector<float> dist_;
  std::vector<bool> onPlane_, isCut_;
  std::vector<PlanePoint> flat_;
  std::vector<Tri> tris_, upper_, lower_;
  std::vector<bool> flatPatch_;
  std::vector<D3> patchNormal_;
  std::unordered_map<uint64_t, uint32_t> cuts_;
};

}  // namespace

std::optional<SlicedMesh> MeshSlicer::Slice(const Mesh& mesh, Vec3 point, Vec3 normal, int capSubmesh) {
  if (capSubmesh < 0) capSubmesh = static_cast<int>(mesh.submeshes.size());
  Cutter cutter(mesh, point, normal, capSubmesh);
  auto cut = cutter.Run();
  if (cut || !cutter.folded()) return cut;
  // Moved off the fold by a hair (a few weld tolerances, out of sight), the plane cuts cleanly.
  const Vec3 hair = normal.Normalized() * static_cast<float>(MeshCheck::WeldTolerance(mesh) * 8);
  for (Vec3 moved : {point + hair, point - hair})
    if ((cut = Cutter(mesh, moved, normal, capSubmesh).Run())) return cut;
  return std::nullopt;
}

}  // namespace morvane
