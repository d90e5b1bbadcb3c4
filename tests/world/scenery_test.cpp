// Scattering scenery things: thinning and enlarging by device class, pools, rotations, placement
// and the set-up of each thing.
#include "world/Scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/FittedBoxCollider.h"
#include "world/Slicing.h"
#include "world_fixture.h"

namespace morvane {
namespace {

using test::WorldTest;

class SceneryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ThingGroup rock("Rock");
    rock.Sizes = {1.0f};
    rock.crossSectionMaterial = cut;
    for (const char* name : {"A", "B"}) rock.Add(name, Template(name, testmesh::UnitCube()));
    team.thingGroups.push_back(rock);
  }

  /// A registered template: a cube thing with a physics body, as scene data would have it; with
  /// a branch, also a child unit.
  Node* Template(const std::string& name, MeshRef mesh, bool branch = false) {
    auto root = scene.NewTemplateRoot(name);
    Node* n = root.get();
    n->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    n->AddComponent<MeshRenderer>()->SetSharedMaterials({body});
    n->AddComponent<_2_UnitBase>();
    n->AddComponent<Rigidbody>();
    if (branch) n->AddChild(std::make_unique<Node>("Branch"))->AddComponent<_2_UnitBase>();
    return scene.AddTemplate(name, std::move(root));
  }

  /// Spawns count things of a group at the origin, without random rotation.
  std::vector<Node*> ScatterGroup(const std::string& group, int count) {
    return scenery.CreatThings(team.GetThingGroup(group), count, {}, 1, 1, false, {}, {}, false, false, {});
  }

  std::vector<Node*> Scatter(int count, bool randomRotate = false, Vec3 a = {}, Vec3 b = {},
                             std::vector<float> sizes = {}) {
    return scenery.CreatThings(team.GetThingGroup("Rock"), count, {10, 0, 20}, 2, 5, false, a, b, false,
                               randomRotate, sizes);
  }

  ThingTeam team;
  int32_t thingsCount = 0;
  Scenery scenery{sundries, team, thingsCount};
};

TEST_F(SceneryTest, CountIsThinnedOnSlowerDevicesAndThingsAreCounted) {
  struct Case {
    Performance performance;
    size_t things;
  };
  for (const Case& c :
       {Case{Performance::Low, 4}, Case{Performance::Middle, 6}, Case{Performance::Height, 7}}) {
    profile->phonePerformance = c.performance;
    thingsCount = 0;
    EXPECT_EQ(Scatter(7).size(), c.things);
    EXPECT_EQ(thingsCount, static_cast<int32_t>(c.things));
  }
  EXPECT_TRUE(Scatter(0).empty());
  EXPECT_TRUE(scenery.CreatThings(nullptr, 3, {}, 0, 1, false, {}, {}, false, false, {}).empty());
}

TEST_F(SceneryTest, ThingsArePooledByGroupAndTemplateNameUnderThings) {
  std::vector<Node*> spawned = Scatter(30);
  ASSERT_EQ(spawned.size(), 30u);
  auto& pools = hub->Pool["Thing"];
  ASSERT_EQ(pools.size(), 2u);
  EXPECT_EQ(pools["RockA"].size() + pools["RockB"].size(), 30u);
  EXPECT_FALSE(pools["RockA"].empty());
  EXPECT_FALSE(pools["RockB"].empty());
  for (Node* n : spawned) {
    EXPECT_EQ(n->parent(), things);
    // On the ground plane, 2 to 5 units from the centre.
    Vec3 p = n->position();
    EXPECT_FLOAT_EQ(p.y, 0);
    float d = Vec3::Distance(p, {10, 0, 20});
    EXPECT_GE(d, 2 - 1e-4f);
    EXPECT_LE(d, 5 + 1e-4f);
  }
  // Cleared things are used again: a group grows only past what it already holds.
  auto countA = [](const std::vector<Node*>& nodes) {
    size_t a = 0;
    for (Node* n : nodes) a += n->name() == "A";
    return a;
  };
  size_t a1 = countA(spawned), b1 = 30 - a1;
  Public::ClearClass("Thing");
  std::vector<Node*> again = Scatter(30);
  size_t a2 = countA(again), b2 = 30 - a2;
  EXPECT_EQ(pools["RockA"].size(), std::max(a1, a2));
  EXPECT_EQ(pools["RockB"].size(), std::max(b1, b2));
}

TEST_F(SceneryTest, ThingsIn3DFillABallBand) {
  auto spawned =
      scenery.CreatThings(team.GetThingGroup("Rock"), 20, {0, 5, 0}, 1, 3, false, {}, {}, true, false, {});
  bool offGround = false;
  for (Node* n : spawned) {
    float d = Vec3::Distance(n->position(), {0, 5, 0});
    EXPECT_GE(d, 1 - 1e-4f);
    EXPECT_LE(d, 3 + 1e-4f);
    offGround |= std::fabs(n->position().y - 5) > 0.01f;
  }
  EXPECT_TRUE(offGround);
}

TEST_F(SceneryTest, RotationRules) {
  // Neither kind of random rotation: a thing keeps its rotation, also when it is used again.
  ThingGroup stone("Stone");
  stone.Sizes = {1.0f};
  stone.Add("S", Template("S", testmesh::UnitCube()));
  team.thingGroups.push_back(stone);
  Node* first = ScatterGroup("Stone", 1)[0];
  EXPECT_LT(Quat::Angle(first->rotation(), Quat::Identity()), 0.01f);
  first->SetRotation(Quat::Euler(0, 40, 0));
  Public::ClearClass("Thing");
  Node* again = ScatterGroup("Stone", 1)[0];
  ASSERT_EQ(again, first);
  EXPECT_LT(Quat::Angle(again->rotation(), Quat::Euler(0, 40, 0)), 0.01f);

  // A spin about the vertical of a whole number of degrees, 0 to 179, on a thing laid down.
  for (Node* n : Scatter(20, true)) {
    int match = -1;
    for (int k = 0; k < 180 && match < 0; ++k)
      if (Quat::Angle(n->rotation(), Quat::Euler(-90, 0, static_cast<float>(k))) < 0.01f) match = k;
    EXPECT_GE(match, 0);
  }
  // Bounds per axis win over the spin.
  for (Node* n : Scatter(20, true, {0, 10, 0}, {0, 50, 0})) {
    Vec3 f = n->forward();
    EXPECT_NEAR(f.y, 0, 1e-4f);
    float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    EXPECT_GE(yaw, 10 - 0.01f);
    EXPECT_LE(yaw, 50 + 0.01f);
  }
}

TEST_F(SceneryTest, ScaleComesFromTheSizesAndGrowsOnSlowerDevices) {
  ThingGroup& rock = *team.GetThingGroup("Rock");
  rock.Sizes = {2.0f};
  struct Case {
    const char* name;
    Performance performance;
    bool lockSize;
    std::vector<float> dataSizes;
    float scale;
  };
  const Case cases[] = {
      {"group sizes", Performance::Height, false, {}, 2.0f},
      {"data sizes first", Performance::Height, false, {0.5f}, 0.5f},
      {"low device", Performance::Low, false, {}, 3.2f},
      {"middle device", Performance::Middle, false, {}, 2.6f},
      {"locked size", Performance::Low, true, {}, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile->phonePerformance = c.performance;
    rock.lockSize = c.lockSize;
    Public::ClearClass("Thing");
    for (Node* n : Scatter(2, false, {}, {}, c.dataSizes)) {
      EXPECT_NEAR(n->localScale().x, c.scale, 1e-5f);
      EXPECT_NEAR(n->localScale().z, c.scale, 1e-5f);
    }
  }
}

TEST_F(SceneryTest, SetUpStillsTheThingAndReadiesItsUnit) {
  ThingGroup& rock = *team.GetThingGroup("Rock");
  rock.Sizes = {0.5f};  // a cube of 0.125: too small for a hit point
  Node* tree = Template("Tree", testmesh::UnitCube(), true);
  ThingGroup trees("Trees");
  trees.Sizes = {1.0f};
  trees.crossSectionMaterial = cut;
  trees.Add("Oak", tree);
  team.thingGroups.push_back(trees);

  for (Node* n : Scatter(3)) {
    auto* unit = n->GetComponent<_2_UnitBase>();
    EXPECT_EQ(unit->Hp, 0);
    EXPECT_TRUE(unit->isGround);
    EXPECT_TRUE(unit->isInital);
    EXPECT_TRUE(unit->canAction);
    EXPECT_EQ(unit->crossSectionMaterial, cut);
  }
  ThingData data;
  data.Name = "Trees";
  data.Count = 1;
  std::vector<Node*> oaks = scenery.CreatThings(data);
  ASSERT_EQ(oaks.size(), 1u);
  Node* oak = oaks[0];
  Frames(1);  // the removed body goes at the end of the frame
  EXPECT_EQ(oak->GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(oak->GetComponent<_2_UnitBase>()->Hp, 1);
  EXPECT_EQ(oak->GetChild(0)->GetComponent<_2_UnitBase>()->crossSectionMaterial, cut);
  EXPECT_EQ(hub->Pool["Thing"]["TreesOak"].size(), 1u);
}

TEST_F(SceneryTest, AThingKnockedAwayComesBackFromItsPoolAsItWasMade) {
  // Knocked away whole three times, a big thing has one box fitted to it besides its own
  // collider, and a small one has its own collider turned into a trigger.
  struct Case {
    const char* name;
    MeshRef mesh;
    size_t boxesInFlight;
    bool ownTriggerInFlight;
  };
  const Case cases[] = {{"Big", testmesh::UnitCube(), 2, false},
                        {"Small", testmesh::Box({-0.1f, 0, -0.1f}, {0.1f, 0.2f, 0.1f}), 1, true}};
  Node* blade = scene.CreateNode("Blade");
  blade->SetPosition({50, 0, 0});  // the plane misses
  Slicing slicing(sundries);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThingGroup group(c.name);
    Node* templ = Template(c.name, c.mesh);
    templ->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    group.Add(c.name, templ);
    team.thingGroups.push_back(group);
    Node* thing = ScatterGroup(c.name, 1).at(0);
    for (int i = 0; i < 3; ++i)
      ASSERT_FALSE(slicing.SliceIntoTwoHalves(blade, thing->GetComponent<_2_UnitBase>(), cut, 1));
    std::vector<BoxCollider*> boxes;
    thing->GetComponents(boxes);
    ASSERT_EQ(boxes.size(), c.boxesInFlight);
    EXPECT_EQ(boxes[0]->isTrigger(), c.ownTriggerInFlight);
    // Cleared with the round and taken again for the next: as its template has it.
    Public::ClearClass("Thing");
    Frames(1);
    ASSERT_EQ(ScatterGroup(c.name, 1).at(0), thing);
    Frames(1);
    boxes.clear();
    thing->GetComponents(boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0]->isTrigger());
    EXPECT_EQ(boxes[0]->size(), (Vec3{2, 2, 2}));
    EXPECT_EQ(thing->GetComponent<Rigidbody>(), nullptr);
  }
}

}  // namespace
}  // namespace morvane
