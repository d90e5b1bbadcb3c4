#include "engine/mesh/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvane {

namespace {

struct P2 {
  double x, y;
};

double Area2(P2 a, P2 b, P2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Tolerances scale with the polygon, so the same cut reads the same at any size.
struct Frame {
  std::vector<P2> pts;
  double epsArea = 0;  // below this a corner counts as straight
  double epsLen2 = 0;  // squared distance under which two points are the same
  P2 at(uint32_t i) const { return pts[i]; }
  bool Same(P2 a, P2 b) const {
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= epsLen2;
  }
};

bool OnSegment(const Frame& f, P2 a, P2 b, P2 p) {
  if (std::fabs(Area2(a, b, p)) > f.epsArea) return false;
  return p.x >= std::min(a.x, b.x) - 1e-12 && p.x <= std::max(a.x, b.x) + 1e-12 &&
         p.y >= std::min(a.y, b.y) - 1e-12 && p.y <= std::max(a.y, b.y) + 1e-12;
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

double LoopArea2(const Frame& f, const std::vector<uint32_t>& loop) {
  double s = 0;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    P2 a = f.at(loop[j]), b = f.at(loop[i]);
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

bool SegmentClear(const Frame& f, P2 m, P2 p, const std::vector<const std::vector<uint32_t>*>& loops) {
  for (const auto* loop : loops) {
    const auto& l = *loop;
    for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
      if (Blocks(f, m, p, f.at(l[j]), f.at(l[i]))) return false;
  }
  return true;
}

// Joins each hole to the outer loop by a cut (a pair of coincident edges), rightmost hole first,
// so that ear clipping sees a single boundary.
std::vector<uint32_t> BridgeHoles(const Frame& f, std::vector<uint32_t> outer,
                                  std::vector<std::vector<uint32_t>> holes) {
  auto maxX = [&](const std::vector<uint32_t>& h) {
    size_t best = 0;
    for (size_t i = 1; i < h.size(); ++i)
      if (f.at(h[i]).x > f.at(h[best]).x) best = i;
    return best;
  };
  std::sort(holes.begin(), holes.end(),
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
    size_t pick = order.front();  // the nearest point when nothing is clearly visible
    for (size_t i : order)
      if (SegmentClear(f, m, f.at(outer[i]), walls)) {
        pick = i;
        break;
      }
    std::vector<uint32_t> merged(outer.begin(), outer.begin() + pick + 1);
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(mi + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + pick, outer.end());
    outer = std::move(merged);
  }
  return outer;
}

void EarClip(const Frame& f, const std::vector<uint32_t>& poly, std::vector<uint32_t>& out) {
  const int m = static_cast<int>(poly.size());
  if (m < 3) return;
  std::vector<int> prv(m), nxt(m);
  for (int i = 0; i < m; ++i) {
    prv[i] = (i + m - 1) % m;
    nxt[i] = (i + 1) % m;
  }
  auto P = [&](int i) { return f.at(poly[i]); };
  auto emit = [&](int a, int b, int c) {
    if (poly[a] == poly[b] || poly[b] == poly[c] || poly[c] == poly[a]) return;
    out.push_back(poly[a]);
    out.push_back(poly[b]);
    out.push_back(poly[c]);
  };
  auto remove = [&](int i) {
    nxt[prv[i]] = nxt[i];
    prv[nxt[i]] = prv[i];
  };
  int remaining = m;
  int cur = 0;
  while (remaining > 3) {
    int clip = -1;
    // A proper ear: a convex corner whose triangle holds no other point of the boundary.
    int i = cur;
    for (int k = 0; k < remaining && clip < 0; ++k, i = nxt[i]) {
      int a = prv[i], c = nxt[i];
      P2 pa = P(a), pb = P(i), pc = P(c);
      if (Area2(pa, pb, pc) <= f.epsArea) continue;
      bool blocked = false;
      for (int j = nxt[c]; j != a && !blocked; j = nxt[j]) {
        P2 q = P(j);
        if (f.Same(q, pa) || f.Same(q, pb) || f.Same(q, pc)) continue;
        blocked = Area2(pa, pb, q) >= -f.epsArea && Area2(pb, pc, q) >= -f.epsArea &&
                  Area2(pc, pa, q) >= -f.epsArea;
      }
      if (!blocked) clip = i;
    }
    // A straight corner or a spike: clipping it covers no area.
    if (clip < 0) {
      i = cur;
      for (int k = 0; k < remaining && clip < 0; ++k, i = nxt[i])
        if (std::fabs(Area2(P(prv[i]), P(i), P(nxt[i]))) <= f.epsArea) clip = i;
    }
    // Rounding left no clean ear: take the most convex corner so that the loop still shrinks.
    if (clip < 0) {
      double best = -1e300;
      i = cur;
      for (int k = 0; k < remaining; ++k, i = nxt[i]) {
        double a = Area2(P(prv[i]), P(i), P(nxt[i]));
        if (a > best) {
          best = a;
          clip = i;
        }
      }
    }
    emit(prv[clip], clip, nxt[clip]);
    cur = prv[clip];
    remove(clip);
    --remaining;
  }
  emit(prv[cur], cur, nxt[cur]);
}

}  // namespace

double PolygonTriangulator::SignedArea2(const std::vector<Vec2>& points, const std::vector<uint32_t>& loop) {
  if (loop.size() < 3) return 0;
  Frame f;
  for (const Vec2& p : points) f.pts.push_back({p.x, p.y});
  return LoopArea2(f, loop);
}

std::vector<uint32_t> PolygonTriangulator::Triangulate(const std::vector<Vec2>& points,
                                                       const std::vector<std::vector<uint32_t>>& loops) {
  std::vector<uint32_t> out;
  if (points.empty()) return out;
  Frame f;
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Vec2& p : points) {
    f.pts.push_back({p.x, p.y});
    minX = std::min<double>(minX, p.x);
    maxX = std::max<double>(maxX, p.x);
    minY = std::min<double>(minY, p.y);
    maxY = std::max<double>(maxY, p.y);
  }
  double size = std::max({maxX - minX, maxY - minY, 1e-6});
  f.epsArea = 1e-7 * size * size;
  f.epsLen2 = 1e-12 * size * size;

  struct Outer {
    std::vector<uint32_t> loop;
    double area;
    std::vector<std::vector<uint32_t>> holes;
  };
  std::vector<Outer> outers;
  std::vector<std::vector<uint32_t>> holes;
  for (const auto& l : loops) {
    if (l.size() < 3) continue;
    double a = LoopArea2(f, l);
    if (a > 0)
      outers.push_back({l, a, {}});
    else if (a < 0)
      holes.push_back(l);
  }
  for (auto& h : holes) {
    Outer* owner = nullptr;
    for (auto& o : outers)
      if ((!owner || o.area < owner->area) && Inside(f, o.loop, f.at(h[0]))) owner = &o;
    if (owner) owner->holes.push_back(std::move(h));
  }
  for (auto& o : outers) EarClip(f, BridgeHoles(f, o.loop, o.holes), out);
  return out;
}

}  // namespace morvane
