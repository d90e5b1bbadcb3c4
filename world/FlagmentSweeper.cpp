/*
 * Caps how many fragments are kept and clears away what has sunk below the floor. Add appends each
 * new fragment to fragments_ and evicts until the list fits, relying on its oldest-first order.
 * Every frame OnFrame compares mesh corners with the limit: listed fragments wholly below it are
 * destroyed through Discard, while other bodies directly under the two parents set up by On are
 * only deactivated.
 */
#include "world/FlagmentSweeper.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "framework/Public.h"
#include "units/_2_UnitBase.h"

namespace morvane {

FlagmentSweeper* FlagmentSweeper::On(Node* flagments, Node* things) {
  if (!flagments) return nullptr;
  auto* sweeper = flagments->GetComponent<FlagmentSweeper>();
  if (!sweeper) sweeper = flagments->AddComponent<FlagmentSweeper>();
  // A null things leaves the parent recorded by an earlier call in place.
  if (things) sweeper->things_ = things;
  return sweeper;
}

void FlagmentSweeper::Prune() {
  fragments_.erase(std::remove_if(fragments_.begin(), fragments_.end(),
                                  [](const NodeRef& r) { return !r || r->IsDestroyPending(); }),
                   fragments_.end());
}

std::vector<Node*> FlagmentSweeper::Kept() const {
  std::vector<Node*> out;
  for (const NodeRef& r : fragments_)
    if (r && !r->IsDestroyPending()) out.push_back(r.Get());
  return out;
}

void FlagmentSweeper::Add(Node* fragment) {
  // Pruning comes first because the predicates below dereference entries unchecked, and a dead
  // entry would also use up budget.
  Prune();
  if (fragment && std::find(fragments_.begin(), fragments_.end(), NodeRef(fragment)) == fragments_.end())
    fragments_.push_back(fragment);
  while (static_cast<int>(fragments_.size()) > kBudget) {
    auto small = [](const NodeRef& r) {
      const auto* unit = r->GetComponent<_2_UnitBase>();
      return !unit || unit->Hp <= 0;
    };
    // Three passes, each taking the oldest match: inactive, then without a unit or with no Hp
    // left, then simply the front. The fragment just added is not exempt: if it is the only
    // inactive one, it is the one that goes.
    auto pick =
        std::find_if(fragments_.begin(), fragments_.end(), [](const NodeRef& r) { return !r->activeSelf(); });
    if (pick == fragments_.end()) pick = std::find_if(fragments_.begin(), fragments_.end(), small);
    if (pick == fragments_.end()) pick = fragments_.begin();
    Node* victim = pick->Get();
    fragments_.erase(pick);
    Discard(victim);
  }
}

void FlagmentSweeper::Discard(Node* fragment) {
  // The pool's lists must let go of the node before it is destroyed, or they would keep a
  // reference to a dead fragment.
  if (Public::Instance) {
    auto c = Public::Instance->Pool.find("Flagment");
    if (c != Public::Instance->Pool.end())
      for (auto& [group, list] : c->second)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const NodeRef& r) { return !r || r == NodeRef(fragment); }),
                   list.end());
  }
  scene().Destroy(fragment);
}

float FlagmentSweeper::Top(Node* node) {
  std::vector<MeshFilter*> filters;
  return Top(node, filters);
}

namespace {

// The world height of every corner of every mesh's bounds under the node, in order, until visit
// returns false; false when it stopped early.
template <class Visit>
bool ForEachCornerHeight(Node* node, std::vector<MeshFilter*>& filters, Visit&& visit) {
  filters.clear();
  node->GetComponentsInChildren<MeshFilter>(filters, false);
  for (MeshFilter* f : filters) {
    const Mesh* mesh = f->sharedMesh().get();
    if (!mesh || mesh->vertices.empty()) continue;
    const Bounds b = mesh->bounds;
    const Mat4& toWorld = f->node()->localToWorld();
    // The bits of corner pick min or max per axis: 5 is binary 101, so max x, min y, max z. All
    // eight are tried because a rotated node can have any of them highest.
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                   corner & 4 ? b.max().z : b.min().z};
      if (!visit(toWorld.MultiplyPoint3x4(p).y)) return false;
    }
  }
  return true;
}

}  // namespace

float FlagmentSweeper::Top(Node* node, std::vector<MeshFilter*>& filters) {
  float top = node->position().y;
  bool any = false;
  ForEachCornerHeight(node, filters, [&](float y) {
    // The first corner replaces the node's own height instead of competing with it: a pivot at 1
    // with a mesh from -4 to -3 gives -3.
    top = any ? std::max(top, y) : y;
    any = true;
    return true;
  });
  return top;
}

bool FlagmentSweeper::Below(Node* node, float floor, std::vector<MeshFilter*>& filters) {
  bool any = false;
  const bool allBelow = ForEachCornerHeight(node, filters, [&](float y) {
    // As Top's running maximum reads them: a first corner that is not a number stays the top,
    // a later one is passed over.
    if (any ? y >= floor : !(y < floor)) return false;
    any = true;
    return true;
  });
  if (!allBelow) return false;
  // Without a mesh the node's own height stands for its top.
  return any || node->position().y < floor;
}

void FlagmentSweeper::OnFrame() {
  Prune();
  // This comes to -2: a piece whose top is at -1.9 or exactly -2 stays, one at -2.1 goes.
  const float floor = kFloorHeight - kFallOutDepth;
  // The walk uses a copy, since erasing from fragments_ would invalidate its iterators.
  visit_.assign(fragments_.begin(), fragments_.end());
  for (const NodeRef& r : visit_)
    if (Node* n = r.Get(); n && n->activeSelf() && Below(n, floor, filters_)) {
      fragments_.erase(std::find(fragments_.begin(), fragments_.end(), r));
      Discard(n);
    }
  // Things knocked away whole are pooled: they go back to their pool.
  for (Node* parent : {node(), things_.Get()}) {
    if (!parent) continue;
    visit_.clear();
    for (const auto& c : parent->children()) visit_.push_back(c.get());
    // A fragment discarded above may still be a child here, so pending ones are skipped. Walking
    // references rather than the live child list also tolerates changes caused by deactivation.
    for (const NodeRef& r : visit_)
      if (Node* n = r.Get(); n && !n->IsDestroyPending() && n->activeSelf() && n->GetComponent<Rigidbody>() &&
                             Below(n, floor, filters_))
        n->SetActive(false);
  }
}

}  // namespace morvane
