// Geometry of one interface element, in its node's local units, for a renderer to draw.
// It lives in render because render defines what it draws and ui only fills it: ui may include
// render, platform-neutral render never includes ui (only the GL backend sees both).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

/// One corner of an interface triangle.
struct UiVertex {
  Vec2 position;  ///< local units of the element's node
  Vec2 uv;        ///< texture coordinates, 0..1, origin bottom-left
  Rgba color;
};

/// Triangles of an interface element.
struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  /// A quad from the lower-left position/uv corner to the upper-right one.
  void AddQuad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Rgba c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, c});
    vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, c});
    vertices.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, c});
    vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, c});
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
  }
  void AddTriangle(UiVertex a, UiVertex b, UiVertex c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  /// Covered area (for tests and culling).
  float Area() const {
    float a = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      Vec2 p = vertices[indices[i]].position, q = vertices[indices[i + 1]].position,
           r = vertices[indices[i + 2]].position;
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
  }
};

}  // namespace morvane
