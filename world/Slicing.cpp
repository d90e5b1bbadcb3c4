/*
 * Cuts a struck thing in two, launches the pieces and measures the volumes that decide how they
 * behave. SliceIntoTwoHalves has SliceObjectRecursive cut the thing and its children, then gives
 * each half a unit, a launch through FlagmentInit and a place with the sweeper. When the plane
 * misses, the thing itself goes through FlagmentInit whole. CalculateSumVolume supplies the figure
 * compared with kBigFragment and keeps recent sums in one static memo without a lock, so calls
 * belong on one thread.
 */
#include "world/Slicing.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/slicing/NodeSlicer.h"
#include "framework/Public.h"
#include "framework/Sundries.h"
#include "units/_2_UnitBase.h"
#include "world/FlagmentSweeper.h"

namespace morvane {

std::optional<std::vector<NodeRef>> Slicing::GetGameobjectVolumeArray(
    const std::optional<std::vector<ObjectWithVolume>>& objectWithVolumes) {
  if (!objectWithVolumes) return std::nullopt;
  std::vector<NodeRef> nodes;
  for (const ObjectWithVolume& o : *objectWithVolumes) nodes.push_back(o.gameObject);
  return nodes;
}

bool Slicing::SliceIntoTwoHalves(Node* Slicer, _2_UnitBase* T, const MaterialRef& crossSectionMaterial,
                                 float Forece) {
  Node* thing = T->node();
  thing->SetParent(sundries_.Get("SceneObject", "Things"), true);
  // The cut faces take the master unit's material; the crossSectionMaterial argument only reaches
  // the units through FlagmentInit, where a later cut may read it.
  MaterialRef cutMaterial = _2_UnitBase::GetMaster(T)->crossSectionMaterial;
  float lowerVolume = 0, upperVolume = 0;
  auto pieces = SliceObjectRecursive(Slicer, thing, cutMaterial, lowerVolume, upperVolume);
  if (pieces) {
    const Vec3 right = Slicer->right();
    const Vec3 lift{0, 2, 0};
    struct Half {
      Node* node;
      const char* suffix;
      Vec3 launch;
    };
    // SliceObjectRecursive returns the lower piece at index 0 and the upper at 1. They fly apart
    // along the blade's right: with Forece 3 each leaves at 6 sideways and 2 upward.
    const Half halves[] = {{(*pieces)[1].gameObject.Get(), "_Up", right * 2 * Forece + lift},
                           {(*pieces)[0].gameObject.Get(), "_Low", -right * 2 * Forece + lift}};
    for (const Half& h : halves) {
      auto* unit = h.node->AddComponent<_2_UnitBase>();
      // Must come before FlagmentInit, which copies the root's layer to the whole subtree.
      h.node->SetLayer(thing->layer());
      unit->Defence = T->Defence;
      // Both halves carry the full Score, not a share of it.
      unit->Score = T->Score;
      h.node->SetName(thing->name() + h.suffix);
      h.node->SetParent(sundries_.Get("SceneObject", "Flagments"), true);
      FlagmentInit(unit, crossSectionMaterial, h.launch);
      unit->Init(CalculateSumVolume(h.node) > kBigFragment ? 1 : 0, false);
    }
    FlagmentSweeper* sweeper = FlagmentSweeper::On(sundries_.Get("SceneObject", "Flagments"),
                                                   sundries_.Get("SceneObject", "Things"));
    for (const Half& h : halves)
      if (sweeper) sweeper->Add(h.node);
    // A mount whose load was cut away is free to tumble.
    if (_2_UnitBase* keeper = T->Keeper.Get())
      if (!keeper->node()->GetComponent<Rigidbody>()) keeper->node()->AddComponent<Rigidbody>();
    // Only deactivated, so T still exists when the caller gets true back.
    thing->SetActive(false);
    return true;
  }
  // Nothing was cut, so the thing itself becomes the flying piece, pushed along the blade's
  // forward instead of sideways.
  FlagmentInit(T, crossSectionMaterial, Slicer->forward() * 2 * Forece + Vec3{0, 2, 0});
  T->Init(CalculateSumVolume(thing) > kBigFragment ? 1 : 0, false);
  return false;
}

std::optional<std::vector<ObjectWithVolume>> Slicing::SliceObjectRecursive(
    Node* Slicer, Node* N, const MaterialRef& crossSectionMaterial, float& lowerVolume, float& upperVolume) {
  const Vec3 point = Slicer->position(), normal = Slicer->right();
  auto cut = NodeSlicer::Slice(N, point, normal, crossSectionMaterial);
  // A miss on this node ends the cut here, before its children are tried.
  if (!cut) return std::nullopt;
  Node* low = cut->lower;
  Node* up = cut->upper;
  Public::AddPool("Flagment", "Up", low);
  Public::AddPool("Flagment", "Down", up);
  // Added to whatever the caller passed in, so an outermost call starts both sums at 0. The child
  // halves are not attached yet, so this measures the node's own halves.
  lowerVolume += CalculateSumVolume(low);
  upperVolume += CalculateSumVolume(up);

  // Taken as a list of refs up front, so the loop does not depend on the child list staying
  // unchanged during the cuts; a child gone by its turn is skipped.
  std::vector<NodeRef> children;
  for (const auto& c : N->children()) children.push_back(c.get());
  for (const NodeRef& ref : children) {
    Node* C = ref.Get();
    if (!C) continue;
    if (C->childCount() > 0) {
      auto sub = SliceObjectRecursive(Slicer, C, crossSectionMaterial, lowerVolume, upperVolume);
      if (!sub) continue;
      Node* subLow = (*sub)[0].gameObject.Get();
      Node* subUp = (*sub)[1].gameObject.Get();
      subLow->SetParent(low, false);
      subUp->SetParent(up, false);
      lowerVolume += CalculateSumVolume(subLow);
      upperVolume += CalculateSumVolume(subUp);
      continue;
    }
    auto leaf = NodeSlicer::Slice(C, point, normal, crossSectionMaterial);
    if (!leaf) continue;
    lowerVolume += CalculateSumVolume(leaf->lower);
    upperVolume += CalculateSumVolume(leaf->upper);
    // Each leaf half goes under the half of its parent on the same side and gets a box and a unit
    // of its own. FlagmentInit later finds these units in its walk and sets their material.
    for (auto [hull, parent] : {std::pair{leaf->lower, low}, std::pair{leaf->upper, up}}) {
      hull->SetParent(parent, false);
      NodeSlicer::FitBoxCollider(hull);
      hull->AddComponent<_2_UnitBase>();
    }
  }
  return std::vector<ObjectWithVolume>{ObjectWithVolume(low, lowerVolume), ObjectWithVolume(up, upperVolume)};
}

void Slicing::FlagmentInit(_2_UnitBase* F, const MaterialRef& crossSectionMaterial, Vec3 Addforce) {
  Node* n = F->node();
  auto* body = n->GetComponent<Rigidbody>();
  // A thing knocked away whole earlier may already have its body, which is then reused.
  if (!body) body = n->AddComponent<Rigidbody>();
  body->SetMass(0.4f);
  // Sets the speed outright despite the parameter's name: earlier motion is dropped and the mass
  // does not weaken the launch.
  body->SetVelocity(Addforce);
  if (CalculateSumVolume(n) > kBigFragment) {
    BoxCollider* box = NodeSlicer::FitBoxCollider(n);
    box->SetEnabled(false);
    F->crossSectionMaterial = crossSectionMaterial;
    n->SetParent(sundries_.Get("SceneObject", "Flagments"), true);
    // The halves separate before they may collide with each other.
    Ref<BoxCollider> ref = box;
    // The fragment may be gone before the 0.2 seconds are over, so the callback holds a Ref and
    // checks it.
    Public::WaitTimeToDo(0.2f, "", [ref] {
      if (BoxCollider* b = ref.Get()) b->SetEnabled(true);
    });
  } else {
    // Small pieces stop being solid. On a thing that returns to its pool, RestoreColliders in
    // Scenery.cpp undoes this.
    std::vector<BoxCollider*> boxes;
    n->GetComponentsInChildren<BoxCollider>(boxes, false);
    for (BoxCollider* b : boxes) b->SetTrigger(true);
  }
  const int layer = n->layer();
  n->VisitPreOrder([&](Node* each) {
    // Covers the root as well, so small fragments, which skip the branch above, get the material
    // too.
    if (auto* unit = each->GetComponent<_2_UnitBase>()) unit->crossSectionMaterial = crossSectionMaterial;
    each->SetLayer(layer);
  });
}

namespace {
// CalculateVolume with the node's scale read once.
float ScaledVolume(Vec3 s, Vec3 pt0, Vec3 pt1, Vec3 pt2) {
  pt0 = Vec3::Scale(pt0, s);
  pt1 = Vec3::Scale(pt1, s);
  pt2 = Vec3::Scale(pt2, s);
  // Signed volume of the tetrahedron between the triangle and the origin; over a closed mesh the
  // parts outside cancel. The triangle (1,0,0), (0,1,0), (0,0,1) gives 1/6, and 8/6 at scale 2.
  // Reversed winding or a scale negative on one axis flips the sign.
  return Vec3::Dot(pt0, Vec3::Cross(pt1, pt2)) / 6.0f;
}

// The menu sets out the scenery by the hundred from a few meshes at a few scales, and each piece
// asks its volume: the sums of recent mesh lists are remembered, bit for bit what the triangles
// give. A mesh is known by its owner (so a freed mesh's address coming back is no match) and its
// version; a fresh fragment's mesh only takes a slot.
class VolumeMemo {
 public:
  // The pointer leads into a slot that a later Keep may overwrite, so the caller copies the sum at
  // once.
  const float* Find(const std::vector<MeshRef>& meshes, Vec3 scale) const {
    for (const Entry& e : entries_)
      if (Matches(e, meshes, scale)) return &e.sum;
    return nullptr;
  }
  void Keep(const std::vector<MeshRef>& meshes, Vec3 scale, float sum) {
    Entry& e = entries_[next_];
    // The slots form a ring: the 33rd Keep replaces the first entry.
    next_ = (next_ + 1) % kSlots;
    e.meshes.assign(meshes.begin(), meshes.end());
    e.versions.clear();
    // Dereferences each mesh, so the list must hold no nulls; CalculateSumVolume filters them out.
    for (const MeshRef& m : meshes) e.versions.push_back(m->version);
    e.scale = scale;
    e.sum = sum;
  }

 private:
  static constexpr size_t kSlots = 32;
  struct Entry {
    // Weak, so remembering a sum does not keep a mesh alive.
    std::vector<std::weak_ptr<Mesh>> meshes;
    std::vector<uint32_t> versions;
    Vec3 scale;
    float sum = 0;
  };
  static bool Matches(const Entry& e, const std::vector<MeshRef>& meshes, Vec3 scale) {
    // An unused slot has an empty list, so an empty list must count as no match.
    if (e.meshes.size() != meshes.size() || e.meshes.empty()) return false;
    // Compares bits, so 0 and -0 differ; that costs only a fresh calculation.
    if (std::memcmp(&e.scale, &scale, sizeof scale) != 0) return false;
    for (size_t i = 0; i < meshes.size(); ++i) {
      const std::weak_ptr<Mesh>& w = e.meshes[i];
      // Neither owner ordered before the other means the same owner. Meshes are compared by
      // position, so the same ones in another order do not match.
      if (w.owner_before(meshes[i]) || meshes[i].owner_before(w)) return false;
      if (e.versions[i] != meshes[i]->version) return false;
    }
    return true;
  }
  Entry entries_[kSlots];
  size_t next_ = 0;
};

}  // namespace

float Slicing::CalculateSumVolume(Node* Flagment, const std::string& Name_Debug) {
  std::vector<MeshFilter*> filters;
  Flagment->GetComponentsInChildren<MeshFilter>(filters, false);
  std::vector<MeshRef> meshes;
  meshes.reserve(filters.size());
  for (MeshFilter* f : filters)
    if (MeshRef m = f->sharedMesh()) meshes.push_back(std::move(m));
  static VolumeMemo memo;
  const Vec3 scale = Flagment->localScale();
  float sum = 0;
  if (const float* known = memo.Find(meshes, scale)) {
    sum = *known;
  } else {
    for (const MeshRef& mesh : meshes) {
      const auto& v = mesh->vertices;
      // A trailing incomplete triangle is ignored, so 7 indices give two triangles, and a triangle
      // with an index past the vertices adds nothing.
      for (const auto& tris : mesh->submeshes)
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
          if (tris[t] < v.size() && tris[t + 1] < v.size() && tris[t + 2] < v.size())
            sum += ScaledVolume(scale, v[tris[t]], v[tris[t + 1]], v[tris[t + 2]]);
    }
    // An empty list could not be found again and would only push out a useful entry.
    if (!meshes.empty()) memo.Keep(meshes, scale, sum);
  }
  // The log drops the sign, but the returned sum keeps it.
  if (!Name_Debug.empty()) Log::Debug(Name_Debug + ":Volume= " + Log::Format("%g", std::fabs(sum)));
  return sum;
}

float Slicing::CalculateVolume(Node* Flagment, Vec3 pt0, Vec3 pt1, Vec3 pt2) {
  return ScaledVolume(Flagment->localScale(), pt0, pt1, pt2);
}

}  // namespace morvane
