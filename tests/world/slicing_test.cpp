// Cutting things into fragments: volumes, halves, launch speeds, colliders, pools and names.
#include "world/Slicing.h"

#include <gtest/gtest.h>

#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "world/ThingTeam.h"
#include "world_fixture.h"

namespace morvane {
namespace {

using test::WorldTest;

class SlicingTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    blade = scene.CreateNode("Weapon");
  }

  /// The fragment of that name under "Flagments".
  Node* Fragment(const std::string& name) { return flagments->Find(name); }

  static bool HasSolidCollider(Node* n) {
    std::vector<BoxCollider*> boxes;
    n->GetComponentsInChildren<BoxCollider>(boxes, true);
    for (BoxCollider* b : boxes)
      if (!b->isTrigger()) return true;
    return false;
  }

  Slicing slicing{sundries};
  Node* blade = nullptr;
};

TEST_F(SlicingTest, VolumeOfANodeTreeInTheRootsLocalUnits) {
  struct Case {
    const char* name;
    MeshRef mesh;
    Vec3 scale;
    float volume;
  };
  const Case cases[] = {
      {"unit cube", testmesh::UnitCube(), {1, 1, 1}, 1.0f},
      {"inside out", testmesh::InsideOut(*testmesh::UnitCube()), {1, 1, 1}, -1.0f},
      {"stretched", testmesh::UnitCube(), {2, 1, 1}, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = MeshNode(c.name, c.mesh);
    n->SetLocalScale(c.scale);
    EXPECT_NEAR(Slicing::CalculateSumVolume(n), c.volume, 1e-5f);
  }
  // A child mesh counts with the root's scale, whatever its own placement; inactive ones do not count.
  Node* root = MeshNode("Root", testmesh::UnitCube());
  root->SetLocalScale({2, 1, 1});
  Node* child = MeshNode("Child", testmesh::UnitCube(), root);
  child->SetLocalScale({5, 5, 5});
  child->SetLocalPosition({3, 0, 0});
  MeshNode("Hidden", testmesh::UnitCube(), root)->SetActive(false);
  EXPECT_NEAR(Slicing::CalculateSumVolume(root), 4.0f, 1e-5f);

  // Asked again, a shared mesh answers for its scale and for its present shape.
  MeshRef shared = testmesh::UnitCube();
  Node* a = MeshNode("A", shared);
  Node* b = MeshNode("B", shared);
  b->SetLocalScale({3, 1, 1});
  EXPECT_NEAR(Slicing::CalculateSumVolume(a), 1.0f, 1e-5f);
  EXPECT_NEAR(Slicing::CalculateSumVolume(b), 3.0f, 1e-5f);
  EXPECT_NEAR(Slicing::CalculateSumVolume(a), 1.0f, 1e-5f);
  for (Vec3& v : shared->vertices) v = v * 2.0f;
  shared->Touch();
  EXPECT_NEAR(Slicing::CalculateSumVolume(a), 8.0f, 1e-4f);
  EXPECT_NEAR(Slicing::CalculateSumVolume(b), 24.0f, 1e-4f);

  LogCapture log;
  Slicing::CalculateSumVolume(MeshNode("Rock", testmesh::InsideOut(*testmesh::UnitCube())), "Rock");
  EXPECT_TRUE(log.Contains("Rock:Volume= 1"));
}

TEST_F(SlicingTest, HalvesOfACubeAreBigFlyingFragments) {
  _2_UnitBase* rock = CubeThing("Rock");
  rock->Defence = 3;
  rock->Score = 7;
  rock->node()->SetLayer(9);
  auto other = std::make_shared<Material>();  // what the rules pass along to the fragments

  ASSERT_TRUE(slicing.SliceIntoTwoHalves(blade, rock, other, 2.0f));
  EXPECT_FALSE(rock->node()->activeSelf());
  EXPECT_EQ(rock->node()->parent(), things);

  struct Expect {
    const char* name;
    Vec3 velocity;
    float side;  // sign of the fragment's x
    const char* poolGroup;
  };
  for (const Expect& e :
       {Expect{"Rock_Up", {4, 2, 0}, 1, "Down"}, Expect{"Rock_Low", {-4, 2, 0}, -1, "Up"}}) {
    SCOPED_TRACE(e.name);
    Node* f = Fragment(e.name);
    ASSERT_NE(f, nullptr);
    auto* unit = f->GetComponent<_2_UnitBase>();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unitType, _2_UnitType::Thing);
    EXPECT_EQ(unit->Hp, 1);
    EXPECT_FALSE(unit->isGround);
    EXPECT_EQ(unit->Defence, 3);
    EXPECT_EQ(unit->Score, 7);
    EXPECT_EQ(unit->crossSectionMaterial, other);
    EXPECT_EQ(f->layer(), 9);
    EXPECT_NEAR(Slicing::CalculateSumVolume(f), 0.5f, 1e-4f);
    auto* rb = f->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 0.4f);
    EXPECT_NEAR(Vec3::Distance(rb->velocity(), e.velocity), 0, 1e-5f);
    // The cap is drawn with the thing's own cut material, in its own submesh.
    auto* renderer = f->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials[0], body);
    EXPECT_EQ(renderer->sharedMaterials[1], cut);
    Bounds b = f->GetComponent<MeshFilter>()->sharedMesh()->bounds;
    EXPECT_NEAR(b.center.x, 0.25f * e.side, 1e-4f);
    auto& pool = hub->Pool["Flagment"][e.poolGroup];
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0].Get(), f);
  }

  // Each half gets a box collider that turns solid only after 0.2 s.
  Node* up = Fragment("Rock_Up");
  auto* box = up->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->enabled());
  EXPECT_FALSE(box->isTrigger());
  EXPECT_NEAR(box->size().x, 0.5f, 1e-5f);
  EXPECT_NEAR(box->center().x, 0.25f, 1e-5f);
  Frames(5);  // 0.1 s
  EXPECT_FALSE(box->enabled());
  Frames(7);
  EXPECT_TRUE(box->enabled());
}

TEST_F(SlicingTest, QuartersAreSmallAndHaveNoSolidCollider) {
  ASSERT_TRUE(slicing.SliceIntoTwoHalves(blade, CubeThing("Rock"), cut, 1.0f));
  Node* half = Fragment("Rock_Up");
  ASSERT_NE(half, nullptr);
  blade->SetPosition({0.25f, 0, 0});
  blade->SetRotation(Quat::Euler(0, -90, 0));  // right along +z
  ASSERT_TRUE(slicing.SliceIntoTwoHalves(blade, half->GetComponent<_2_UnitBase>(), cut, 1.0f));
  for (const char* name : {"Rock_Up_Up", "Rock_Up_Low"}) {
    SCOPED_TRACE(name);
    Node* q = Fragment(name);
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(Slicing::CalculateSumVolume(q), 0.25f, 1e-4f);
    EXPECT_EQ(q->GetComponent<_2_UnitBase>()->Hp, 0);
    EXPECT_FALSE(HasSolidCollider(q));
    // The second cap joins the first one's submesh.
    EXPECT_EQ(q->GetComponent<MeshRenderer>()->sharedMaterials.size(), 2u);
    EXPECT_EQ(q->GetComponent<MeshFilter>()->sharedMesh()->submeshes.size(), 2u);
  }
  EXPECT_EQ(hub->Pool["Flagment"]["Up"].size(), 2u);
  EXPECT_EQ(hub->Pool["Flagment"]["Down"].size(), 2u);
}

TEST_F(SlicingTest, AThingOfTwoMeshesIsCutThroughBoth) {
  _2_UnitBase* thing = CubeThing("Cart");
  Node* wheel = MeshNode("Wheel", testmesh::UnitCube(), thing->node());
  wheel->SetLocalPosition({0, 1, 0});
  wheel->SetLocalRotation(Quat::Euler(0, 0, 90));
  Node* far = MeshNode("Flag", testmesh::UnitCube(), thing->node());
  far->SetLocalPosition({3, 0, 0});  // the plane misses it

  float lower = 0, upper = 0;
  auto pieces = slicing.SliceObjectRecursive(blade, thing->node(), cut, lower, upper);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 2u);
  EXPECT_NEAR(lower, 1.0f, 1e-4f);
  EXPECT_NEAR(upper, 1.0f, 1e-4f);
  for (const ObjectWithVolume& half : *pieces) {
    Node* h = half.gameObject.Get();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parent(), nullptr);
    ASSERT_EQ(h->childCount(), 1);
    Node* w = h->GetChild(0);
    EXPECT_EQ(w->name(), "Wheel");
    EXPECT_EQ(w->localPosition(), wheel->localPosition());
    EXPECT_LT(Quat::Angle(w->localRotation(), wheel->localRotation()), 0.01f);
    EXPECT_NE(w->GetComponent<BoxCollider>(), nullptr);
    EXPECT_NE(w->GetComponent<_2_UnitBase>(), nullptr);
    EXPECT_NEAR(Slicing::CalculateSumVolume(w), 0.5f, 1e-4f);
  }
  // The wheel's halves lie on the sides of the world plane, though the wheel is turned.
  Node* upWheel = (*pieces)[1].gameObject->GetChild(0);
  Bounds wb = upWheel->GetComponent<MeshFilter>()->sharedMesh()->bounds;
  EXPECT_GT(upWheel->TransformPoint(wb.center).x, 0);

  auto nodes = Slicing::GetGameobjectVolumeArray(pieces);
  ASSERT_TRUE(nodes);
  EXPECT_EQ((*nodes)[0], (*pieces)[0].gameObject);
  EXPECT_EQ((*nodes)[1], (*pieces)[1].gameObject);
  EXPECT_FALSE(Slicing::GetGameobjectVolumeArray(std::nullopt));
}

TEST_F(SlicingTest, AMissedThingIsKnockedAwayWhole) {
  _2_UnitBase* rock = CubeThing("Rock");
  blade->SetPosition({5, 0, 0});
  ASSERT_FALSE(slicing.SliceIntoTwoHalves(blade, rock, cut, 2.0f));
  EXPECT_TRUE(rock->node()->activeSelf());
  EXPECT_EQ(rock->node()->name(), "Rock");
  EXPECT_EQ(rock->Hp, 1);
  auto* rb = rock->node()->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_NEAR(Vec3::Distance(rb->velocity(), {0, 2, 4}), 0, 1e-5f);
  EXPECT_TRUE(hub->Pool["Flagment"].empty());
}

TEST_F(SlicingTest, TheCapUsesTheKeepersMaterialAndTheKeeperIsFreed) {
  auto keeperCut = std::make_shared<Material>();
  Node* keeperNode = scene.CreateNode("Mount");
  auto* keeper = keeperNode->AddComponent<_2_UnitBase>();
  keeper->crossSectionMaterial = keeperCut;
  _2_UnitBase* load = CubeThing("Load");
  load->Keeper = keeper;

  ASSERT_TRUE(slicing.SliceIntoTwoHalves(blade, load, cut, 1.0f));
  Node* up = Fragment("Load_Up");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->GetComponent<MeshRenderer>()->sharedMaterials.back(), keeperCut);
  EXPECT_EQ(up->GetComponent<_2_UnitBase>()->crossSectionMaterial, cut);
  EXPECT_NE(keeperNode->GetComponent<Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST_F(SlicingTest, TheManagersOperationsUseItsOwnRegistryAndThings) {
  auto* manager = scene.CreateNode("GameManager")->AddComponent<_2_GameManager>();
  manager->sundries = sundries;
  ThingGroup rock("Rock");
  rock.Sizes = {1.0f};
  auto root = scene.NewTemplateRoot("R");
  root->AddComponent<MeshFilter>()->SetSharedMesh(testmesh::UnitCube());
  root->AddComponent<MeshRenderer>()->SetSharedMaterials({body});
  root->AddComponent<_2_UnitBase>();
  rock.Add("R", scene.AddTemplate("R", std::move(root)));
  manager->thingTeam->thingGroups.push_back(rock);
  ThingData data;
  data.Name = "Rock";
  data.Count = 2;
  std::vector<Node*> spawned = manager->CreatThings(data);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(manager->ThingsCount, 2);
  EXPECT_EQ(spawned[0]->parent(), things);

  auto* unit = spawned[0]->GetComponent<_2_UnitBase>();
  unit->crossSectionMaterial = cut;
  ASSERT_TRUE(manager->SliceIntoTwoHalves(blade, unit, cut, 1.0f));
  Node* up = Fragment("R_Up");
  ASSERT_NE(up, nullptr);
  EXPECT_NEAR(manager->CalculateSumVolume(up), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace morvane
