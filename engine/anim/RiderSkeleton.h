// The rider's fixed joint layout, which the rider clips animate and rider templates are built on.
//
// Paths are relative to the rider's root node (the node with the Animator). Rest pose: root at
// the feet (y = 0), facing +z, about 1.8 tall at scale 1. Limbs hang along their local -y, the
// spine and head rise along +y. Game joints: "Body" = Model/Hips, "Neck", "Head", and "Waist"
// (a seat on the lower back; on a crawling mount it lies on top of the back).
// The weapon node "Weapon" hangs under HandR; with the local rotation Euler (90, 0, 0) a weapon
// that extends along its own +y points along the hand's +z, which the clips treat as the blade:
// up in the guard, back over the head when raised, forward and down when struck.
#pragma once

#include <span>

#include "engine/core/Math.h"

namespace morvane {

class Node;

/// One joint: its path below the root and its rest placement in its parent.
struct SkeletonJoint {
  const char* path;
  Vec3 position;
};

/// The rider's joints, parents before children.
std::span<const SkeletonJoint> RiderSkeleton();

/// Creates the joints missing under root (a live or a template node) at their rest placement;
/// existing ones are kept as they are. Returns how many were made.
int BuildSkeleton(Node* root, std::span<const SkeletonJoint> joints);

}  // namespace morvane
