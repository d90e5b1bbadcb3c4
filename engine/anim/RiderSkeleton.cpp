/*
 * Holds the rider's joint table and creates nodes from such a table. BuildSkeleton walks the
 * joints in order and finds a joint's parent by its path under root, so a parent has to be listed
 * before its children or exist already.
 */
#include "engine/anim/RiderSkeleton.h"

#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace morvane {

namespace {
// Heights at rest: hips 0.9, chest 1.22, shoulders 1.40, neck 1.44, head 1.56 (top near 1.8),
// knees 0.46, elbows 1.12, wrists 0.86.
constexpr SkeletonJoint kRider[] = {
    {"Model", {0, 0, 0}},
    {"Model/Hips", {0, 0.9f, 0}},
    {"Model/Hips/Spine", {0, 0.1f, 0}},
    {"Model/Hips/Spine/Chest", {0, 0.22f, 0}},
    {"Model/Hips/Spine/Chest/Neck", {0, 0.22f, 0}},
    {"Model/Hips/Spine/Chest/Neck/Head", {0, 0.12f, 0}},
    {"Model/Hips/Spine/Chest/ArmL", {-0.2f, 0.18f, 0}},
    {"Model/Hips/Spine/Chest/ArmL/ForearmL", {0, -0.28f, 0}},
    {"Model/Hips/Spine/Chest/ArmR", {0.2f, 0.18f, 0}},
    {"Model/Hips/Spine/Chest/ArmR/ForearmR", {0, -0.28f, 0}},
    {"Model/Hips/Spine/Chest/ArmR/ForearmR/HandR", {0, -0.26f, 0}},
    {"Model/Hips/Waist", {0, 0.25f, -0.15f}},
    {"Model/Hips/LegL", {-0.1f, -0.02f, 0}},
    {"Model/Hips/LegL/ShinL", {0, -0.42f, 0}},
    {"Model/Hips/LegR", {0.1f, -0.02f, 0}},
    {"Model/Hips/LegR/ShinR", {0, -0.42f, 0}},
};
}  // namespace

// The span views a static constant array, so it stays valid for the whole run.
std::span<const SkeletonJoint> RiderSkeleton() {
  return kRider;
}

int BuildSkeleton(Node* root, std::span<const SkeletonJoint> joints) {
  int made = 0;
  for (const auto& j : joints) {
    std::string path = j.path;
    // Because existing joints are skipped, a second call on the same root makes nothing and
    // returns 0.
    if (root->FindPath(path)) continue;
    size_t slash = path.rfind('/');
    // "Model/Hips/Spine" splits at its last slash into parent "Model/Hips" and node name "Spine";
    // a path without a slash hangs directly under root.
    Node* parent = slash == std::string::npos ? root : root->FindPath(path.substr(0, slash));
    if (!parent) continue;  // parents come first, so this only happens for a malformed table
    Node* n =
        parent->AddChild(std::make_unique<Node>(path.substr(slash == std::string::npos ? 0 : slash + 1)));
    n->SetLocalPosition(j.position);
    ++made;
  }
  return made;
}

}  // namespace morvane
