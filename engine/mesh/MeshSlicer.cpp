// The cut itself: the steps of a slice, the sides of the plane, clipping, and filling flat patches
// anew. The source is read in MeshCutterSource.cpp; the cap and the hull meshes are made in
// MeshCutterCap.cpp.
#include "engine/mesh/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/MeshCutter.h"

namespace morvane::meshcut {

Cutter::Cutter(const Mesh& src, Vec3 point, Vec3 normal, int capSubmesh)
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

bool Cutter::MissesSource() const {
  // Sides reckoned as Classify reckons them, but without its snap: a point off the plane by the
  // least amount counts here, so this refuses only cuts that Classify would refuse.
  const size_t nv = src_.vertices.size();
  bool over = false, under = false;
  for (const auto& list : src_.submeshes)
    for (uint32_t i : list) {
      if (i >= nv) continue;
      const float d = Vec3::Dot(nf_, src_.vertices[i]) - offset_;
      if (!std::isfinite(d)) return false;  // Gather has its say on such a source
      over |= d > 0;
      under |= d < 0;
      if (over && under) return false;
    }
  return true;
}

std::optional<SlicedMesh> Cutter::Run() {
  if (Dot(n_, n_) == 0 || !std::isfinite(point_.x + point_.y + point_.z)) return std::nullopt;
  // Most cuts of a body's parts pass beside the part. Classify refuses a cut without points on
  // both sides, and its points are source points: such a cut is refused before the source is
  // welded and read.
  if (MissesSource()) return std::nullopt;
  if (!ReadSource()) return std::nullopt;
  if (!Classify()) return std::nullopt;
  cuts_.reserve(tris_.size());
  upper_.reserve(tris_.size());
  lower_.reserve(tris_.size());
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
  const HullEdges up = ReadEdges(upper_, upCap, !sourceFolded_);
  if (!up.closes) return std::nullopt;
  const HullEdges low = ReadEdges(lower_, lowCap, !sourceFolded_);
  if (!low.closes) return std::nullopt;
  if (!sourceFolded_ && (up.folded || low.folded)) {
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

bool Cutter::Classify() {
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

bool Cutter::PosLess(Vec3 a, Vec3 b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

Corner Cutter::Cut(const Corner& p, const Corner& q) {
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

void Cutter::Emit(std::vector<Tri>& hull, const Tri& from, const Corner& a, const Corner& b,
                  const Corner& c) {
  if (a.id == b.id || b.id == c.id || c.id == a.id) return;  // welded flat
  Tri t = from;
  t.c[0] = a;
  t.c[1] = b;
  t.c[2] = c;
  hull.push_back(t);
}

double Cutter::Area(const Corner& a, const Corner& b, const Corner& c) const {
  const D3 x = Cross(Sub(Pos(b.id), Pos(a.id)), Sub(Pos(c.id), Pos(a.id)));
  return Dot(x, x);
}

void Cutter::EmitPolygon(std::vector<Tri>& hull, const Tri& from, const Corner* p, size_t count) {
  if (count == 3) return Emit(hull, from, p[0], p[1], p[2]);
  if (count != 4) return;
  // Of the two diagonals, the one whose thinner triangle is fatter.
  const double first = std::min(Area(p[0], p[1], p[2]), Area(p[0], p[2], p[3]));
  const double second = std::min(Area(p[1], p[2], p[3]), Area(p[1], p[3], p[0]));
  const int s = second > first ? 1 : 0;
  Emit(hull, from, p[s], p[s + 1], p[s + 2]);
  Emit(hull, from, p[s], p[s + 2], p[(s + 3) % 4]);
}

void Cutter::Clip(const Tri& t) {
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

void Cutter::Simplify() {
  constexpr uint32_t kNone = 0xFFFFFFFFu, kShared = 0xFFFFFFFEu;
  std::vector<uint32_t> owner(welder_.size(), kNone);  // per cut point, the one patch using it
  for (const std::vector<Tri>* hull : {&upper_, &lower_})
    for (const Tri& t : *hull)
      for (const Corner& c : t.c) {
        if (!isCut_[c.id]) continue;
        uint32_t& o = owner[c.id];
        if (o == kNone)
          o = t.patch;
        else if (o != t.patch)
          o = kShared;
      }
  std::vector<bool> drop(owner.size(), false);
  std::vector<uint32_t> sorted;
  for (uint32_t id = 0; id < owner.size(); ++id) {
    const uint32_t patch = owner[id];
    if (patch < kShared && flatPatch_[patch]) {
      drop[id] = true;
      sorted.push_back(patch);
    }
  }
  if (sorted.empty()) return;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<int32_t> place(flatPatch_.size(), -1);
  for (size_t i = 0; i < sorted.size(); ++i) place[sorted[i]] = static_cast<int32_t>(i);
  RefillSide sides[2];
  const std::vector<Tri>* hulls[2] = {&upper_, &lower_};
  for (int h = 0; h < 2; ++h) {
    RefillSide& side = sides[h];
    const std::vector<Tri>& hull = *hulls[h];
    side.hull = &hull;
    side.members.resize(sorted.size());
    side.first.assign(welder_.size() + 1, 0);
    for (uint32_t t = 0; t < hull.size(); ++t) {
      if (place[hull[t].patch] >= 0) side.members[place[hull[t].patch]].push_back(t);
      for (const Corner& c : hull[t].c) ++side.first[c.id + 1];
    }
    for (size_t id = 0; id < welder_.size(); ++id) side.first[id + 1] += side.first[id];
    side.at.resize(hull.size() * 3);
    std::vector<uint32_t> fill(side.first.begin(), side.first.end() - 1);
    for (uint32_t t = 0; t < hull.size(); ++t)
      for (const Corner& c : hull[t].c) side.at[fill[c.id]++] = t;
  }
  // Both sides are filled anew or neither, so the two hulls keep meeting on the same points;
  // one patch after the other, so each refill sees the edges the ones before it made.
  std::vector<bool> gone(flatPatch_.size(), false);
  RefillScratch scratch;
  scratch.flat.resize(welder_.size());
  scratch.cornerAt.assign(welder_.size(), -1);
  bool any = false;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const uint32_t patch = sorted[i];
    std::vector<Tri> up, low;
    if (!Refill(sides[0], sides[0].members[i], patch, drop, gone, scratch, up) ||
        !Refill(sides[1], sides[1].members[i], patch, drop, gone, scratch, low))
      continue;
    gone[patch] = any = true;
    sides[0].fresh.insert(sides[0].fresh.end(), up.begin(), up.end());
    sides[1].fresh.insert(sides[1].fresh.end(), low.begin(), low.end());
  }
  if (!any) return;
  // What is left of each hull in its order, then what was filled in, patch by patch.
  for (int h = 0; h < 2; ++h) {
    std::vector<Tri>& hull = h == 0 ? upper_ : lower_;
    hull.erase(std::remove_if(hull.begin(), hull.end(), [&](const Tri& t) { return gone[t.patch]; }),
               hull.end());
    hull.insert(hull.end(), sides[h].fresh.begin(), sides[h].fresh.end());
  }
}

bool Cutter::Refill(const RefillSide& side, const std::vector<uint32_t>& members, uint32_t patch,
                    const std::vector<bool>& drop, const std::vector<bool>& gone, RefillScratch& scratch,
                    std::vector<Tri>& out) const {
  if (members.empty()) return true;  // the patch lies wholly on the other side
  const std::vector<Tri>& hull = *side.hull;
  // The patch's points with the first corner met at each, and its edges' walks.
  std::vector<int32_t>& cornerAt = scratch.cornerAt;
  std::vector<PlanePoint>& flat = scratch.flat;
  std::vector<Corner> corners;
  std::vector<std::pair<uint64_t, int>> walks;
  walks.reserve(members.size() * 3);
  for (uint32_t m : members) {
    const Tri& t = hull[m];
    for (int k = 0; k < 3; ++k) {
      const uint32_t from = t.c[k].id, to = t.c[(k + 1) % 3].id;
      walks.emplace_back(EdgeKey(from, to), from < to ? 1 : -1);
      if (cornerAt[from] < 0) {
        cornerAt[from] = static_cast<int32_t>(corners.size());
        corners.push_back(t.c[k]);
      }
    }
  }
  struct Reset {
    std::vector<int32_t>& at;
    const std::vector<Corner>& corners;
    ~Reset() {
      for (const Corner& c : corners) at[c.id] = -1;
    }
  } reset{cornerAt, corners};
  auto has = [&](uint32_t id) { return cornerAt[id] >= 0; };
  const Tri* sample = &hull[members.back()];
  const D3 normal = patchNormal_[patch];
  const D3 helper = std::fabs(normal.x) < 0.9 ? D3{1, 0, 0} : D3{0, 1, 0};
  const D3 u = Unit(Cross(helper, normal)), v = Cross(normal, u);
  // Only the patch's own points are read from flat.
  for (const Corner& c : corners) {
    const D3 p = Pos(c.id);
    flat[c.id] = {Dot(p, u), Dot(p, v)};
  }
  // The outline: the edges the patch walks one way more than the other, sorted.
  std::sort(walks.begin(), walks.end());
  std::vector<std::pair<uint32_t, uint32_t>> open;
  for (size_t i = 0; i < walks.size();) {
    const uint64_t key = walks[i].first;
    int k = 0;
    for (; i < walks.size() && walks[i].first == key; ++i) k += walks[i].second;
    for (int m = 0; m < std::abs(k); ++m)
      open.emplace_back(k > 0 ? KeyLow(key) : KeyHigh(key), k > 0 ? KeyHigh(key) : KeyLow(key));
  }
  std::sort(open.begin(), open.end());
  std::vector<std::vector<uint32_t>> loops;
  if (!TraceLoops(open, flat, loops)) return false;
  for (auto& loop : loops) {
    loop.erase(std::remove_if(loop.begin(), loop.end(), [&](uint32_t id) { return drop[id]; }), loop.end());
    if (loop.size() < 3) return false;
  }
  // Edges the rest of the hull has: a new diagonal along one would put three triangles on it.
  // Such an edge joins two of the patch's points, so its triangle is found at either.
  std::unordered_set<uint64_t> taken;
  auto take = [&](const Tri& t) {
    for (int k = 0; k < 3; ++k)
      if (has(t.c[k].id) && has(t.c[(k + 1) % 3].id)) taken.insert(EdgeKey(t.c[k].id, t.c[(k + 1) % 3].id));
  };
  for (const Corner& c : corners)
    for (uint32_t i = side.first[c.id]; i < side.first[c.id + 1]; ++i) {
      const Tri& t = hull[side.at[i]];
      if (t.patch != patch && !gone[t.patch]) take(t);
    }
  for (const Tri& t : side.fresh) take(t);
  const std::unordered_set<uint64_t> had = taken;
  const std::vector<uint32_t> tris = PolygonTriangulator::Triangulate(flat, loops, {}, &taken);
  // No diagonal along an edge the rest of the hull has: that would make three triangles on it,
  // and the patch is better left as it was.
  std::vector<uint64_t> outline;
  for (const auto& loop : loops)
    for (size_t k = 0; k < loop.size(); ++k) outline.push_back(EdgeKey(loop[k], loop[(k + 1) % loop.size()]));
  std::sort(outline.begin(), outline.end());
  for (size_t i = 0; i + 2 < tris.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      const uint64_t key = EdgeKey(tris[i + k], tris[i + (k + 1) % 3]);
      if (had.count(key) && !std::binary_search(outline.begin(), outline.end(), key)) return false;
    }
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Tri t = *sample;
    for (int k = 0; k < 3; ++k) t.c[k] = corners[cornerAt[tris[i + k]]];
    out.push_back(t);
  }
  return true;
}

}  // namespace morvane::meshcut

namespace morvane {

bool MeshSlicer::ReadAhead(const Mesh& mesh) {
  return meshcut::Cutter(mesh, Vec3::Zero(), Vec3::Up(), static_cast<int>(mesh.submeshes.size())).ReadAhead();
}

bool MeshSlicer::IsReadAhead(const Mesh& mesh) {
  return meshcut::Cutter(mesh, Vec3::Zero(), Vec3::Up(), static_cast<int>(mesh.submeshes.size()))
      .WasReadAhead();
}

std::optional<SlicedMesh> MeshSlicer::Slice(const Mesh& mesh, Vec3 point, Vec3 normal, int capSubmesh) {
  if (capSubmesh < 0) capSubmesh = static_cast<int>(mesh.submeshes.size());
  meshcut::Cutter cutter(mesh, point, normal, capSubmesh);
  auto cut = cutter.Run();
  if (cut || !cutter.folded()) return cut;
  // Moved off the fold by a hair (a few weld tolerances, out of sight), the plane cuts cleanly.
  const Vec3 hair = normal.Normalized() * static_cast<float>(MeshCheck::WeldTolerance(mesh) * 8);
  for (Vec3 moved : {point + hair, point - hair})
    if ((cut = meshcut::Cutter(mesh, moved, normal, capSubmesh).Run())) return cut;
  return std::nullopt;
}

}  // namespace morvane
