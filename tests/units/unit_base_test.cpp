// The plain unit's hooks: its first frame, touching the floor, and touching others while it is
// still in its initial placement.
#include <gtest/gtest.h>

#include "arena.h"
#include "engine/physics/Rigidbody.h"

namespace morvane {
namespace {

using test::Arena;

// Watches plain units through the events they raise as frames run: the announcement on the first
// frame, the landing on the floor, and contacts during initial placement. The last test needs no
// frames and follows the Keeper links to a master.
TEST_F(Arena, EveryUnitAnnouncesItselfOnItsFirstFrame) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitBase* t = Thing({3, 0, 0});
  EXPECT_EQ(Count("InitCreat"), 0);
  Frames(1);
  ASSERT_EQ(Count("InitCreat"), 2);
  for (const auto& e : Events("InitCreat")) EXPECT_EQ(e.target, e.source);
  EXPECT_EQ(Events("InitCreat")[0].target, r);
  EXPECT_EQ(Events("InitCreat")[1].target, t);
  Frames(2);
  EXPECT_EQ(Count("InitCreat"), 2);
}

TEST_F(Arena, AThingLandingOnTheFloorIsGrounded) {
  _2_UnitBase* t = Thing({0, 3, 0});
  t->Init(1, false);
  t->node()->AddComponent<Rigidbody>();
  EXPECT_FALSE(t->isGround);
  // 90 frames are 1.5 s, time enough to fall the 3 units.
  Frames(90);
  EXPECT_TRUE(t->isGround);
  EXPECT_EQ(t->Hp, 1);
}

TEST_F(Arena, AThingInItsInitialPlaceReportsWhatItTouches) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitBase* t = Thing({0, 0.5f, 0.1f});
  t->isInital = true;
  // As a trigger the thing overlaps the rider without pushing it away.
  t->node()->GetComponent<BoxCollider>()->SetTrigger(true);
  Frames(2);
  ASSERT_GE(Count("InitalTouch"), 1);
  EXPECT_EQ(Events("InitalTouch")[0].target, t);
  EXPECT_EQ(Events("InitalTouch")[0].source, r);

  // Once placed, it no longer reports.
  events.clear();
  t->isInital = false;
  // Moving away and back makes a fresh overlap, so the silence comes from the cleared flag.
  t->node()->SetPosition({10, 0.5f, 0});
  Frames(2);
  t->node()->SetPosition({0, 0.5f, 0.1f});
  Frames(2);
  EXPECT_EQ(Count("InitalTouch"), 0);
}

TEST_F(Arena, MastersAreFoundUpTheKeeperChain) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m1 = Mount({2, 0, 0});
  _2_UnitController* m2 = Mount({4, 0, 0});
  EXPECT_EQ(_2_UnitBase::GetMaster(m2), m2);
  r->RideHorse(m1, false);
  m1->RideHorse(m2, false);
  EXPECT_EQ(_2_UnitBase::GetMaster(m2), r);
  EXPECT_EQ(_2_UnitBase::GetMaster(m1), r);
  // MasterUnit goes up a single link, while GetMaster climbs to the top of the chain.
  EXPECT_EQ(m2->MasterUnit(), m1);
}

}  // namespace
}  // namespace morvane
