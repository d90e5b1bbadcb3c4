// Mounting, mount chains, dismounting, falls, death of a chain's leader, and rolls.
#include <gtest/gtest.h>

#include "arena.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace morvane {
namespace {

using test::Arena;

// Exercises the two links that tie units together: HorseUnit points down from a holder to its
// mount and Keeper points back up. The tests build riders and mounts with the Arena helpers, call
// RideHorse, FallHorse, Dead, Fall or Roll, and then read links, node parents, timers and recorded
// events. Setup can raise events as well, so events are cleared just before the action whenever
// exact totals matter. Rolls and protection after a dismount run on time, so those tests advance
// Frames, at 60 to the second.
class RideTest : public Arena {
 protected:
  // All four body joints must be triggers. A mix of solid and trigger joints fails this helper and
  // JointsAreSolid alike, so neither is the negation of the other.
  static bool JointsAreTriggers(_2_UnitController* u) {
    for (const char* j : {"Body", "Head", "Neck", "Waist"})
      if (!u->Joints.Get(j)->gameObject->GetComponent<Collider>()->isTrigger()) return false;
    return true;
  }
  static bool JointsAreSolid(_2_UnitController* u) {
    for (const char* j : {"Body", "Head", "Neck", "Waist"})
      if (u->Joints.Get(j)->gameObject->GetComponent<Collider>()->isTrigger()) return false;
    return true;
  }
};

TEST_F(RideTest, MountingFromEitherSideSetsBothLinksOnce) {
  for (bool fromMount : {false, true}) {
    // Names the failing pass, because both entry points share the same checks below.
    SCOPED_TRACE(fromMount ? "BeRidden" : "RideHorse");
    _2_UnitController* r = Rider({0, 0, 0});
    _2_UnitController* h = Mount({2, 0, 0});
    // A team of its own makes sure the Blue seen on the mount later can only have come from this
    // rider.
    r->Team = "Blue";
    events.clear();
    if (fromMount) {
      h->BeRidden(r, false);
    } else {
      r->RideHorse(h, false);
    }
    EXPECT_EQ(r->HorseUnit.Get(), h);
    EXPECT_EQ(h->Keeper.Get(), r);
    // One event, although two objects are updated: whichever side starts the mounting, the other
    // side must not announce it again. The assert also guards the indexing below.
    ASSERT_EQ(Count("RideHorse"), 1);
    EXPECT_EQ(Events("RideHorse")[0].target, h);
    EXPECT_EQ(Events("RideHorse")[0].source, r);
    EXPECT_EQ(h->Team, "Blue");
    Node* waist = h->Joints.Get("Waist")->gameObject.Get();
    // The seated rider hangs under the mount's Waist joint and is carried by it, so its body has
    // to be kinematic or the physics would move it off the seat.
    EXPECT_EQ(r->node()->parent(), waist);
    EXPECT_LT(Vec3::Distance(r->node()->position(), waist->position()), 1e-4f);
    EXPECT_TRUE(r->rigibody->isKinematic());
    EXPECT_TRUE(JointsAreTriggers(r));
    EXPECT_TRUE(r->canAction);
    // The next pass creates its pair at the same two places, so the first pair is taken out of the
    // scene.
    r->node()->SetActive(false);
    h->node()->SetActive(false);
  }
}

TEST_F(RideTest, AMountHeldByAnotherIsRefused) {
  _2_UnitController* a = Rider({0, 0, 0});
  _2_UnitController* b = Rider({4, 0, 0});
  _2_UnitController* h = Mount({2, 0, 0});
  a->RideHorse(h, false);
  // Drops the event of the first, accepted mounting, so the zero below speaks for the refused one
  // alone.
  events.clear();
  b->RideHorse(h, false);
  EXPECT_EQ(b->HorseUnit.Get(), nullptr);
  EXPECT_EQ(h->Keeper.Get(), a);
  EXPECT_EQ(Count("RideHorse"), 0);
}

TEST_F(RideTest, AMountTakesTheTeamOfTheTopOfTheChain) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m1 = Mount({2, 0, 0});
  _2_UnitController* m2 = Mount({4, 0, 0});
  r->Team = "Top";
  r->RideHorse(m1, false);
  // The chain is built from the top down: m1 already has the team Top when it takes m2.
  m1->RideHorse(m2, false);
  EXPECT_EQ(m2->Keeper.Get(), m1);
  EXPECT_EQ(m2->Team, "Top");
  // A follower walks by itself: it stays where it is in the tree.
  EXPECT_EQ(m2->node()->parent(), unitsCase);
}

TEST_F(RideTest, TheMountCarriesTheBodySizeAndGivesItBack) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* h = Mount({2, 0, 0});
  r->SetBodySize(8);
  r->RideHorse(h, false);
  // The rider is a child of the mount while seated. If both nodes kept a scale of 8, the rider
  // would appear at 8 x 8 = 64, so its own scale goes back to 1.
  EXPECT_EQ(h->node()->localScale(), Vec3(8, 8, 8));
  EXPECT_EQ(r->node()->localScale(), Vec3(1, 1, 1));
  r->FallHorse();
  EXPECT_EQ(r->node()->localScale(), Vec3(8, 8, 8));
}

TEST_F(RideTest, GettingOffStandsBesideTheNeck) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* h = Mount({10, 0, 4}, 90);
  r->RideHorse(h, false);
  Frames(2);
  events.clear();
  // Puts the neck at a known point, so the landing place does not depend on the model's pose.
  h->Joints.Get("Neck")->gameObject->SetPosition({10, 1.5f, 4});
  r->FallHorse();
  const Vec3 p = r->node()->position();
  // The mount faces +x. The rider lands one unit behind the neck (10 - 1 = 9), 0.2 to the side (4
  // - 0.2 = 3.8) and on the mount's ground height instead of the neck's 1.5.
  EXPECT_NEAR(p.x, 9.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, 3.8f, 1e-4f);
  EXPECT_EQ(r->node()->parent(), h->node()->parent());
  EXPECT_LT(Vec3::Distance(r->node()->forward(), h->node()->forward()), 1e-4f);
  EXPECT_FALSE(r->rigibody->isKinematic());
  EXPECT_TRUE(JointsAreSolid(r));
  EXPECT_EQ(r->HorseUnit.Get(), nullptr);
  EXPECT_EQ(h->Keeper.Get(), nullptr);
  // The team borrowed from the rider is gone, and the mount is back on the one made from its own
  // ID.
  EXPECT_EQ(h->Team, std::to_string(h->ID()));
  ASSERT_EQ(Count("FallHorse"), 1);
  EXPECT_EQ(Events("FallHorse")[0].target, h);
  EXPECT_EQ(Events("FallHorse")[0].source, r);
  // Briefly safe from hits after getting off.
  EXPECT_TRUE(r->isInvincible);
  // 32 frames are about 0.53 s, by which time the protection must have run out.
  Frames(32);
  EXPECT_FALSE(r->isInvincible);
}

TEST_F(RideTest, FallingOffWithoutAMountDoesNothing) {
  _2_UnitController* r = Rider({0, 0, 0});
  r->FallHorse();
  EXPECT_EQ(Count("FallHorse"), 0);
  // A call without a mount must not grant the protection either, or it could be had at will.
  EXPECT_FALSE(r->isInvincible);
}

TEST_F(RideTest, ALeaderThatDiesLeavesItsWholeChainFree) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m1 = Mount({2, 0, 0});
  _2_UnitController* m2 = Mount({4, 0, 0});
  _2_UnitController* m3 = Mount({6, 0, 0});
  r->RideHorse(m1, false);
  m1->RideHorse(m2, false);
  m2->RideHorse(m3, false);
  _2_UnitController* killer = Rider({0, 0, 5});
  events.clear();
  r->Dead(killer);
  // Every link has to be cut, including those between mounts further down that the dead rider
  // never held directly.
  for (_2_UnitController* u : {r, m1, m2, m3}) {
    EXPECT_EQ(u->HorseUnit.Get(), nullptr);
    EXPECT_EQ(u->Keeper.Get(), nullptr);
  }
  // -1 marks a dead unit, while 0 is a fallen one that is still in play.
  EXPECT_EQ(r->Hp, -1);
  EXPECT_FALSE(r->node()->activeSelf());
  EXPECT_FALSE(r->canAction);
  ASSERT_EQ(Count("Dead"), 1);
  EXPECT_EQ(Events("Dead")[0].target, r);
  EXPECT_EQ(Events("Dead")[0].source, killer);
  // One event for each broken link: r to m1, m1 to m2 and m2 to m3. The mounts are released but do
  // not die, hence the single Dead above.
  EXPECT_EQ(Count("FallHorse"), 3);
}

TEST_F(RideTest, AMountThatDiesIsLetGoByItsHolder) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m = Mount({2, 0, 0});
  r->RideHorse(m, false);
  m->Dead(nullptr);
  EXPECT_EQ(r->HorseUnit.Get(), nullptr);
  // The rider has to leave the dead mount's node and return to the common parent of the units.
  EXPECT_EQ(r->node()->parent(), unitsCase);
  // A death without a killer still raises the event, with a null source that listeners must
  // expect.
  EXPECT_EQ(Events("Dead").back().source, nullptr);
}

TEST_F(RideTest, EachFallMakesTheChargeLonger) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* h = Mount({2, 0, 0});
  r->RideHorse(h, false);
  events.clear();
  r->Fall();
  // A rider that rides is thrown off first, then falls.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().name, "FallHorse");
  EXPECT_EQ(Count("Fall"), 1);
  EXPECT_EQ(Events("Fall")[0].target, r);
  EXPECT_TRUE(r->isHorse);
  EXPECT_EQ(r->HorseUnit.Get(), nullptr);
  EXPECT_FALSE(r->Weapon->node()->activeSelf());
  EXPECT_FLOAT_EQ(r->SpeedBuff, 1.5f);
  EXPECT_EQ(r->unitStateType(), _2_UnitStateType::Climb);
  // A fall adds 0.1 to the cooldown of 1.0 set by Init, so two falls give 1.1 and then 1.2. The
  // second one counts although the unit is already down.
  EXPECT_NEAR(r->AttackCooldown, 1.1f, 1e-6f);
  r->Fall();
  EXPECT_NEAR(r->AttackCooldown, 1.2f, 1e-6f);
}

TEST_F(RideTest, ARollCoversItsDistanceInItsTimeAlongTheHeading) {
  _2_UnitController* r = Rider({0, 0, 0}, 90);
  Frames(1);
  const Vec3 start = r->node()->position();
  // 2 units in 0.5 s is 4 units per second, or about 0.067 per frame. Fifteen steps, the one made
  // inside this call included, cover 1.0.
  r->Roll(2, 0.5f);
  EXPECT_FALSE(r->canAction);
  EXPECT_TRUE(r->steper.FindSteper("Roll"));
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), 0);
  Frames(14);  // a quarter of a second, the starting step included
  EXPECT_NEAR(r->node()->position().x - start.x, 1.0f, 0.02f);
  Frames(16);
  // It counts as arrived within 0.1 of the end point.
  EXPECT_NEAR(r->node()->position().x - start.x, 2.0f, 0.1f);
  EXPECT_NEAR(r->node()->position().z - start.z, 0.0f, 1e-3f);
  EXPECT_TRUE(r->canAction);
  EXPECT_FALSE(r->steper.FindSteper("Roll"));
}

TEST_F(RideTest, ARollThatStartsAgainstAWallEndsAfterItsFirstStep) {
  _2_UnitController* r = Rider({0, 0, 28.8f});
  int frames = 0;
  // The cap ends the loop if contact never comes, and the assert after it then reports the real
  // cause.
  while (r->TouchWall.empty() && frames < 120) {
    Frames(1);
    r->Move({0, 1, 0}, 0, false);
    ++frames;
  }
  ASSERT_FALSE(r->TouchWall.empty()) << "the rider never touched the wall";
  EXPECT_EQ(r->TouchWall[0]->node()->name(), "WallN");
  r->StopMove();
  const Vec3 p = r->node()->position();
  r->Roll(2, 0.5f);
  // Checked without running a frame: the roll has to be over, and the unit free to act, when the
  // call returns.
  EXPECT_TRUE(r->canAction);
  EXPECT_FALSE(hub->IEPool.at(r->Key("Roll"))->running());
  // One step is about 0.067 long. A second would bring the total to about 0.133 and fail this
  // limit.
  EXPECT_LT(Vec3::Distance(r->node()->position(), p), 0.1f);
}

TEST_F(RideTest, ARollIntoARiderSwingsAtItAndEnds) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* enemy = Rider({0, 0, 1.5f}, 180);
  Frames(3);
  events.clear();
  r->Roll(2, 0.5f);
  int frames = 0;
  // An undisturbed roll takes about 30 frames, so 40 leave ample time for the contact to happen.
  while (Count("Attack") == 0 && frames < 40) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(Count("Attack"), 1);
  EXPECT_GE(Count("Touch"), 1);
  EXPECT_EQ(Events("Touch")[0].source, r);
  Frames(1);
  EXPECT_TRUE(r->canAction);  // the swing ended the roll short of its end point
  // A full roll stops within 0.1 of z = 2, so anything below 1.9 shows that it was cut short.
  EXPECT_LT(r->node()->position().z, 1.9f);
  // Ten frames, about 0.17 s, outlast the swing of 0.12 s, so its end and the refilled charge can
  // be checked.
  Frames(10);
  EXPECT_FALSE(r->isAttack);
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), r->AttackCooldown);
  (void)enemy;
}

TEST_F(RideTest, StopRollCompletesTheCharge) {
  _2_UnitController* r = Rider({0, 0, 0});
  Frames(1);
  r->Roll(2, 0.5f);
  Frames(3);
  const Vec3 p = r->node()->position();
  r->StopRoll();
  Frames(3);
  EXPECT_EQ(r->node()->position(), p);
  // Stopping early still leaves the charge complete. Zero left is not the same as stopped: the
  // timer goes on counting as running.
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), 0);
  EXPECT_TRUE(TimerRunning(r, "Attack"));
}

}  // namespace
}  // namespace morvane
