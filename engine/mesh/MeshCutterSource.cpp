// The slicer's reading of its source: welded corners, T-junctions stitched, parts and flat patches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/MeshCutter.h"
#include "engine/mesh/MeshSlicer.h"

namespace morvane::meshcut {

// How a source was read, kept with a copy of everything the reading looked at: a mesh at the
// same address with the same version may still be another mesh, or this one edited in place.
struct Reading {
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uv;
  std::vector<Rgba> colors;
  std::vector<uint16_t> bones;
  std::vector<std::vector<uint32_t>> submeshes;
  double tol = 0, snap = 0;
  PointWelder welder{0};
  std::vector<Tri> tris;
  std::vector<bool> flatPatch;
  std::vector<D3> patchNormal;
  bool folded = false;
};

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool ReadFrom(const Reading& r, const Mesh& m) {
  if (r.submeshes.size() != m.submeshes.size()) return false;
  for (size_t s = 0; s < r.submeshes.size(); ++s)
    if (!SameBytes(r.submeshes[s], m.submeshes[s])) return false;
  return SameBytes(r.vertices, m.vertices) && SameBytes(r.normals, m.normals) && SameBytes(r.uv, m.uv) &&
         SameBytes(r.colors, m.colors) && SameBytes(r.bones, m.boneIndices);
}

// The sources cut lately, the latest last. A source's reading is kept from its second cut on:
// scenery and riders' parts share their meshes and are cut again and again, a fragment mostly
// once, and copying a big one for nothing would only add to the frame that cuts it.
struct Seen {
  const Mesh* mesh;
  uint32_t version;
  std::shared_ptr<const Reading> reading;
};
constexpr size_t kSeen = 16;
thread_local std::vector<Seen> seen;

// Sources read ahead of their first cut (the scenery a round will cut), kept apart from the
// recent ones, which every fragment's cut pushes along.
thread_local std::vector<Seen> readAhead;

// Whether s holds a reading of m as it is now.
bool Holds(const Seen& s, const Mesh& m) {
  return s.mesh == &m && s.version == m.version && s.reading && ReadFrom(*s.reading, m);
}

}  // namespace

void Cutter::Restore(const Reading& r) {
  tol_ = r.tol;
  snap_ = r.snap;
  welder_ = r.welder;
  tris_ = r.tris;
  flatPatch_ = r.flatPatch;
  patchNormal_ = r.patchNormal;
  sourceFolded_ = r.folded;
  dist_.assign(welder_.size(), 0);
  onPlane_.assign(welder_.size(), false);
  isCut_.assign(welder_.size(), false);
}

std::shared_ptr<const Reading> Cutter::Keep() const {
  auto r = std::make_shared<Reading>();
  r->vertices = src_.vertices;
  r->normals = src_.normals;
  r->uv = src_.uv;
  r->colors = src_.colors;
  r->bones = src_.boneIndices;
  r->submeshes = src_.submeshes;
  r->tol = tol_;
  r->snap = snap_;
  r->welder = welder_;
  r->tris = tris_;
  r->flatPatch = flatPatch_;
  r->patchNormal = patchNormal_;
  r->folded = sourceFolded_;
  return r;
}

bool Cutter::Read() {
  if (!Gather()) return false;
  RepairTJunctions();
  const EdgeUseMap uses = EdgeUses();  // the source's topology, read by both
  FindParts(uses);
  FindPatches(uses);
  return true;
}

bool Cutter::ReadSource() {
  auto known = [&](const Seen& s) { return Holds(s, src_); };
  if (auto ahead = std::find_if(readAhead.begin(), readAhead.end(), known); ahead != readAhead.end()) {
    Restore(*ahead->reading);
    return true;
  }
  auto it = std::find_if(seen.begin(), seen.end(),
                         [&](const Seen& s) { return s.mesh == &src_ && s.version == src_.version; });
  if (it != seen.end() && known(*it)) {
    Restore(*it->reading);
    std::rotate(it, it + 1, seen.end());
    return true;
  }
  if (!Read()) return false;
  if (it == seen.end()) {
    if (seen.size() >= kSeen) seen.erase(seen.begin());
    seen.push_back({&src_, src_.version, nullptr});
    return true;
  }
  it->reading = Keep();
  std::rotate(it, it + 1, seen.end());
  return true;
}

bool Cutter::WasReadAhead() const {
  return std::any_of(readAhead.begin(), readAhead.end(), [&](const Seen& s) { return Holds(s, src_); });
}

bool Cutter::ReadAhead() {
  auto same =
      std::find_if(readAhead.begin(), readAhead.end(), [&](const Seen& s) { return s.mesh == &src_; });
  if (same != readAhead.end() && Holds(*same, src_)) return true;
  if (!Read()) return false;
  if (same != readAhead.end()) {
    readAhead.erase(same);
  } else if (readAhead.size() >= MeshSlicer::kReadAheadKept) {
    readAhead.erase(readAhead.begin());
  }
  readAhead.push_back({&src_, src_.version, Keep()});
  return true;
}

Attr Cutter::SourceAttr(uint32_t i) const {
  Attr a;
  if (hasNormals_) a.normal = src_.normals[i];
  if (hasUv_) a.uv = src_.uv[i];
  if (hasColors_) a.color = src_.colors[i];
  if (hasBones_) a.bone = src_.boneIndices[i];
  return a;
}

Attr Cutter::Lerp(const Attr& a, const Attr& b, float t) const {
  Attr r;
  if (hasNormals_) r.normal = Vec3::LerpUnclamped(a.normal, b.normal, t).Normalized();
  if (hasUv_) r.uv = a.uv + (b.uv - a.uv) * t;
  if (hasColors_) r.color = Rgba::Lerp(a.color, b.color, t);
  r.bone = t < 0.5f ? a.bone : b.bone;
  return r;
}

uint32_t Cutter::Weld(Vec3 p) {
  uint32_t id = welder_.Id(p);
  if (id >= dist_.size()) {
    dist_.push_back(0);
    onPlane_.push_back(false);
    isCut_.push_back(false);
  }
  return id;
}

bool Cutter::Gather() {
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
  tol_ = MeshCheck::WeldTolerance(mn, mx);  // the extent of the points used, as read above
  // A piece a ten-thousandth of its distance from the mesh's origin (a thousand float steps or
  // so) is dust: far too small to see, and so few steps across that a cut is mostly rounding.
  const Vec3 size = mx - mn;
  if (std::max({size.x, size.y, size.z}) < tol_ * 100) return false;
  snap_ = tol_ * 2;
  welder_ = PointWelder(tol_);
  // Welded as one batch, so that points chained within the tolerance share an id: whatever the
  // source's own points are taken to be, closed stays closed.
  std::vector<int64_t> ids(nv, -1);
  std::vector<uint32_t> order;
  std::vector<Vec3> points;
  size_t corners = 0;
  for (const auto& list : src_.submeshes) corners += list.size();
  order.reserve(std::min(nv, corners));
  points.reserve(std::min(nv, corners));
  tris_.reserve(corners / 3);
  for (const auto& list : src_.submeshes)
    for (uint32_t i : list)
      if (i < nv && ids[i] < 0) {
        ids[i] = static_cast<int64_t>(order.size());
        order.push_back(i);
        points.push_back(src_.vertices[i]);
      }
  const std::vector<uint32_t> welded = welder_.Cluster(points);
  for (size_t k = 0; k < order.size(); ++k) ids[order[k]] = welded[k];
  dist_.assign(welder_.size(), 0);
  onPlane_.assign(welder_.size(), false);
  isCut_.assign(welder_.size(), false);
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
        tri.c[k] = {static_cast<uint32_t>(ids[i]), src_.vertices[i], SourceAttr(i)};
      }
      if (ok && tri.c[0].id != tri.c[1].id && tri.c[1].id != tri.c[2].id && tri.c[2].id != tri.c[0].id)
        tris_.push_back(tri);
    }
  }
  return !tris_.empty();
}

void Cutter::RepairTJunctions() {
  std::vector<std::pair<uint64_t, int>> walks;
  for (int pass = 0; pass < 3; ++pass) {
    // The edges left open (net count not zero), found by sorting every walk of every edge: what
    // follows looks each one up, so the order they are found in does not matter.
    walks.clear();
    for (const Tri& t : tris_)
      for (int k = 0; k < 3; ++k) {
        const uint32_t from = t.c[k].id, to = t.c[(k + 1) % 3].id;
        walks.emplace_back(EdgeKey(from, to), from < to ? 1 : -1);
      }
    std::sort(walks.begin(), walks.end());
    std::vector<uint64_t> open;
    std::vector<uint32_t> ends;
    for (size_t i = 0; i < walks.size();) {
      const uint64_t key = walks[i].first;
      int net = 0;
      for (; i < walks.size() && walks[i].first == key; ++i) net += walks[i].second;
      if (net != 0) {
        open.push_back(key);
        ends.push_back(KeyLow(key));
        ends.push_back(KeyHigh(key));
      }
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

void Cutter::SplitAt(const Tri& t,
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

Cutter::EdgeUseMap Cutter::EdgeUses() const {
  // The parts are numbered by the order the edges are met in here: the map and the order the
  // edges go in stay as they are, so that a mesh is always cut the same way.
  EdgeUseMap uses{EdgeUseMap::allocator_type(&arena_)};
  for (uint32_t t = 0; t < tris_.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const uint32_t from = tris_[t].c[k].id, to = tris_[t].c[(k + 1) % 3].id;
      EdgeUse& u = uses[EdgeKey(from, to)];
      if (u.count < 2) u.first[u.count] = t * 2 + (from < to ? 1 : 0);
      ++u.count;
    }
  return uses;
}

void Cutter::FindParts(const EdgeUseMap& uses) {
  UnionFind parts(tris_.size());
  for (const auto& [key, u] : uses)
    if (u.count == 2 && (u.first[0] & 1) != (u.first[1] & 1)) parts.Join(u.first[0] / 2, u.first[1] / 2);
  for (uint32_t t = 0; t < tris_.size(); ++t) tris_[t].part = parts.Find(t);
  for (const auto& [key, u] : uses) sourceFolded_ |= u.count > 2;
}

D3 Cutter::FaceNormal(const Tri& t) const {
  return Cross(Sub(Pos(t.c[1].id), Pos(t.c[0].id)), Sub(Pos(t.c[2].id), Pos(t.c[0].id)));
}

void Cutter::FindPatches(const EdgeUseMap& uses) {
  std::vector<bool> done(tris_.size(), false);
  std::vector<uint32_t> order(tris_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::vector<double> area(tris_.size());
  std::vector<D3> unit(tris_.size());  // each face's unit normal
  for (uint32_t t = 0; t < tris_.size(); ++t) {
    const D3 n = FaceNormal(tris_[t]);
    area[t] = Dot(n, n);
    unit[t] = Unit(n);
  }
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return area[a] > area[b]; });
  std::vector<uint32_t> members, stack;  // of the patch being grown, kept for the next
  for (uint32_t seed : order) {
    if (done[seed]) continue;
    const uint32_t id = static_cast<uint32_t>(flatPatch_.size());
    const D3 normal = unit[seed];
    const D3 origin = Pos(tris_[seed].c[0].id);
    const double flatTol = snap_ * 2;
    members.assign(1, seed);
    stack.assign(1, seed);
    done[seed] = true;
    while (!stack.empty()) {
      const uint32_t t = stack.back();
      stack.pop_back();
      for (int k = 0; k < 3; ++k) {
        const Corner& a = tris_[t].c[k];
        const Corner& b = tris_[t].c[(k + 1) % 3];
        const EdgeUse& u = uses.at(EdgeKey(a.id, b.id));
        // Across an edge of this part only (two triangles walking it once each way), never
        // into a coincident face of another part.
        if (u.count != 2 || (u.first[0] & 1) == (u.first[1] & 1)) continue;
        const uint32_t o = u.first[0] / 2 == t ? u.first[1] / 2 : u.first[0] / 2;
        if (done[o] || tris_[o].submesh != tris_[t].submesh || !SameCorners(tris_[o], a, b)) continue;
        if (Dot(unit[o], normal) < 0.5) continue;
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

bool Cutter::SameCorners(const Tri& t, const Corner& a, const Corner& b) const {
  int matched = 0;
  for (const Corner& c : t.c)
    if ((c.id == a.id && c.attr == a.attr) || (c.id == b.id && c.attr == b.attr)) ++matched;
  return matched == 2;
}

bool Cutter::Linear(const std::vector<uint32_t>& members, D3 normal) const {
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

}  // namespace morvane::meshcut
