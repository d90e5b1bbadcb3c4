// The game manager's scenery and slicing operations (the work is in Scenery and Slicing).
#include "core/_2_GameManager.h"
#include "world/Scenery.h"
#include "world/Slicing.h"
#include "world/ThingTeam.h"

namespace morvane {

// Needs no registry, so no Slicing object is built; an empty optional comes back as an empty
// optional.
std::optional<std::vector<NodeRef>> _2_GameManager::GetGameobjectVolumeArray(
    const std::optional<std::vector<ObjectWithVolume>>& objectWithVolumes) {
  return Slicing::GetGameobjectVolumeArray(objectWithVolumes);
}

std::vector<Node*> _2_GameManager::CreatThings(const ThingData& thingData) {
  // Scenery holds only references, so one per call is enough, and ThingsCount rises in this
  // manager. thingTeam is dereferenced here and must be set.
  return Scenery(sundries, *thingTeam, ThingsCount).CreatThings(thingData);
}

std::vector<Node*> _2_GameManager::CreatThings(ThingGroup* thingGroup, int32_t Count, Vec3 Centerpoint,
                                               float minRange, float maxRange, bool isNew, Vec3 RotateA,
                                               Vec3 RotateB, bool is3D, bool isRandomRotate,
                                               const std::vector<float>& Sizes) {
  // A null thingGroup yields an empty list, yet thingTeam must still be set, because building
  // Scenery dereferences it.
  return Scenery(sundries, *thingTeam, ThingsCount)
      .CreatThings(thingGroup, Count, Centerpoint, minRange, maxRange, isNew, RotateA, RotateB, is3D,
                   isRandomRotate, Sizes);
}

bool _2_GameManager::SliceIntoTwoHalves(Node* Slicer, _2_UnitBase* UnitTarget,
                                        const MaterialRef& crossSectionMaterial, float Forece) {
  // The temporary may go right after the call: the delayed collider callback captures a Ref to the
  // box, not the Slicing object.
  return Slicing(sundries).SliceIntoTwoHalves(Slicer, UnitTarget, crossSectionMaterial, Forece);
}

std::optional<std::vector<ObjectWithVolume>> _2_GameManager::SliceObjectRecursive(
    Node* Slicer, Node* UnitTarget, const MaterialRef& crossSectionMaterial, float& lowerVolume,
    float& upperVolume) {
  // Returns the halves without launching them, and adds to the two volumes instead of resetting
  // them.
  return Slicing(sundries).SliceObjectRecursive(Slicer, UnitTarget, crossSectionMaterial, lowerVolume,
                                                upperVolume);
}

void _2_GameManager::FlagmentInit(_2_UnitBase* SlicedHull, const MaterialRef& crossSectionMaterial,
                                  Vec3 Addforce) {
  // The hull's layer should be set beforehand, as it is copied to all its descendants.
  Slicing(sundries).FlagmentInit(SlicedHull, crossSectionMaterial, Addforce);
}

float _2_GameManager::CalculateSumVolume(Node* Flagment, const std::string& Name_Debug) {
  // Shares its remembered sums with the calls made inside Slicing and Scenery.
  return Slicing::CalculateSumVolume(Flagment, Name_Debug);
}

float _2_GameManager::CalculateVolume(Node* Flagment, Vec3 pt0, Vec3 pt1, Vec3 pt2) {
  // Handles one triangle, reading the node's scale on each call and remembering nothing.
  return Slicing::CalculateVolume(Flagment, pt0, pt1, pt2);
}

}  // namespace morvane
