// Maps: spawn points and applying a map to the ground panel.
#include <gtest/gtest.h>

#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "world/MapGroup.h"

namespace morvane {
namespace {

TEST(MapSpawnPoints, UnitsTakeThePointsInOrderAndTheLastPointIsNeverUsed) {
  Scene scene;
  MapGroup map;
  // Four points at x = 0, 10, 20 and 30; with the last one held back, there is room for three
  // units.
  for (int i = 0; i < 4; ++i) {
    Node* p = scene.CreateNode("Point" + std::to_string(i));
    p->SetPosition({static_cast<float>(i) * 10, 0, 1});
    map.MainMap.creatPoints.push_back(p);
  }
  Node* player = scene.CreateNode("Player");
  std::vector<Node*> others;
  for (int i = 0; i < 3; ++i) others.push_back(scene.CreateNode("Enemy"));
  others[2]->SetPosition({-5, 0, -5});

  map.inPlaceUnits.push_back(others[0]);  // left from an earlier round: the reset drops it
  // Passing true clears the units already placed, so the player takes the first point, and the
  // calls with false continue from there.
  EXPECT_TRUE(map.SetWay(player, true));
  EXPECT_TRUE(map.SetWay(others[0], false));
  EXPECT_TRUE(map.SetWay(others[1], false));
  // The fourth unit would need the last point, so it is refused and keeps its own position.
  EXPECT_FALSE(map.SetWay(others[2], false));
  EXPECT_EQ(player->position(), (Vec3{0, 0, 1}));
  EXPECT_EQ(others[0]->position(), (Vec3{10, 0, 1}));
  EXPECT_EQ(others[1]->position(), (Vec3{20, 0, 1}));
  EXPECT_EQ(others[2]->position(), (Vec3{-5, 0, -5}));
  // The refused unit is recorded too: the player and three others make 4. Had the leftover entry
  // survived the reset, there would be 5.
  EXPECT_EQ(map.inPlaceUnits.size(), 4u);
}

TEST(MapApply, TheGroundPanelTakesTheMapsSizeMaterialAndTiling) {
  Scene scene;
  auto* manager = scene.CreateNode("GameManager")->AddComponent<_2_GameManager>();
  Node* panel = scene.CreateNode("Ground");
  panel->AddComponent<MeshRenderer>();
  manager->Map.MapPanel = panel;
  MapData desert;
  desert.Name = "Desert";
  desert.Width = 30;
  desert.Height = 60;
  desert.material = std::make_shared<Material>();
  manager->Map.Maps.push_back(desert);

  manager->ChangeMap("Nowhere");  // no such map: nothing changes
  EXPECT_EQ(panel->localScale(), Vec3::One());
  manager->ChangeMap("Desert");
  EXPECT_EQ(panel->localScale(), (Vec3{30, 60, 1}));
  auto* r = panel->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), desert.material);
  // The tiling is written to the map's own shared material, so it can be read here without going
  // through the renderer. It is 0.333 per unit of size: 30 gives 9.99 and 60 gives 19.98, and the
  // tolerance is tight enough to reject an exact third.
  Vec2 tiling = desert.material->GetTextureScale("_MainTex");
  EXPECT_NEAR(tiling.x, 9.99f, 1e-4f);
  EXPECT_NEAR(tiling.y, 19.98f, 1e-4f);
}

}  // namespace
}  // namespace morvane
