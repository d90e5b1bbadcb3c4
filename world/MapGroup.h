// Maps: the configured arenas, the one applied now, spawn points and the scenery each scatters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "world/ModeBase.h"

namespace morvane {

/// One kind of scenery on a map.
struct ThingData {
  std::string Name;  ///< the thing group holding the templates
  int32_t Level = 0;
  float minDistance = 0, maxDistance = 0;
  Vec3 CenterPos;
  Vec3 RotateA, RotateB;
  std::vector<float> Size;
  bool isNew = false;
  bool is3D = false;
  bool isRandomRotate = false;
  int32_t Count = 0;
  void Reflect(Reflector& r);
};

/// One configured map.
struct MapData {
  std::string Name;
  bool isActive = true;
  Ref<ModeBase> Mode;
  float Width = 0, Height = 0;
  std::shared_ptr<Material> material;
  NodeRef creatPoint;
  float creatDistance = 0;
  std::vector<NodeRef> creatPoints;
  NodeRef Scene;
  bool isRandomRotate = true;
  std::vector<NodeRef> ActiveThing;
  std::vector<ThingData> ThingsData;
  void Reflect(Reflector& r);
};

/// The maps of the game and the one applied now.
struct MapGroup {
  NodeRef MapPanel;
  MapData MainMap;
  std::vector<MapData> Maps;
  std::vector<NodeRef> inPlaceUnits;

  ModeBase* mode() const { return MainMap.Mode.Get(); }
  float WidthTiling() const { return MainMap.Width * 0.333f; }
  float HeightTiling() const { return MainMap.Height * 0.333f; }
  /// First map of that name, or null.
  MapData* GetMapData(const std::string& Name);
  /// A map drawn uniformly among the active ones (null when none is active).
  MapData* GetActiveMap();
  /// Copies the fields of mapData into MainMap (not isActive).
  void SetMapData(const MapData& mapData);
  /// Places Target on the next spawn point; false when the points are used up.
  bool SetWay(Node* Target, bool isReaset);
  void Reflect(Reflector& r);
};

}  // namespace morvane
