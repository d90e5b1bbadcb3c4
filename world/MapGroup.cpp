/*
 * Picks one configured map from Maps, by name or by random draw, and copies it into MainMap, the
 * working copy that the rest of the group reads. SetWay then hands out MainMap's spawn points,
 * with the length of inPlaceUnits as its cursor. The two lookups return pointers into Maps, which
 * stay valid only while that vector is not resized.
 */
#include "world/MapGroup.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "world/ModeBase.h"

namespace morvane {

void ThingData::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("Level", Level);
  r.Field("minDistance", minDistance);
  r.Field("maxDistance", maxDistance);
  r.Field("CenterPos", CenterPos);
  r.Field("RotateA", RotateA);
  r.Field("RotateB", RotateB);
  r.Field("Size", Size);
  r.Field("isNew", isNew);
  r.Field("is3D", is3D);
  r.Field("isRandomRotate", isRandomRotate);
  r.Field("Count", Count);
}

void MapData::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("isActive", isActive);
  r.Field("Mode", Mode);
  r.Field("Width", Width);
  r.Field("Height", Height);
  r.Field("material", material);
  r.Field("creatPoint", creatPoint);
  r.Field("creatDistance", creatDistance);
  r.Field("creatPoints", creatPoints);
  r.Field("Scene", Scene);
  r.Field("isRandomRotate", isRandomRotate);
  r.Field("ActiveThing", ActiveThing);
  r.Field("ThingsData", ThingsData);
}

void MapGroup::Reflect(Reflector& r) {
  r.Field("MapPanel", MapPanel);
  r.Field("MainMap", MainMap);
  r.Field("Maps", Maps);
  r.Field("inPlaceUnits", inPlaceUnits);
}

MapData* MapGroup::GetMapData(const std::string& Name) {
  for (auto& m : Maps)
    if (m.Name == Name) return &m;
  return nullptr;
}

MapData* MapGroup::GetActiveMap() {
  std::vector<MapData*> active;
  for (auto& m : Maps)
    if (m.isActive) active.push_back(&m);
  if (active.empty()) return nullptr;
  // i indexes active directly, so the integer Range has to exclude its upper end: three active
  // maps give 0, 1 or 2.
  int i = Scene::Current()->random().Range(0, static_cast<int>(active.size()));
  return active[i];
}

// The lists are copied, so changing them in MainMap leaves the entry in Maps alone; the material
// is shared by both.
void MapGroup::SetMapData(const MapData& d) {
  MainMap.Name = d.Name;
  MainMap.Height = d.Height;
  MainMap.Width = d.Width;
  MainMap.Mode = d.Mode;
  MainMap.material = d.material;
  MainMap.creatPoint = d.creatPoint;
  MainMap.creatDistance = d.creatDistance;
  MainMap.Scene = d.Scene;
  MainMap.ThingsData = d.ThingsData;
  MainMap.isRandomRotate = d.isRandomRotate;
  MainMap.creatPoints = d.creatPoints;
  MainMap.ActiveThing = d.ActiveThing;
}

bool MapGroup::SetWay(Node* Target, bool isReaset) {
  if (isReaset) inPlaceUnits.clear();
  // Recorded before the checks below, so a null Target still uses up a turn.
  inPlaceUnits.push_back(Target);
  size_t n = inPlaceUnits.size();
  if (n >= MainMap.creatPoints.size()) return false;
  // The push has already raised n, hence n - 1: the first unit after a reset gets point 0. A point
  // whose node is gone leaves Target where it stands and still returns true.
  Node* point = MainMap.creatPoints[n - 1].Get();
  if (point && Target) Target->SetPosition(point->position());
  return true;
}

}  // namespace morvane
