#include "engine/mesh/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace morvane {

namespace {

using P2 = PlanePoint;

double Area2(P2 a, P2 b, P2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Length(P2 a, P2 b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// A corner turning by less than this (in radians, about) counts as straight: points placed by
// float arithmetic on one line wobble by that much.
constexpr double kStraight = 1e-7;

// Tolerances scale with the polygon, so the same cut reads the same at any size.
struct Frame {
  const std::vector<P2>* pts = nullptr;
  std::unordered_set<uint64_t>* edges = nullptr;
  bool Taken(uint32_t a, uint32_t b) const {
    return edges && a != b && edges->count(PolygonTriangulator::EdgeKey(a, b));
  }
  void Take(uint32_t a, uint32_t b) const {
    if (edges && a != b) edges->insert(PolygonTriangulator::EdgeKey(a, b));
  }
  double epsArea = 0;  // below this a corner counts as straight
  double epsLen2 = 0;  // squared distance under which two points are the same
  P2 at(uint32_t i) const { return (*pts)[i]; }
  bool Same(P2 a, P2 b) const {
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= epsLen2;
  }
};

bool OnSegment(const Frame& f, P2 a, P2 b, P2 p) {
  if (std::fabs(Area2(a, b, p)) > f.epsArea) return false;
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// True when segment m-p crosses or touches edge e0-e1 anywhere but at a shared end.
bool Blocks(const Frame& f, P2 m, P2 p, P2 e0, P2 e1) {
  if (f.Same(e0, m) || f.Same(e0, p) || f.Same(e1, m) || f.Same(e1, p)) return false;
  double d1 = Area2(m, p, e0), d2 = Area2(m, p, e1);
  double d3 = Area2(e0, e1, m), d4 = Area2(e0, e1, p);
  bool cross = ((d1 > f.epsArea && d2 < -f.epsArea) || (d1 < -f.epsArea && d2 > f.epsArea)) &&
               ((d3 > f.epsArea && d4 < -f.epsArea) || (d3 < -f.epsArea && d4 > f.epsArea));
  if (cross) return true;
  return OnSegment(f, m, p, e0) || OnSegment(f, m, p, e1) || OnSegment(f, e0, e1, m) ||
         OnSegment(f, e0, e1, p);
}

bool Inside(const Frame& f, const std::vector<uint32_t>& loop, P2 p) {
  bool in = false;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    P2 a = f.at(loop[i]), b = f.at(loop[j]);
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double LoopArea2(const std::vector<P2>& pts, const std::vector<uint32_t>& loop) {
  double s = 0;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    P2 a = pts[loop[j]], b = pts[loop[i]];
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

// A point that stands for where a hole lies: the middle of its longest edge (a corner may be
// shared with the outline it touches).
P2 Probe(const Frame& f, const std::vector<uint32_t>& loop) {
  size_t best = 0;
  double len = -1;
  for (size_t i = 0; i < loop.size(); ++i) {
    P2 a = f.at(loop[i]), b = f.at(loop[(i + 1) % loop.size()]);
    double l = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    if (l > len) {
      len = l;
      best = i;
    }
  }
  P2 a = f.at(loop[best]), b = f.at(loop[(best + 1) % loop.size()]);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

bool SegmentClear(const Frame& f, P2 m, P2 p, const std::vector<const std::vector<uint32_t>*>& loops) {
  for (const auto* loop : loops) {
    const auto& l = *loop;
    for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
      if (Blocks(f, m, p, f.at(l[j]), f.at(l[i]))) return false;
  }
  return true;
}

// Joins each hole to the outer loop by a cut (a pair of coincident edges, walked once each way),
// rightmost hole first, so that ear clipping sees a single boundary.
std::vector<uint32_t> BridgeHoles(const Frame& f, std::vector<uint32_t> outer,
                                  std::vector<std::vector<uint32_t>> holes) {
  auto maxX = [&](const std::vector<uint32_t>& h) {
    size_t best = 0;
    for (size_t i = 1; i < h.size(); ++i)
      if (f.at(h[i]).x > f.at(h[best]).x) best = i;
    return best;
  };
  std::stable_sort(holes.begin(), holes.end(),
                   [&](const auto& a, const auto& b) { return f.at(a[maxX(a)]).x > f.at(b[maxX(b)]).x; });
  for (size_t h = 0; h < holes.size(); ++h) {
    const auto& hole = holes[h];
    size_t mi = maxX(hole);
    P2 m = f.at(hole[mi]);
    std::vector<const std::vector<uint32_t>*> walls{&outer};
    for (size_t k = h; k < holes.size(); ++k) walls.push_back(&holes[k]);
    std::vector<size_t> order(outer.size());
    std::iota(order.begin(), order.end(), 0);
    auto dist2 = [&](size_t i) {
      P2 q = f.at(outer[i]);
      return (q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dist2(a) < dist2(b); });
    // The nearest clearly visible point, by a new edge where one is free; the nearest point
    // when nothing is clearly visible.
    size_t pick = order.front();
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass)
      for (size_t i : order)
        if ((pass == 1 || !f.Taken(hole[mi], outer[i])) && SegmentClear(f, m, f.at(outer[i]), walls)) {
          pick = i;
          found = true;
          break;
        }
    f.Take(hole[mi], outer[pick]);
    std::vector<uint32_t> merged(outer.begin(), outer.begin() + pick + 1);
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(mi + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + pick, outer.end());
    outer = std::move(merged);
  }
  return outer;
}

// Each emitted triangle is (previous, corner, next) of the shrinking boundary, so the boundary's
// edges and the diagonals pair up whatever shape the corners make. One run from corner start,
// clipping straight corners before proper ears when straightFirst; returns how many of its
// diagonals run along an edge the surface already has, and lists its diagonals in made.
int EarClipFrom(const Frame& f, const std::vector<uint32_t>& poly, int start, bool straightFirst,
                std::vector<uint32_t>& out, std::vector<uint64_t>& made) {
  const int m = static_cast<int>(poly.size());
  if (m < 3) return 0;
  std::vector<int> prv(m), nxt(m);
  for (int i = 0; i < m; ++i) {
    prv[i] = (i + m - 1) % m;
    nxt[i] = (i + 1) % m;
  }
  auto P = [&](int i) { return f.at(poly[i]); };
  auto emit = [&](int a, int b, int c) {
    // Two corners the same point: the triangle's edges cancel, so it can go.
    if (poly[a] == poly[b] || poly[b] == poly[c] || poly[c] == poly[a]) return;
    out.push_back(poly[a]);
    out.push_back(poly[b]);
    out.push_back(poly[c]);
  };
  auto remove = [&](int i) {
    nxt[prv[i]] = nxt[i];
    prv[nxt[i]] = prv[i];
  };
  // Straight against the lengths of its two sides, so that a long thin corner is not taken for
  // a straight one nor a short straight one for a bend.
  auto straight = [&](int i) {
    const P2 pa = P(prv[i]), pb = P(i), pc = P(nxt[i]);
    return std::fabs(Area2(pa, pb, pc)) <= kStraight * Length(pa, pb) * Length(pb, pc) + f.epsArea;
  };
  auto properEar = [&](int i) {
    int a = prv[i], c = nxt[i];
    P2 pa = P(a), pb = P(i), pc = P(c);
    if (Area2(pa, pb, pc) <= 0 || straight(i)) return false;
    for (int j = nxt[c]; j != a; j = nxt[j]) {
      P2 q = P(j);
      if (f.Same(q, pa) || f.Same(q, pb) || f.Same(q, pc)) continue;
      if (Area2(pa, pb, q) >= -f.epsArea && Area2(pb, pc, q) >= -f.epsArea && Area2(pc, pa, q) >= -f.epsArea)
        return false;
    }
    return true;
  };
  std::unordered_set<uint64_t> mine;
  auto taken = [&](int i) {
    const uint32_t a = poly[prv[i]], b = poly[nxt[i]];
    return f.Taken(a, b) || (a != b && mine.count(PolygonTriangulator::EdgeKey(a, b)));
  };
  int remaining = m, cur = start % m, crowded = 0;
  while (remaining > 3) {
    int clip = -1;
    // A proper ear (a convex corner whose triangle holds no other point of the boundary) and a
    // straight corner or a spike (clipping it covers no area), each first by a diagonal the
    // surface does not have yet.
    for (int pass = 0; pass < 4 && clip < 0; ++pass) {
      const bool ear = (pass % 2 == 0) != straightFirst;
      int i = cur;
      for (int k = 0; k < remaining && clip < 0; ++k, i = nxt[i])
        if ((ear ? properEar(i) : straight(i)) && (pass >= 2 || !taken(i))) clip = i;
    }
    // Rounding left no clean ear: take the most convex corner so that the loop still shrinks.
    if (clip < 0) {
      double best = -1e300;
      int i = cur;
      for (int k = 0; k < remaining; ++k, i = nxt[i]) {
        double a = Area2(P(prv[i]), P(i), P(nxt[i]));
        if (a > best) {
          best = a;
          clip = i;
        }
      }
    }
    if (taken(clip)) ++crowded;
    if (poly[prv[clip]] != poly[nxt[clip]]) {
      const uint64_t key = PolygonTriangulator::EdgeKey(poly[prv[clip]], poly[nxt[clip]]);
      mine.insert(key);
      made.push_back(key);
    }
    emit(prv[clip], clip, nxt[clip]);
    cur = prv[clip];
    remove(clip);
    --remaining;
  }
  emit(prv[cur], cur, nxt[cur]);
  return crowded;
}

// Ear clipping is greedy: one early ear can leave a rest whose only diagonals lie along edges
// the surface has. When that happens, a few other runs are tried and the best one kept.
void EarClip(const Frame& f, const std::vector<uint32_t>& poly, std::vector<uint32_t>& out) {
  const int m = static_cast<int>(poly.size());
  std::vector<uint32_t> best, tris;
  std::vector<uint64_t> bestMade, made;
  int bestCrowded = -1;
  for (int attempt = 0; attempt < 6 && bestCrowded != 0; ++attempt) {
    tris.clear();
    made.clear();
    const int crowded = EarClipFrom(f, poly, (attempt / 2) * m / 3, attempt % 2 == 1, tris, made);
    if (bestCrowded < 0 || crowded < bestCrowded) {
      bestCrowded = crowded;
      best.swap(tris);
      bestMade.swap(made);
    }
    if (!f.edges) break;  // nothing to avoid
  }
  out.insert(out.end(), best.begin(), best.end());
  if (f.edges) f.edges->insert(bestMade.begin(), bestMade.end());
}

}  // namespace

double PolygonTriangulator::SignedArea2(const std::vector<PlanePoint>& points,
                                        const std::vector<uint32_t>& loop) {
  return loop.size() < 3 ? 0 : LoopArea2(points, loop);
}

double PolygonTriangulator::SignedArea2(const std::vector<Vec2>& points, const std::vector<uint32_t>& loop) {
  std::vector<PlanePoint> p;
  for (const Vec2& v : points) p.push_back({v.x, v.y});
  return SignedArea2(p, loop);
}

std::vector<uint32_t> PolygonTriangulator::Triangulate(const std::vector<Vec2>& points,
                                                       const std::vector<std::vector<uint32_t>>& loops) {
  std::vector<PlanePoint> p;
  for (const Vec2& v : points) p.push_back({v.x, v.y});
  return Triangulate(p, loops);
}

std::vector<uint32_t> PolygonTriangulator::Triangulate(const std::vector<PlanePoint>& points,
                                                       const std::vector<std::vector<uint32_t>>& loops,
                                                       const std::vector<int>& groups,
                                                       std::unordered_set<uint64_t>* edges) {
  std::vector<uint32_t> out;
  // Only the points the loops use set the scale.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const auto& l : loops)
    for (uint32_t i : l) {
      if (i >= points.size()) return out;
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
  if (minX > maxX) return out;
  Frame f;
  f.pts = &points;
  f.edges = edges;
  double size = std::max({maxX - minX, maxY - minY, 1e-300});
  f.epsArea = 1e-12 * size * size;
  f.epsLen2 = 1e-20 * size * size;

  struct Outer {
    std::vector<uint32_t> loop;
    double area;
    int group;
    std::vector<std::vector<uint32_t>> holes;
  };
  std::vector<Outer> outers;
  std::vector<std::pair<std::vector<uint32_t>, int>> holes;
  for (size_t k = 0; k < loops.size(); ++k) {
    const auto& l = loops[k];
    if (l.size() < 3) continue;
    const int group = k < groups.size() ? groups[k] : 0;
    double a = LoopArea2(points, l);
    if (a >= 0)
      outers.push_back({l, a, group, {}});
    else
      holes.emplace_back(l, group);
  }
  for (auto& [h, group] : holes) {
    const P2 probe = Probe(f, h);
    Outer* owner = nullptr;
    for (int pass = 0; pass < 2 && !owner; ++pass)
      for (auto& o : outers)
        if ((pass == 1 || o.group == group) && (!owner || o.area < owner->area) && Inside(f, o.loop, probe))
          owner = &o;
    if (owner) {
      owner->holes.push_back(std::move(h));
      continue;
    }
    // Nothing around it: fill it on its own, the other way up, which still closes its edges.
    std::vector<uint32_t> reversed(h.rbegin(), h.rend());
    size_t first = out.size();
    EarClip(f, reversed, out);
    for (size_t t = first; t + 2 < out.size(); t += 3) std::swap(out[t + 1], out[t + 2]);
  }
  for (auto& o : outers) EarClip(f, o.holes.empty() ? o.loop : BridgeHoles(f, o.loop, o.holes), out);
  return out;
}

}  // namespace morvane
