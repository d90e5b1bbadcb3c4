// Keeping a round's fragments in check: the budget and what fell out of the world.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "world/FlagmentSweeper.h"
#include "world/Slicing.h"
#include "world_fixture.h"

namespace morvane {
namespace {

using test::WorldTest;

class FlagmentSweeperTest : public WorldTest {
 protected:
  /// A fragment as the slicer leaves it: a unit cube under "Flagments" at height y, pooled.
  Node* Fragment(const std::string& name, int hp, float y = 1) {
    _2_UnitBase* unit = CubeThing(name, flagments);
    unit->Init(hp, false);
    unit->node()->SetPosition({0, y, 0});
    unit->node()->AddComponent<Rigidbody>();
    Public::AddPool("Flagment", "Up", unit->node());
    return unit->node();
  }

  bool Pooled(Node* n) {
    for (auto& [group, list] : hub->Pool["Flagment"])
      for (const NodeRef& r : list)
        if (r == n) return true;
    return false;
  }

  FlagmentSweeper* sweeper() { return FlagmentSweeper::On(flagments, things); }
};

TEST_F(FlagmentSweeperTest, PastTheBudgetTheOnesThatMatterLeastLeaveFirst) {
  std::vector<Node*> made;
  for (int i = 0; i < FlagmentSweeper::kBudget; ++i) {
    made.push_back(Fragment("F" + std::to_string(i), 1));
    sweeper()->Add(made.back());
  }
  ASSERT_EQ(sweeper()->Kept().size(), static_cast<size_t>(FlagmentSweeper::kBudget));
  made[10]->SetActive(false);  // cut again: its halves took its place
  made[20]->GetComponent<_2_UnitBase>()->Init(0, false);
  made[30]->GetComponent<_2_UnitBase>()->Init(0, false);
  // Each newcomer pushes one out: the unseen one, then the small ones oldest first, then the
  // oldest big one.
  const int gone[] = {10, 20, 30, 0, 1};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    Node* fresh = Fragment("New" + std::to_string(k), 1);
    sweeper()->Add(fresh);
    EXPECT_EQ(sweeper()->Kept().size(), static_cast<size_t>(FlagmentSweeper::kBudget));
    EXPECT_TRUE(made[gone[k]]->IsDestroyPending());
    EXPECT_FALSE(Pooled(made[gone[k]]));
    EXPECT_TRUE(Pooled(fresh));
  }
  EXPECT_FALSE(made[2]->IsDestroyPending());
  NodeRef first = made[0];
  Frames(1);
  EXPECT_FALSE(first);
}

TEST_F(FlagmentSweeperTest, WhatFellOutOfTheWorldIsRemovedAtOnce) {
  const float below = FlagmentSweeper::kFloorHeight - FlagmentSweeper::kFallOutDepth;
  Node* resting = Fragment("Resting", 1, 0.5f);
  Node* fallen = Fragment("Fallen", 0, below - 0.6f);  // its top half a unit under the line
  // The top of a tall thing cut off: its pivot far below, its mesh up on the ground.
  Node* tall = Fragment("Tall", 1, below - 30);
  tall->GetComponent<MeshFilter>()->SetSharedMesh(testmesh::Box({-0.5f, 29, -0.5f}, {0.5f, 30, 0.5f}));
  for (Node* n : {resting, fallen, tall}) sweeper()->Add(n);
  // A thing knocked away whole through the floor goes back to its pool instead.
  _2_UnitBase* thing = CubeThing("Rock", things);
  thing->node()->AddComponent<Rigidbody>()->SetKinematic(true);
  thing->node()->SetPosition({0, below - 1, 0});
  _2_UnitBase* standing = CubeThing("Stone", things);  // no body: not knocked away
  standing->node()->SetPosition({0, below - 1, 0});
  for (Node* n : {resting, fallen, tall}) n->GetComponent<Rigidbody>()->SetKinematic(true);

  NodeRef fallenRef = fallen;
  Frames(1);
  EXPECT_FALSE(fallenRef);
  EXPECT_EQ(hub->Pool["Flagment"]["Up"].size(), 2u);  // and out of its pool
  for (Node* n : {resting, tall}) {
    EXPECT_FALSE(n->IsDestroyPending()) << n->name();
    EXPECT_TRUE(Pooled(n)) << n->name();
  }
  EXPECT_FALSE(thing->node()->activeSelf());
  EXPECT_FALSE(thing->node()->IsDestroyPending());
  EXPECT_TRUE(standing->node()->activeSelf());
}

TEST_F(FlagmentSweeperTest, SmallPiecesFallThroughTheFloorAndAreGoneWhileBigOnesStay) {
  Node* floor = scene.CreateNode("Floor");
  floor->SetTag("Floor");
  floor->SetPosition({0, -5, 0});
  floor->AddComponent<BoxCollider>()->SetSize({100, 10, 100});
  _2_UnitBase* rock = CubeThing("Rock");
  rock->node()->SetPosition({0, 0.5f, 0});
  Node* blade = scene.CreateNode("Weapon");
  blade->SetPosition({0, 0.5f, 0});
  Slicing slicing(sundries);
  ASSERT_TRUE(slicing.SliceIntoTwoHalves(blade, rock, cut, 0));
  blade->SetPosition({0.25f, 0.5f, 0});
  blade->SetRotation(Quat::Euler(0, -90, 0));
  ASSERT_TRUE(
      slicing.SliceIntoTwoHalves(blade, flagments->Find("Rock_Up")->GetComponent<_2_UnitBase>(), cut, 0));
  ASSERT_EQ(sweeper()->Kept().size(), 4u);  // two halves (one cut again) and two quarters
  Frames(150);                              // three seconds
  std::vector<std::string> kept;
  for (Node* n : sweeper()->Kept()) kept.push_back(n->name());
  // The quarters fell through; the half cut again stays (unseen) until the budget needs room.
  EXPECT_EQ(kept, (std::vector<std::string>{"Rock_Up", "Rock_Low"}));
  EXPECT_EQ(hub->Pool["Flagment"]["Up"].size() + hub->Pool["Flagment"]["Down"].size(), 2u);
  EXPECT_GT(flagments->Find("Rock_Low")->position().y, 0);
}

// The sweep's early-out answers as Top(node) < floor does, whichever corner is the highest, for
// nested meshes and for a node without one.
TEST_F(FlagmentSweeperTest, BelowAgreesWithTheTopForEveryShapeAndFloor) {
  Node* flat = CubeThing("Flat")->node();
  flat->SetPosition({0, -3, 0});
  Node* tilted = CubeThing("Tilted")->node();
  tilted->SetPosition({0, -3.2f, 0});
  tilted->SetRotation(Quat::Euler(40, 10, 70));
  Node* nested = scene.CreateNode("Nested");
  nested->SetPosition({0, -5, 0});
  Node* child = CubeThing("Child", nested)->node();
  child->SetLocalPosition({0, 2.4f, 0});
  child->SetLocalScale({1, 0.2f, 1});
  Node* bare = scene.CreateNode("Bare");
  bare->SetPosition({0, -2.9f, 0});
  std::vector<MeshFilter*> filters;
  for (Node* n : {flat, tilted, nested, bare})
    for (float floor : {-6.0f, -3.6f, -3.0f, -2.9f, -2.5f, -2.49f, -2.0f, 0.0f}) {
      SCOPED_TRACE(n->name() + " " + std::to_string(floor));
      EXPECT_EQ(FlagmentSweeper::Below(n, floor, filters), FlagmentSweeper::Top(n) < floor);
    }
}

}  // namespace
}  // namespace morvane
