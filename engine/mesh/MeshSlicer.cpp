#include "engine/mesh/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/mesh/PolygonTriangulator.h"

namespace morvane {

namespace {

// A point of a hull before it has an index there: a source vertex, or the cut of a source edge.
struct PointRef {
  int32_t vertex = -1;  // >= 0: the source vertex itself
  uint64_t edge = 0;    // otherwise the key of the cut edge
};

struct CutPoint {
  Vec3 pos, normal;
  Vec2 uv;
  Rgba color;
  uint16_t bone = 0;
};

uint64_t EdgeKey(uint32_t i, uint32_t j) {
  if (i > j) std::swap(i, j);
  return (static_cast<uint64_t>(i) << 32) | j;
}

bool PosLess(Vec3 a, Vec3 b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// Merges points closer than a tolerance into one id, so that the cut edges of faces that only
// share positions (split vertices at hard edges) still meet in one cross-section loop.
class Welder {
 public:
  explicit Welder(float tol) : tol_(tol), cell_(tol * 4) {}
  uint32_t Id(Vec3 p, uint16_t bone) {
    int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = grid_.find(Key(cx + dx, cy + dy, cz + dz));
          if (it == grid_.end()) continue;
          for (uint32_t id : it->second)
            if ((points[id] - p).SqrMagnitude() <= tol_ * tol_) return id;
        }
    uint32_t id = static_cast<uint32_t>(points.size());
    points.push_back(p);
    bones.push_back(bone);
    grid_[Key(cx, cy, cz)].push_back(id);
    return id;
  }
  std::vector<Vec3> points;
  std::vector<uint16_t> bones;

 private:
  int64_t Cell(float v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    return (static_cast<uint64_t>(x & 0x1FFFFF) << 42) | (static_cast<uint64_t>(y & 0x1FFFFF) << 21) |
           static_cast<uint64_t>(z & 0x1FFFFF);
  }
  float tol_, cell_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> grid_;
};

class Cutter {
 public:
  Cutter(const Mesh& src, Vec3 point, Vec3 normal, int capSubmesh)
      : src_(src), n_(normal.Normalized()), cap_(capSubmesh), welder_(1) {
    hasNormals_ = src.normals.size() == src.vertices.size();
    hasUv_ = src.uv.size() == src.vertices.size();
    hasColors_ = src.colors.size() == src.vertices.size();
    hasBones_ = src.boneIndices.size() == src.vertices.size();
    offset_ = Vec3::Dot(n_, point);
  }

  std::optional<SlicedMesh> Run() {
    if (n_.SqrMagnitude() == 0 || src_.vertices.empty()) return std::nullopt;
    if (!Classify()) return std::nullopt;
    for (Hull* h : {&upper_, &lower_}) {
      h->remap.assign(src_.vertices.size(), -1);
      h->mesh.submeshes.resize(std::max<size_t>(src_.submeshes.size(), static_cast<size_t>(cap_) + 1));
    }
    for (size_t s = 0; s < src_.submeshes.size(); ++s) {
      const auto& tris = src_.submeshes[s];
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
        if (a >= src_.vertices.size() || b >= src_.vertices.size() || c >= src_.vertices.size()) continue;
        Triangle(static_cast<int>(s), a, b, c);
      }
    }
    if (upper_.triangles == 0 || lower_.triangles == 0) return std::nullopt;
    Cap();
    SlicedMesh out{std::make_shared<Mesh>(), std::make_shared<Mesh>()};
    *out.upper = std::move(upper_.mesh);
    *out.lower = std::move(lower_.mesh);
    for (const MeshRef& m : {out.upper, out.lower}) {
      m->name = src_.name;
      m->bindposes = src_.bindposes;  // the hulls bend with the same bones
      if (!hasNormals_) m->RecalculateNormals();
      m->RecalculateBounds();
    }
    return out;
  }

 private:
  struct Hull {
    Mesh mesh;
    std::vector<int32_t> remap;
    std::unordered_map<uint64_t, uint32_t> cuts;
    size_t triangles = 0;
  };

  // Signed distances, snapped to 0 near the plane; a point on the plane counts as above. False
  // when no vertex lies clearly on each side.
  bool Classify() {
    std::vector<bool> used(src_.vertices.size(), false);
    Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (const auto& tris : src_.submeshes)
      for (uint32_t i : tris)
        if (i < used.size() && !used[i]) {
          used[i] = true;
          mn = Vec3::Min(mn, src_.vertices[i]);
          mx = Vec3::Max(mx, src_.vertices[i]);
        }
    Vec3 ext = mx - mn;
    float size = std::max({ext.x, ext.y, ext.z, 1e-4f});
    float eps = size * 1e-6f;
    welder_ = Welder(size * 1e-5f);
    dist_.assign(src_.vertices.size(), 0);
    bool above = false, below = false;
    for (size_t i = 0; i < src_.vertices.size(); ++i) {
      float d = Vec3::Dot(n_, src_.vertices[i]) - offset_;
      if (std::fabs(d) <= eps) d = 0;
      dist_[i] = d;
      if (!used[i]) continue;
      above |= d > 0;
      below |= d < 0;
    }
    return above && below;
  }

  bool Above(uint32_t i) const { return dist_[i] >= 0; }

  PointRef Cut(uint32_t i, uint32_t j) {
    if (dist_[i] == 0) return {static_cast<int32_t>(i), 0};
    if (dist_[j] == 0) return {static_cast<int32_t>(j), 0};
    uint64_t key = EdgeKey(i, j);
    if (cuts_.find(key) == cuts_.end()) {
      // Interpolate from a fixed end, so faces that share the edge's positions get the same point.
      uint32_t a = i, b = j;
      if (PosLess(src_.vertices[b], src_.vertices[a]) || (src_.vertices[a] == src_.vertices[b] && b < a))
        std::swap(a, b);
      float t = dist_[a] / (dist_[a] - dist_[b]);
      CutPoint p;
      p.pos = Vec3::LerpUnclamped(src_.vertices[a], src_.vertices[b], t);
      if (hasNormals_) p.normal = Vec3::LerpUnclamped(src_.normals[a], src_.normals[b], t).Normalized();
      if (hasUv_) p.uv = src_.uv[a] + (src_.uv[b] - src_.uv[a]) * t;
      if (hasColors_) p.color = Rgba::Lerp(src_.colors[a], src_.colors[b], t);
      if (hasBones_) p.bone = src_.boneIndices[t < 0.5f ? a : b];
      cuts_[key] = p;
    }
    return {-1, key};
  }

  Vec3 Position(PointRef r) const { return r.vertex >= 0 ? src_.vertices[r.vertex] : cuts_.at(r.edge).pos; }
  uint16_t Bone(PointRef r) const {
    if (r.vertex >= 0) return hasBones_ ? src_.boneIndices[r.vertex] : 0;
    return cuts_.at(r.edge).bone;
  }

  uint32_t Index(Hull& h, PointRef r) {
    if (r.vertex >= 0) {
      int32_t& slot = h.remap[r.vertex];
      if (slot < 0) {
        slot = static_cast<int32_t>(h.mesh.vertices.size());
        h.mesh.vertices.push_back(src_.vertices[r.vertex]);
        if (hasNormals_) h.mesh.normals.push_back(src_.normals[r.vertex]);
        if (hasUv_) h.mesh.uv.push_back(src_.uv[r.vertex]);
        if (hasColors_) h.mesh.colors.push_back(src_.colors[r.vertex]);
        if (hasBones_) h.mesh.boneIndices.push_back(src_.boneIndices[r.vertex]);
      }
      return static_cast<uint32_t>(slot);
    }
    auto it = h.cuts.find(r.edge);
    if (it != h.cuts.end()) return it->second;
    const CutPoint& p = cuts_.at(r.edge);
    uint32_t idx = static_cast<uint32_t>(h.mesh.vertices.size());
    h.mesh.vertices.push_back(p.pos);
    if (hasNormals_) h.mesh.normals.push_back(p.normal);
    if (hasUv_) h.mesh.uv.push_back(p.uv);
    if (hasColors_) h.mesh.colors.push_back(p.color);
    if (hasBones_) h.mesh.boneIndices.push_back(p.bone);
    h.cuts[r.edge] = idx;
    return idx;
  }

  void Tri(Hull& h, int s, PointRef a, PointRef b, PointRef c) {
    uint32_t ia = Index(h, a), ib = Index(h, b), ic = Index(h, c);
    if (ia == ib || ib == ic || ic == ia) return;  // a sliver left by a vertex on the plane
    auto& list = h.mesh.submeshes[s];
    list.push_back(ia);
    list.push_back(ib);
    list.push_back(ic);
    ++h.triangles;
  }

  static PointRef V(uint32_t i) { return {static_cast<int32_t>(i), 0}; }

  void Triangle(int s, uint32_t a, uint32_t b, uint32_t c) {
    int up = Above(a) + Above(b) + Above(c);
    if (up == 3) return Tri(upper_, s, V(a), V(b), V(c));
    if (up == 0) return Tri(lower_, s, V(a), V(b), V(c));
    // Turn the corners (keeping the winding) so that a is alone on its side.
    bool loneAbove = up == 1;
    while (Above(a) != loneAbove || Above(b) == loneAbove || Above(c) == loneAbove) {
      uint32_t t = a;
      a = b;
      b = c;
      c = t;
    }
    PointRef ab = Cut(a, b), ca = Cut(c, a);
    Hull& lone = loneAbove ? upper_ : lower_;
    Hull& pair = loneAbove ? lower_ : upper_;
    Tri(lone, s, V(a), ab, ca);
    Tri(pair, s, ab, V(b), V(c));
    Tri(pair, s, ab, V(c), ca);
    // The lower piece's edge on the plane, in its own winding.
    PointRef from = loneAbove ? ca : ab, to = loneAbove ? ab : ca;
    uint32_t wf = welder_.Id(Position(from), Bone(from)), wt = welder_.Id(Position(to), Bone(to));
    if (wf != wt) lowerEdges_.emplace_back(wf, wt);
  }

  // Directed loops of the cap seen from above (the lower hull's outward side): each lower edge
  // on the plane is walked against its face's winding. Edges met in both directions cancel.
  std::vector<std::vector<uint32_t>> Loops() const {
    std::unordered_map<uint64_t, int> net;
    for (auto [f, t] : lowerEdges_) net[EdgeKey(f, t)] += f < t ? 1 : -1;
    size_t count = welder_.points.size();
    std::vector<std::vector<uint32_t>> next(count);
    for (auto [key, k] : net) {
      uint32_t lo = static_cast<uint32_t>(key >> 32), hi = static_cast<uint32_t>(key & 0xFFFFFFFFu);
      // A lower edge lo -> hi becomes the cap edge hi -> lo.
      for (; k > 0; --k) next[hi].push_back(lo);
      for (; k < 0; ++k) next[lo].push_back(hi);
    }
    std::vector<std::vector<uint32_t>> loops;
    std::vector<int> inChain(count, -1);
    for (uint32_t start = 0; start < count; ++start) {
      while (!next[start].empty()) {
        std::vector<uint32_t> chain{start};
        inChain[start] = 0;
        uint32_t cur = start;
        while (!next[cur].empty()) {
          uint32_t to = next[cur].back();
          next[cur].pop_back();
          if (inChain[to] >= 0) {
            // Back at a point of the chain: split off the loop that just closed.
            size_t k = static_cast<size_t>(inChain[to]);
            std::vector<uint32_t> loop(chain.begin() + k, chain.end());
            for (size_t q = k + 1; q < chain.size(); ++q) inChain[chain[q]] = -1;
            chain.resize(k + 1);
            loops.push_back(std::move(loop));
            cur = to;
            continue;
          }
          inChain[to] = static_cast<int>(chain.size());
          chain.push_back(to);
          cur = to;
        }
        // What is left open is a gap in the source surface: it gets no cap.
        for (uint32_t v : chain) inChain[v] = -1;
      }
    }
    return loops;
  }

  void Cap() {
    std::vector<std::vector<uint32_t>> loops = Loops();
    if (loops.empty()) return;
    // A 2D frame of the plane with u x v = n, so counter-clockwise means facing along n.
    Vec3 helper = std::fabs(n_.x) < 0.9f ? Vec3::Right() : Vec3::Up();
    Vec3 u = Vec3::Cross(helper, n_).Normalized();
    Vec3 v = Vec3::Cross(n_, u);
    std::vector<Vec2> flat;
    flat.reserve(welder_.points.size());
    for (const Vec3& p : welder_.points) flat.push_back({Vec3::Dot(p, u), Vec3::Dot(p, v)});
    std::vector<uint32_t> tris = PolygonTriangulator::Triangulate(flat, loops);
    if (tris.empty()) return;
    for (Hull* h : {&lower_, &upper_}) {
      bool lower = h == &lower_;
      std::vector<int32_t> local(welder_.points.size(), -1);
      auto index = [&](uint32_t w) {
        if (local[w] < 0) {
          local[w] = static_cast<int32_t>(h->mesh.vertices.size());
          h->mesh.vertices.push_back(welder_.points[w]);
          if (hasNormals_) h->mesh.normals.push_back(lower ? n_ : -n_);
          if (hasUv_) h->mesh.uv.push_back(flat[w]);
          if (hasColors_) h->mesh.colors.push_back(Rgba::White());
          if (hasBones_) h->mesh.boneIndices.push_back(welder_.bones[w]);
        }
        return static_cast<uint32_t>(local[w]);
      };
      auto& list = h->mesh.submeshes[cap_];
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        uint32_t a = index(tris[t]), b = index(tris[t + 1]), c = index(tris[t + 2]);
        list.push_back(a);
        list.push_back(lower ? b : c);
        list.push_back(lower ? c : b);
      }
    }
  }

  const Mesh& src_;
  Vec3 n_;
  float offset_ = 0;
  int cap_;
  bool hasNormals_ = false, hasUv_ = false, hasColors_ = false, hasBones_ = false;
  std::vector<float> dist_;
  std::unordered_map<uint64_t, CutPoint> cuts_;
  Welder welder_;
  std::vector<std::pair<uint32_t, uint32_t>> lowerEdges_;
  Hull upper_, lower_;
};

}  // namespace

std::optional<SlicedMesh> MeshSlicer::Slice(const Mesh& mesh, Vec3 point, Vec3 normal, int capSubmesh) {
  if (capSubmesh < 0) capSubmesh = static_cast<int>(mesh.submeshes.size());
  return Cutter(mesh, point, normal, capSubmesh).Run();
}

}  // namespace morvane
