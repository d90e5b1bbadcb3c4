// Cutting scene nodes: the node side of the mesh slicer (planes from world to mesh space, the hull
// nodes with their renderers) and the box colliders fitted to hulls. It sits above mesh, render and
// physics so that none of those needs the others.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/Math.h"

namespace morvane {

class Node;
class Material;
class BoxCollider;

/// The two new nodes of a cut node; both unparented, placed like the cut node.
struct SlicedNodes {
  Node* upper = nullptr;
  Node* lower = nullptr;
};

class NodeSlicer {
 public:
  /// Cuts the mesh of node (its MeshFilter) by a world-space plane. Each hull becomes a new
  /// unparented node of the same name with the cut node's local position, rotation and scale, a
  /// MeshFilter and a MeshRenderer with the cut node's materials; the cap is drawn with
  /// capMaterial (none included), in the submesh of that material when the renderer already has
  /// it, else in a new last one. Nothing when the node has no mesh or the cut is not made.
  static std::optional<SlicedNodes> Slice(Node* node, Vec3 worldPoint, Vec3 worldNormal,
                                          const std::shared_ptr<Material>& capMaterial);

  /// Fits a box collider to the bounds of the node's mesh (a unit box without a mesh): the one
  /// fitted before, else a new FittedBoxCollider. The node's other colliders are left alone.
  static BoxCollider* FitBoxCollider(Node* node);
};

}  // namespace morvane
