/*
 * Scatters pooled scenery around a centre, drawing a template from one thing group for each thing.
 * The ThingData overload resolves the group by name and forwards to the explicit one, which thins
 * the count by device performance and then dresses each node in the callback given to
 * Public::Creat. The order inside that callback matters: colliders are restored first, and the
 * scale is final before the unit is set up from its volume. The thing counter is a reference, so
 * it rises for the owner too.
 */
#include "world/Scenery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/FittedBoxCollider.h"
#include "framework/Public.h"
#include "framework/Sundries.h"
#include "framework/ZorevevBase.h"
#include "units/_2_UnitBase.h"
#include "world/Slicing.h"

namespace morvane {

namespace {

// A thing knocked away whole and then cleared comes back from its pool as it was made: without the
// box fitted to it in flight, and with its own colliders as solid as its template's (a small thing
// knocked away has them turned into triggers).
void RestoreColliders(Node* n, const Node* templ) {
  if (auto* fitted = n->GetComponent<FittedBoxCollider>()) n->scene()->Destroy(fitted);
  std::vector<BoxCollider*> own, original;
  n->GetComponents(own);
  // Fitted boxes are left out whether or not Destroy has detached them yet, so that own lines up
  // by index with the template's colliders.
  own.erase(std::remove_if(own.begin(), own.end(),
                           [](BoxCollider* b) { return dynamic_cast<FittedBoxCollider*>(b); }),
            own.end());
  templ->GetComponents(original);
  if (own.size() == original.size())
    for (size_t i = 0; i < own.size(); ++i) own[i]->SetTrigger(original[i]->isTrigger());
  // Children are paired by position; where the counts differ, the whole subtree below this node is
  // left as it is.
  if (n->childCount() != templ->childCount()) return;
  for (int i = 0; i < n->childCount(); ++i) RestoreColliders(n->GetChild(i), templ->GetChild(i));
}

Performance DevicePerformance() {
  // Without a ZorevevBase the device counts as Height, which neither thins nor enlarges the
  // scenery.
  return ZorevevBase::Instance ? ZorevevBase::Instance->_phonePerformance() : Performance::Height;
}

}  // namespace

std::vector<Node*> Scenery::CreatThings(const ThingData& d) {
  return CreatThings(thingTeam_.GetThingGroup(d.Name), d.Count, d.CenterPos, d.minDistance, d.maxDistance,
                     d.isNew, d.RotateA, d.RotateB, d.is3D, d.isRandomRotate, d.Size);
}

std::vector<Node*> Scenery::CreatThings(ThingGroup* thingGroup, int32_t Count, Vec3 Centerpoint,
                                        float minRange, float maxRange, bool isNew, Vec3 RotateA,
                                        Vec3 RotateB, bool is3D, bool isRandomRotate,
                                        const std::vector<float>& Sizes) {
  std::vector<Node*> things;
  const Performance performance = DevicePerformance();
  // Rounded up, so a Count of 1 survives: 5 things become 3 on Low and 4 on Middle.
  if (performance == Performance::Low) Count = static_cast<int32_t>(std::ceil(0.5 * Count));
  if (performance == Performance::Middle) Count = static_cast<int32_t>(std::ceil(0.75 * Count));
  // A map naming a group that holds no templates has nothing to scatter.
  if (Count <= 0 || !thingGroup || thingGroup->objectPacks.empty()) return things;

  Random& rnd = Scene::Current()->random();
  Node* parent = sundries_.Get("SceneObject", "Things");
  for (int32_t i = 0; i < Count; ++i) {
    // Counted before the template is resolved, so a skipped spawn raises the counter as well.
    ++thingsCount_;
    Vec3 offset = Public::GetRandomPos(minRange, maxRange, is3D);
    const ObjectPack& pack =
        thingGroup->objectPacks[rnd.Range(0, static_cast<int>(thingGroup->objectPacks.size()))];
    const Node* templ = pack.gameObject.Get();
    if (!templ) continue;
    const Vec3 templateScale = templ->localScale();
    Node* thing = Public::Creat(
        "Thing", thingGroup->Name + pack.Name, templ, Centerpoint + offset, isNew, 0, parent, [&](Node* n) {
          // Things stand still until they are cut.
          if (auto* body = n->GetComponent<Rigidbody>()) n->scene()->Destroy(body);
          RestoreColliders(n, templ);
          if (isRandomRotate) n->SetRotation(Quat::Euler(-90, 0, static_cast<float>(rnd.Range(0, 180))));
          const std::vector<float>& sizes = Sizes.empty() ? thingGroup->Sizes : Sizes;
          float factor = sizes.empty() ? 1.0f : sizes[rnd.Range(0, static_cast<int>(sizes.size()))];
          // Set from the template's scale, not the node's own, so a node reused from the pool does
          // not compound the factor of its last use.
          n->SetLocalScale(templateScale * factor);
          if (!thingGroup->lockSize) {
            if (performance == Performance::Low) n->SetLocalScale(n->localScale() * 1.6f);
            if (performance == Performance::Middle) n->SetLocalScale(n->localScale() * 1.3f);
          }
          // Runs after the isRandomRotate turn and replaces it when a range is given; two zero
          // vectors mean no range.
          if (RotateA != Vec3::Zero() || RotateB != Vec3::Zero()) {
            // Separate statements fix the order of the draws, which function arguments would not.
            float x = rnd.Range(RotateA.x, RotateB.x);
            float y = rnd.Range(RotateA.y, RotateB.y);
            float z = rnd.Range(RotateA.z, RotateB.z);
            n->SetRotation(Quat::Euler(x, y, z));
          }
          if (auto* unit = n->GetComponent<_2_UnitBase>()) {
            if (n->childCount() > 0) {
              std::vector<_2_UnitBase*> units;
              // Units on child nodes need the cut material as well, since a cut can reach them.
              n->GetComponentsInChildren<_2_UnitBase>(units, false);
              for (_2_UnitBase* u : units) u->crossSectionMaterial = thingGroup->crossSectionMaterial;
            }
            unit->canAction = true;
            // Volume grows with the cube of the scale, so this has to follow the scaling above: a
            // thing of volume 0.1 enlarged 1.6 times measures about 0.41, passes kBigFragment and
            // gets 1.
            unit->Init(Slicing::CalculateSumVolume(n) > Slicing::kBigFragment ? 1 : 0, true);
            unit->isInital = true;
            unit->crossSectionMaterial = thingGroup->crossSectionMaterial;
          }
        });
    if (thing) things.push_back(thing);
  }
  return things;
}

}  // namespace morvane
