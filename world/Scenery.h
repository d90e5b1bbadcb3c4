// Scattering a map's scenery things around the arena from pooled templates. The game manager's
// CreatThings runs here, over the manager's registry, thing groups and thing counter.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "world/MapGroup.h"
#include "world/ThingTeam.h"

namespace morvane {

class Node;
struct Sundries;

class Scenery {
 public:
  Scenery(Sundries& sundries, ThingTeam& thingTeam, int32_t& ThingsCount)
      : sundries_(sundries), thingTeam_(thingTeam), thingsCount_(ThingsCount) {}

  /// The scenery of one map entry, from the thing group it names; the spawned nodes in order.
  std::vector<Node*> CreatThings(const ThingData& thingData);
  /// The same with explicit values; Sizes empty means the group's sizes. Count is thinned on
  /// slower devices, where the things are also enlarged unless the group locks its size.
  std::vector<Node*> CreatThings(ThingGroup* thingGroup, int32_t Count, Vec3 Centerpoint, float minRange,
                                 float maxRange, bool isNew, Vec3 RotateA, Vec3 RotateB, bool is3D,
                                 bool isRandomRotate, const std::vector<float>& Sizes);

 private:
  Sundries& sundries_;
  ThingTeam& thingTeam_;
  int32_t& thingsCount_;
};

}  // namespace morvane
