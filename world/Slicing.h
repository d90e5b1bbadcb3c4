// Cutting struck things in two along a blade and turning the halves into flying fragments. The
// game manager's slicing operations run here, over the manager's registry; the fragments are kept
// in check (a budget, and none left falling under the floor) by the FlagmentSweeper on
// "Flagments".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "world/ObjectWithVolume.h"

namespace morvane {

class Node;
class _2_UnitBase;
struct Sundries;

class Slicing {
 public:
  /// Fragments are parented to "SceneObject"/"Things" and "SceneObject"/"Flagments" of sundries.
  explicit Slicing(Sundries& sundries) : sundries_(sundries) {}

  /// The nodes of the records, in order; none for none.
  static std::optional<std::vector<NodeRef>> GetGameobjectVolumeArray(
      const std::optional<std::vector<ObjectWithVolume>>& objectWithVolumes);
  /// Cuts the thing along the plane through Slicer's position normal to its right, and launches
  /// the halves (Forece scales the speed); false when the plane missed and the thing was knocked
  /// away whole instead.
  bool SliceIntoTwoHalves(Node* Slicer, _2_UnitBase* UnitTarget, const MaterialRef& crossSectionMaterial,
                          float Forece);
  /// Cuts a node and its descendants: [lower, upper], or none when the plane misses the node.
  std::optional<std::vector<ObjectWithVolume>> SliceObjectRecursive(Node* Slicer, Node* UnitTarget,
                                                                    const MaterialRef& crossSectionMaterial,
                                                                    float& lowerVolume, float& upperVolume);
  /// Gives a hull its body and launch speed, its colliders and its cut material.
  void FlagmentInit(_2_UnitBase* SlicedHull, const MaterialRef& crossSectionMaterial, Vec3 Addforce);
  /// Signed enclosed volume of the meshes on the node and its active descendants, every vertex
  /// scaled by the node's own local scale; logged as Name_Debug ":Volume= " |v| unless the name is empty.
  static float CalculateSumVolume(Node* Flagment, const std::string& Name_Debug = "");
  /// (p0 . (p1 x p2)) / 6 with each point first scaled by the node's local scale.
  static float CalculateVolume(Node* Flagment, Vec3 pt0, Vec3 pt1, Vec3 pt2);

  /// Volume above which a fragment is big: solid, with one hit point, and can be cut again.
  static constexpr float kBigFragment = 0.3f;

 private:
  Sundries& sundries_;
};

}  // namespace morvane
