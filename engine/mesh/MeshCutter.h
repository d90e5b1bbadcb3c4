// The slicer's working parts, shared by its source files and by nothing outside engine/mesh.
//
// Every point of the cut is a welded point id, and every triangle of both hulls is made of ids:
// the hulls' triangles meet exactly where the source's did, the caps are built from the edges the
// hulls leave open, and whether a hull closes is a matter of counting edges, not of comparing
// floats. What is not topology (normals, uvs, colours) rides along with each triangle corner.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/PointWelder.h"
#include "engine/mesh/PolygonTriangulator.h"

namespace morvane::meshcut {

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
  Vec3 pos;  // where this corner is: at its id's point, or a float step or so off it (see Build)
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
inline IdTri Canonical(uint32_t a, uint32_t b, uint32_t c) {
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

inline D3 ToD(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline D3 Sub(D3 a, D3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3 Scaled(D3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(D3 a, D3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline D3 Cross(D3 a, D3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline D3 Unit(D3 a) {
  double m = std::sqrt(Dot(a, a));
  return m > 0 ? D3{a.x / m, a.y / m, a.z / m} : D3{0, 0, 0};
}

inline uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return PolygonTriangulator::EdgeKey(a, b);
}
inline uint32_t KeyLow(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
inline uint32_t KeyHigh(uint64_t key) {
  return static_cast<uint32_t>(key & 0xFFFFFFFFu);
}

inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Edges of a triangle list: the net count of each undirected edge, +1 per walk from its lower id.
using EdgeNet = std::unordered_map<uint64_t, int>;

inline void AddEdges(EdgeNet& net, uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t v[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const uint32_t from = v[k], to = v[(k + 1) % 3];
    net[EdgeKey(from, to)] += from < to ? 1 : -1;
  }
}
inline void AddEdges(EdgeNet& net, const Tri& t) {
  AddEdges(net, t.c[0].id, t.c[1].id, t.c[2].id);
}

// The directed edges a net leaves open, sorted so that the same mesh always gives the same loops.
inline std::vector<std::pair<uint32_t, uint32_t>> OpenEdges(const EdgeNet& net) {
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  for (const auto& [key, k] : net)
    for (int m = 0; m < std::abs(k); ++m)
      edges.emplace_back(k > 0 ? KeyLow(key) : KeyHigh(key), k > 0 ? KeyHigh(key) : KeyLow(key));
  std::sort(edges.begin(), edges.end());
  return edges;
}

// Room handed out in turn from blocks freed all at once: for the nodes of a map that lives no
// longer than one cut. What is given back stays taken until the arena goes.
class Arena {
 public:
  void* Take(size_t bytes, size_t align) {
    size_t at = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || at + bytes > size_) {
      size_ = std::max({size_ * 2, size_t{16384}, bytes});
      blocks_.emplace_back(new unsigned char[size_]);  // aligned for any type
      at = 0;
    }
    used_ = at + bytes;
    return blocks_.back().get() + at;
  }

 private:
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t used_ = 0, size_ = 0;
};

template <class T>
struct ArenaAllocator {
  using value_type = T;
  explicit ArenaAllocator(Arena* a) : arena(a) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}  // the map rebinds it to its nodes
  T* allocate(size_t n) { return static_cast<T*>(arena->Take(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) {}
  template <class U>
  bool operator==(const ArenaAllocator<U>& o) const {
    return arena == o.arena;
  }
  template <class U>
  bool operator!=(const ArenaAllocator<U>& o) const {
    return arena != o.arena;
  }
  Arena* arena;
};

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
                std::vector<std::vector<uint32_t>>& loops);

struct Reading;  // what reading a source made of it, kept for its later cuts

class Cutter {
 public:
  /// A cut of src by the plane through point with normal, the cap going to submesh capSubmesh.
  Cutter(const Mesh& src, Vec3 point, Vec3 normal, int capSubmesh);
  /// The two hulls, or nothing when the cut is not made (see MeshSlicer::Slice).
  std::optional<SlicedMesh> Run();
  /// Whether the cut was not made because it would have folded a part onto itself.
  bool folded() const { return folded_; }
  /// Reads the source now and keeps the reading for its cuts to come (the plane plays no part).
  /// False when there is nothing sound to cut.
  bool ReadAhead();
  /// Whether a reading of the source as it is now was made ahead and is kept.
  bool WasReadAhead() const;

 private:
  // ---- the source ----
  // Gather through FindPatches, or what they made of this same source when it was cut before.
  bool ReadSource();
  bool Read();
  void Restore(const Reading& r);
  std::shared_ptr<const Reading> Keep() const;
  Attr SourceAttr(uint32_t i) const;
  Attr Lerp(const Attr& a, const Attr& b, float t) const;
  uint32_t Weld(Vec3 p);
  D3 Pos(uint32_t id) const { return ToD(welder_.Position(id)); }
  // The source's triangles as welded corners. False when there is nothing sound to cut.
  bool Gather();
  // A vertex lying on another triangle's edge (a T-junction) leaves that edge walked one way
  // only; splitting the edge there gives the source the closed topology it has in space.
  void RepairTJunctions();
  void SplitAt(const Tri& t,
               const std::unordered_map<uint64_t, std::vector<std::pair<double, uint32_t>>>& inserts,
               std::vector<Tri>& out) const;
  // Per undirected edge, how many triangles walk it and the first two of them (index * 2 + 1
  // when walked from its lower id): what parts and patches ask of an edge.
  struct EdgeUse {
    uint32_t count = 0;
    uint32_t first[2] = {0, 0};
  };
  // Its nodes come from the cut's arena: one allocation per edge was most of a cut's.
  using EdgeUseMap = std::unordered_map<uint64_t, EdgeUse, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                        ArenaAllocator<std::pair<const uint64_t, EdgeUse>>>;
  EdgeUseMap EdgeUses() const;
  // Parts: triangles joined across edges that exactly two triangles walk, once each way. The
  // parts of a combined mesh overlap and, cut down far enough, come to share corners and even
  // whole faces; tracing each part's cross-section on its own keeps their caps apart.
  void FindParts(const EdgeUseMap& uses);
  D3 FaceNormal(const Tri& t) const;
  // Flat patches: joined triangles of one submesh in one plane whose corners agree where they
  // meet and whose attributes vary linearly over the plane, such as a cap or a box's face. A cut
  // across a patch adds points along its cut only; they are dropped again (Simplify) so that a
  // piece cut many times does not pile up points along every old cut.
  void FindPatches(const EdgeUseMap& uses);
  bool SameCorners(const Tri& t, const Corner& a, const Corner& b) const;
  // Whether the attributes over a patch follow one linear map, so that dropping points and
  // filling the patch anew leaves its look unchanged.
  bool Linear(const std::vector<uint32_t>& members, D3 normal) const;

  // ---- the cut ----
  // Whether no source point lies strictly on each side of the plane, so that Classify would
  // refuse the cut whatever the reading of the source made of it.
  bool MissesSource() const;
  // Signed distances, snapped to 0 near the plane: a cut point is then never closer to either
  // end of its edge than the snap distance, so it never welds to them. They and the cut points
  // are reckoned in float, like the positions, so that an ordinary cut puts its points to the bit
  // where a plain float cut does. False when no point lies clearly on each side.
  bool Classify();
  static bool PosLess(Vec3 a, Vec3 b);
  // The point where the plane crosses the edge between two corners on opposite sides: one id for
  // every triangle along that edge, each placing it from its own corners, interpolated from the
  // end lower by position.
  Corner Cut(const Corner& p, const Corner& q);
  void Emit(std::vector<Tri>& hull, const Tri& from, const Corner& a, const Corner& b, const Corner& c);
  double Area(const Corner& a, const Corner& b, const Corner& c) const;
  void EmitPolygon(std::vector<Tri>& hull, const Tri& from, const Corner* p, size_t count);
  void Clip(const Tri& t);

  // ---- dropping the points a cut adds inside flat patches ----
  // A cut point made on an edge inside a flat patch, and used by that patch alone on both sides,
  // only subdivides the cut's straight run across the patch: both sides of the patch are filled
  // anew without it, so neither the hulls nor the cap carry it.
  void Simplify();
  // One hull as Simplify fills its patches anew: the triangles of each patch to be filled (by
  // its place in the list of those patches), the triangles at each point (by ranges of `at`
  // from `first`), and the triangles filled in so far.
  struct RefillSide {
    const std::vector<Tri>* hull = nullptr;
    std::vector<std::vector<uint32_t>> members;
    std::vector<uint32_t> first, at;
    std::vector<Tri> fresh;
  };
  // Room per point for Refill, left as it was found: where each point is in the patch's plane,
  // and the place of its corner among the patch's.
  struct RefillScratch {
    std::vector<PlanePoint> flat;
    std::vector<int32_t> cornerAt;
  };
  // The patch's part of a hull filled again from its outline without the dropped points, seeing
  // the hull as it is with the patches in `gone` already filled anew.
  bool Refill(const RefillSide& side, const std::vector<uint32_t>& members, uint32_t patch,
              const std::vector<bool>& drop, const std::vector<bool>& gone, RefillScratch& scratch,
              std::vector<Tri>& out) const;

  // ---- the cap ----
  bool OnPlane(uint64_t key) const { return onPlane_[KeyLow(key)] && onPlane_[KeyHigh(key)]; }
  // The cap, seen from above (the lower hull's outward side): triangles of ids. False when the
  // edges the cut leaves open do not close into loops.
  bool Cap(std::vector<uint32_t>& cap);
  // The loops of the cap, part by part or (byPart false) of all parts as one.
  bool PartLoops(bool byPart, std::vector<std::vector<uint32_t>>& loops, std::vector<int>& groups);
  // Chains that stop short of closing (a crack in the source) are joined where an end meets a
  // start within a small distance. False when ends are left over.
  bool JoinGaps(std::vector<std::pair<uint32_t, uint32_t>>& edges);
  // Two triangles on the same three points facing opposite ways enclose nothing: welding points
  // that a cut brings within the tolerance can fold a thin corner into such a fin (and a face
  // lying in the plane can meet the cap so). Both go, which leaves every edge's count as it was.
  static void RemoveFins(std::vector<Tri>& sides, std::vector<IdTri>& cap);
  // Both read from one sorted list of the hull's and its cap's edge walks. Closes: every edge the
  // hull leaves open on the plane must be walked by the cap the other way. Folded (reckoned when
  // asked): a plane running exactly along a fold of one part (through the corner edge of a hole,
  // say) leaves that part's surface touching itself there, an edge of four triangles. The parts
  // of a combined mesh may also come to share an edge; that is left as it is.
  struct HullEdges {
    bool closes = true;
    bool folded = false;
  };
  HullEdges ReadEdges(const std::vector<Tri>& hull, const std::vector<IdTri>& cap, bool folds) const;

  // ---- the hull meshes ----
  MeshRef Build(const std::vector<Tri>& hull, const std::vector<IdTri>& cap, bool upper) const;

  const Mesh& src_;
  D3 point_, n_, u_{}, v_{};  // the plane, and its own frame once the cap is traced
  Vec3 nf_;                   // the normal and offset the distances are reckoned with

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
  mutable Arena arena_;
};

}  // namespace morvane::meshcut
