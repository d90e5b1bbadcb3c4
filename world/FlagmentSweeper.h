// Keeps a round's fragments in check: no more than a budget of them at once, and none that fell
// out of the world. Lives on the fragments' parent node ("Flagments").
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace morvane {

class MeshFilter;

class FlagmentSweeper : public Component {
  MORVANE_COMPONENT(FlagmentSweeper)
 public:
  /// Fragments kept at once. A round cuts a few hundred; past this many the ones that matter
  /// least leave first: those already cut again (unseen), then the small ones that fall through
  /// the ground, then the oldest big ones, which the riders have left behind.
  static constexpr int kBudget = 64;
  /// The arenas' floor is level with height 0.
  static constexpr float kFloorHeight = 0.0f;
  /// A piece whose highest point is this far under the floor has fallen out of the world.
  static constexpr float kFallOutDepth = 2.0f;

  /// The sweeper on the fragments' parent node, added when missing; things is where the things
  /// knocked away whole start from (they fall out of the world too, and go back to their pool).
  static FlagmentSweeper* On(Node* flagments, Node* things);

  /// Takes a new fragment in; while more than the budget are kept, one leaves (destroyed).
  void Add(Node* fragment);
  /// The fragments kept, in the order they were made.
  std::vector<Node*> Kept() const;

  void OnFrame() override;
  /// The highest world point of the active meshes of a node's tree; the node's height without one.
  static float Top(Node* node);
  /// Top(node) < floor, stopping at the first corner at or above it (most things stand well
  /// above); filters is a list to gather the meshes into.
  static bool Below(Node* node, float floor, std::vector<MeshFilter*>& filters);

 private:
  void Discard(Node* fragment);
  void Prune();
  /// Top, gathering the meshes into the given list.
  static float Top(Node* node, std::vector<MeshFilter*>& filters);

  NodeRef things_;
  std::vector<NodeRef> fragments_;
  // Kept between frames so that a frame's sweep allocates nothing.
  std::vector<NodeRef> visit_;
  std::vector<MeshFilter*> filters_;
};

}  // namespace morvane
