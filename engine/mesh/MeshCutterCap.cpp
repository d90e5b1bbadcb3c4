// The slicer's caps and hull meshes: loops traced from the edges a cut leaves open, filled, and checked.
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

bool TraceLoops(const std::vector<std::pair<uint32_t, uint32_t>>& edges, const std::vector<PlanePoint>& flat,
                std::vector<std::vector<uint32_t>>& loops) {
  // The edges leaving each point, in the order they are listed: a sorted list read by ranges.
  std::vector<std::pair<uint32_t, size_t>> leaving(edges.size());
  for (size_t e = 0; e < edges.size(); ++e) leaving[e] = {edges[e].first, e};
  std::sort(leaving.begin(), leaving.end());
  auto from = [&](uint32_t point) {
    auto first = std::lower_bound(leaving.begin(), leaving.end(), std::pair<uint32_t, size_t>{point, 0});
    auto last = first;
    while (last != leaving.end() && last->first == point) ++last;
    return std::pair{first, last};
  };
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
      const auto [first, last] = from(cur);
      for (auto it = first; it != last; ++it) {
        const size_t e = it->second;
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

bool Cutter::Cap(std::vector<uint32_t>& cap) {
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

namespace {

// The net count of an edge on the plane within one part, +1 per walk from its lower id.
struct PartEdge {
  uint32_t part;
  uint64_t key;
  int net;
};

}  // namespace

bool Cutter::PartLoops(bool byPart, std::vector<std::vector<uint32_t>>& loops, std::vector<int>& groups) {
  // Per hull, its parts and the nets of the edges its triangles walk on the plane (an edge walked
  // both ways is listed with net 0), sorted by part and edge.
  auto read = [&](const std::vector<Tri>& hull, std::vector<PartEdge>& nets, std::vector<uint32_t>& parts) {
    std::vector<PartEdge> walks;
    for (const Tri& t : hull) {
      const uint32_t part = byPart ? t.part : 0;
      parts.push_back(part);
      for (int k = 0; k < 3; ++k) {
        const uint32_t from = t.c[k].id, to = t.c[(k + 1) % 3].id;
        if (onPlane_[from] && onPlane_[to]) walks.push_back({part, EdgeKey(from, to), from < to ? 1 : -1});
      }
    }
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    std::sort(walks.begin(), walks.end(), [](const PartEdge& a, const PartEdge& b) {
      return a.part != b.part ? a.part < b.part : a.key < b.key;
    });
    for (const PartEdge& w : walks)
      if (!nets.empty() && nets.back().part == w.part && nets.back().key == w.key)
        nets.back().net += w.net;
      else
        nets.push_back(w);
  };
  std::vector<PartEdge> low, up;
  std::vector<uint32_t> lowParts, upParts;
  read(lower_, low, lowParts);
  read(upper_, up, upParts);
  for (const PartEdge& e : up)
    if (e.net != 0 && !std::binary_search(lowParts.begin(), lowParts.end(), e.part)) return false;
  size_t i = 0, j = 0;
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  for (uint32_t part : lowParts) {
    // The cap walks the lower hull's open edges the other way round; the upper hull's must be
    // the very same edges, walked as the lower hull walks them.
    while (i < low.size() && low[i].part < part) ++i;
    while (j < up.size() && up[j].part < part) ++j;
    edges.clear();
    while ((i < low.size() && low[i].part == part) || (j < up.size() && up[j].part == part)) {
      const bool hasLow = i < low.size() && low[i].part == part;
      const bool hasUp = j < up.size() && up[j].part == part;
      if (hasLow && (!hasUp || low[i].key < up[j].key)) {
        if (low[i].net != 0) return false;  // open below only
        ++i;
      } else if (hasUp && (!hasLow || up[j].key < low[i].key)) {
        if (up[j].net != 0) return false;  // open above only
        ++j;
      } else {
        const int k = low[i].net;
        if (k != 0) {
          if (up[j].net != -k) return false;
          const uint64_t key = low[i].key;
          const uint32_t a = k > 0 ? KeyHigh(key) : KeyLow(key), b = k > 0 ? KeyLow(key) : KeyHigh(key);
          for (int m = 0; m < std::abs(k); ++m) edges.emplace_back(a, b);
        }
        ++i;
        ++j;
      }
    }
    if (edges.empty()) continue;
    std::sort(edges.begin(), edges.end());
    if (!JoinGaps(edges)) return false;
    if (!TraceLoops(edges, flat_, loops)) return false;
    groups.resize(loops.size(), static_cast<int>(part));
  }
  return true;
}

bool Cutter::JoinGaps(std::vector<std::pair<uint32_t, uint32_t>>& edges) {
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

void Cutter::RemoveFins(std::vector<Tri>& sides, std::vector<IdTri>& cap) {
  // Per triangle (as its ids read), a stack of the unmatched ones met so far, sides first, then
  // the cap: each stack threaded through `below`, its top kept in an open-addressed table.
  constexpr uint32_t kNone = UINT32_MAX;
  const size_t total = sides.size() + cap.size();
  auto ids = [&](size_t i) {
    if (i < sides.size()) return Canonical(sides[i].c[0].id, sides[i].c[1].id, sides[i].c[2].id);
    const IdTri& t = cap[i - sides.size()];
    return Canonical(t[0], t[1], t[2]);
  };
  int bits = 4;
  while ((size_t{1} << bits) < total * 2) ++bits;
  const size_t slots = size_t{1} << bits;
  std::vector<IdTri> keys(slots);
  std::vector<uint32_t> top(slots, kNone);
  std::vector<uint8_t> used(slots, 0);
  std::vector<uint32_t> below(total, kNone);
  auto slot = [&](const IdTri& t) {
    // The ids spread over the high bits of a multiplied key: neighbouring ids land apart.
    const uint64_t k = (uint64_t{t[0]} << 42) ^ (uint64_t{t[1]} << 21) ^ t[2];
    size_t s = static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    while (used[s] && keys[s] != t) s = (s + 1) & (slots - 1);
    return s;
  };
  std::vector<bool> gone(total, false);
  bool any = false;
  for (size_t i = 0; i < total; ++i) {
    const IdTri t = ids(i);
    const size_t back = slot({t[0], t[2], t[1]});
    if (used[back] && top[back] != kNone) {
      const uint32_t match = top[back];
      gone[match] = gone[i] = any = true;
      top[back] = below[match];
      continue;
    }
    const size_t s = slot(t);
    used[s] = 1;
    keys[s] = t;
    below[i] = top[s];
    top[s] = static_cast<uint32_t>(i);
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

Cutter::HullEdges Cutter::ReadEdges(const std::vector<Tri>& hull, const std::vector<IdTri>& cap,
                                    bool folds) const {
  // Every edge walk with the part of the side that walks it (none for the cap's) and its step,
  // +1 from the edge's lower id, grouped by edge.
  constexpr uint32_t kCap = UINT32_MAX;
  struct Walk {
    uint64_t key;
    uint32_t part;
    int32_t step;
  };
  std::vector<Walk> walks;
  walks.reserve((hull.size() + cap.size()) * 3);
  auto add = [&](const uint32_t(&v)[3], uint32_t part) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t from = v[k], to = v[(k + 1) % 3];
      walks.push_back({EdgeKey(from, to), part, from < to ? 1 : -1});
    }
  };
  for (const Tri& t : hull) add({t.c[0].id, t.c[1].id, t.c[2].id}, t.part);
  for (const IdTri& t : cap) add({t[0], t[1], t[2]}, kCap);
  std::sort(walks.begin(), walks.end(), [](const Walk& a, const Walk& b) { return a.key < b.key; });
  HullEdges out;
  for (size_t i = 0; i < walks.size();) {
    size_t j = i;
    int net = 0;
    bool onePart = true;
    uint32_t part = kCap;
    for (; j < walks.size() && walks[j].key == walks[i].key; ++j) {
      net += walks[j].step;
      if (walks[j].part == kCap) continue;
      if (part == kCap) part = walks[j].part;
      onePart &= walks[j].part == part;
    }
    // An open edge on the plane fails; an edge walked more than twice folds when the sides'
    // walks of it are all of one part.
    if (net != 0 && OnPlane(walks[i].key)) {
      out.closes = false;
      return out;
    }
    if (folds && j - i > 2 && onePart) out.folded = true;
    i = j;
  }
  return out;
}

MeshRef Cutter::Build(const std::vector<Tri>& hull, const std::vector<IdTri>& cap, bool upper) const {
  auto m = std::make_shared<Mesh>();
  m->name = src_.name;
  m->bindposes = src_.bindposes;  // the hulls bend with the same bones
  m->submeshes.resize(std::max(src_.submeshes.size(), static_cast<size_t>(cap_) + 1));
  // Corners at one point share a vertex when they carry the same attributes. The vertices made
  // at each point are listed from the last made back, threaded through madeNext.
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> madeLast(welder_.size(), kNone);
  std::vector<uint32_t> madeNext;
  std::vector<Corner> madeCorner;
  std::vector<uint32_t> ids;  // per vertex
  // At most a vertex per corner, and the cap's points once more.
  const size_t most = hull.size() * 3 + cap.size() * 3;
  m->vertices.reserve(most);
  ids.reserve(most);
  madeNext.reserve(hull.size() * 3);
  madeCorner.reserve(hull.size() * 3);
  if (hasNormals_) m->normals.reserve(most);
  if (hasUv_) m->uv.reserve(most);
  if (hasColors_) m->colors.reserve(most);
  if (hasBones_) m->boneIndices.reserve(most);
  auto vertex = [&](const Corner& c) {
    const Vec3 at = c.pos;
    const Attr& a = c.attr;
    // The first made matches first, as a search in the order they were made would.
    uint32_t match = kNone;
    for (uint32_t i = madeLast[c.id]; i != kNone; i = madeNext[i])
      if (madeCorner[i].pos == at && madeCorner[i].attr == a) match = i;
    if (match != kNone) return match;
    const uint32_t index = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back(at);
    ids.push_back(c.id);
    if (hasNormals_) m->normals.push_back(a.normal);
    if (hasUv_) m->uv.push_back(a.uv);
    if (hasColors_) m->colors.push_back(a.color);
    if (hasBones_) m->boneIndices.push_back(a.bone);
    madeCorner.push_back(Corner{c.id, at, a});
    madeNext.push_back(madeLast[c.id]);
    madeLast[c.id] = index;
    return index;
  };
  {
    std::vector<size_t> count(m->submeshes.size(), 0);
    for (const Tri& t : hull) count[t.submesh] += 3;
    count[cap_] += cap.size() * 3;
    for (size_t s = 0; s < count.size(); ++s) m->submeshes[s].reserve(count[s]);
  }
  // The bone of each point: that of the first corner met there.
  std::vector<int32_t> bones(welder_.size(), -1);
  for (const Tri& t : hull) {
    auto& list = m->submeshes[t.submesh];
    for (const Corner& c : t.c) {
      list.push_back(vertex(c));
      if (bones[c.id] < 0) bones[c.id] = c.attr.bone;
    }
  }
  // The cap's own vertices: flat normals out of the hull, uvs in the plane's frame.
  const Vec3 n{static_cast<float>(n_.x), static_cast<float>(n_.y), static_cast<float>(n_.z)};
  std::vector<uint32_t> capVertex(welder_.size(), kNone);
  auto capIndex = [&](uint32_t id) {
    if (capVertex[id] != kNone) return capVertex[id];
    const uint32_t index = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back(welder_.Position(id));
    ids.push_back(id);
    if (hasNormals_) m->normals.push_back(upper ? -n : n);
    if (hasUv_) m->uv.push_back({static_cast<float>(flat_[id].x), static_cast<float>(flat_[id].y)});
    if (hasColors_) m->colors.push_back(Rgba::White());
    if (hasBones_) m->boneIndices.push_back(bones[id] < 0 ? 0 : static_cast<uint16_t>(bones[id]));
    capVertex[id] = index;
    return index;
  };
  auto& list = m->submeshes[cap_];
  for (const IdTri& t : cap)
    for (uint32_t id : t) list.push_back(capIndex(id));
  // A corner stays where it was (a seam's float steps, a cut point placed from its own triangle's
  // corners), so that what the cut does not touch keeps its every bit; unless that is far enough
  // from its point for the hull, looked at alone, to take the two for different points.
  // Every vertex made is used, so the hull's extent is that of its vertices.
  Vec3 mn = m->vertices.empty() ? Vec3::Zero() : m->vertices[0], mx = mn;
  for (const Vec3& p : m->vertices) {
    mn = Vec3::Min(mn, p);
    mx = Vec3::Max(mx, p);
  }
  const double keep = MeshCheck::WeldTolerance(mn, mx) / 8;
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    const Vec3 rep = welder_.Position(ids[i]);
    if ((m->vertices[i] - rep).Magnitude() > keep) m->vertices[i] = rep;
  }
  // The hull lives on as a fragment: no room kept for the corners that found a vertex made.
  m->vertices.shrink_to_fit();
  m->normals.shrink_to_fit();
  m->uv.shrink_to_fit();
  m->colors.shrink_to_fit();
  m->boneIndices.shrink_to_fit();
  if (!hasNormals_) m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

}  // namespace morvane::meshcut
