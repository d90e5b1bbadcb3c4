// Walking, charging and the per-frame upkeep: derived state, moves and stops, the automatic swing,
// the roll after a walk, body size and the follower of a mount.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arena.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "units/UnitJoint.h"

namespace morvane {
namespace {

using test::Arena;

// Drives units frame by frame as the game does and checks what Life and Move make of their state.
// Move sets heading, position and the isMove flag; Life then decides on the automatic swing, the
// roll after a walk and the steering of a follower. The Attack and Roll timers run down while a
// unit walks, so the order of walking, stopping and calling Life decides what happens next.
class WalkTest : public Arena {
 protected:
  /// One game frame as the game manager runs it for a unit: the frame, then Life, then the move.
  void WalkFrames(_2_UnitController* u, int n, Vec3 input) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      u->Life();
      u->Move(input, 0, false);
    }
  }
  // No Move is made here, and no StopMove either: a unit that was walking has to be stopped by the
  // caller first.
  void StandFrames(_2_UnitController* u, int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      u->Life();
    }
  }
};

TEST_F(WalkTest, DerivedStateFollowsHitPointsFlagsAndLinks) {
  _2_UnitController* r = Rider({0, 0, 0});
  EXPECT_EQ(r->unitStateType(), _2_UnitStateType::Normal);
  _2_UnitController* m1 = Mount({3, 0, 0});
  _2_UnitController* m2 = Mount({6, 0, 0});
  EXPECT_EQ(m1->unitStateType(), _2_UnitStateType::Climb);
  r->RideHorse(m1, false);
  m1->RideHorse(m2, false);
  EXPECT_EQ(r->unitStateType(), _2_UnitStateType::Ride);
  // A mount held by a rider is BeRidden, while one held by another mount is a Slave.
  EXPECT_EQ(m1->unitStateType(), _2_UnitStateType::BeRidden);
  EXPECT_EQ(m2->unitStateType(), _2_UnitStateType::Slave);
  EXPECT_EQ(m2->_unitStateType, _2_UnitStateType::Slave);
  EXPECT_EQ(_2_UnitBase::GetMaster(m2), r);
  m2->Hp = 0;  // a fallen rider is never Normal
  EXPECT_EQ(m2->unitStateType(), _2_UnitStateType::Slave);
  // Death outranks the links: -1 gives Dead although m2 still has a Keeper, whereas 0 left it a
  // Slave.
  m2->Hp = -1;
  EXPECT_EQ(m2->unitStateType(), _2_UnitStateType::Dead);
}

TEST_F(WalkTest, InitResetsTheUnitForANewLife) {
  _2_UnitController* r = Rider({0, 0, 0});
  EXPECT_EQ(r->unitType, _2_UnitType::Human);
  EXPECT_EQ(r->Team, std::to_string(r->ID()));
  EXPECT_FLOAT_EQ(r->SpeedBuff, 1.5f);
  EXPECT_FLOAT_EQ(r->Score, 0.1f);
  EXPECT_FLOAT_EQ(r->AttackCooldown, 1.0f);
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), 1.0f);
  EXPECT_FLOAT_EQ(TimerLeft(r, "Roll"), r->RollCooldown);
  EXPECT_EQ(r->Joints.Get("Body")->gameObject.Get(), r->node()->FindPath("Model/Hips"));
  EXPECT_TRUE(r->Joints.Find("Head"));
  EXPECT_TRUE(r->Joints.Find("Neck"));
  EXPECT_TRUE(r->Joints.Find("Waist"));
  EXPECT_TRUE(r->Joints.Find("WeaponTop"));
  EXPECT_EQ(r->Joints.Get("WeaponEffect")->gameObject->name(), "WeaponEffect");
  EXPECT_EQ(r->node()->FindPath("Model/Hips")->GetComponent<UnitJoint>()->Unit.Get(), r);
  EXPECT_EQ(r->Weapon->Keeper.Get(), r);
  EXPECT_FALSE(r->Joints.Get("Body")->gameObject->GetComponent<Collider>()->isTrigger());

  // After a fall and some changes a new Init brings everything back; body and weapon size stay.
  r->SetBodySize(2);
  // Falling hides the weapon, sets isHorse and raises the cooldown to 1.1. Together with the
  // forced-run flag below, this gives Init something to undo in each of the checks.
  r->Fall();
  r->Hp = 0;
  r->_isRealMove(true);
  r->Init(1, false, {1, 0, 0}, 3, 0.5f);
  EXPECT_FALSE(r->isHorse);
  EXPECT_TRUE(r->Weapon->node()->activeSelf());
  EXPECT_FALSE(r->isRealMove);
  EXPECT_FALSE(r->Joints.Get("Body")->gameObject->GetComponent<Collider>()->isTrigger());
  EXPECT_FLOAT_EQ(r->AttackCooldown, 1.0f);
  EXPECT_FLOAT_EQ(r->Defence, 3.0f);
  EXPECT_FLOAT_EQ(r->Score, 0.1f);
  EXPECT_EQ(r->Direction, Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(r->BodySize, 2.0f);
  EXPECT_FLOAT_EQ(r->WeaponSize, 1.0f);
}

TEST_F(WalkTest, ARiderWalksAtItsRealSpeedAlongTheInput) {
  _2_UnitController* r = Rider({0, 0, 0});
  r->SetBodySize(2);
  // The second component of the input is the world's z. One frame is walked first, so that the
  // measurement starts from a unit already on its way.
  WalkFrames(r, 1, {0, 3, 0});  // a long input walks no faster
  const Vec3 start = r->node()->position();
  // 60 frames are one second, so the distance covered equals the speed.
  WalkFrames(r, 60, {0, 3, 0});
  const float expected = r->Speed * 2 * 1.5f;  // Speed x BodySize x SpeedBuff
  EXPECT_NEAR(r->node()->position().z - start.z, expected, 0.05f);
  EXPECT_NEAR(r->node()->position().x, 0, 1e-3f);
  EXPECT_EQ(r->Direction, Vec3(0, 0, 1));
  EXPECT_TRUE(r->isMove);
}

TEST_F(WalkTest, AShortOrUndefinedInputStopsAndKeepsTheHeading) {
  _2_UnitController* r = Rider({0, 0, 0}, 90);
  WalkFrames(r, 3, {1, 0, 0});
  ASSERT_TRUE(r->isMove);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first input is about 0.07 long, too short to count. NaN compares false with everything, so
  // a simple check for "shorter than the limit" would let it through; it has to be caught as well.
  for (Vec3 input : {Vec3{0.05f, 0.05f, 0}, Vec3{nan, nan, 0}}) {
    // Gets the unit walking again, so that each input has a move to stop and a heading to keep.
    WalkFrames(r, 1, {1, 0, 0});
    r->Move(input, 0, false);
    EXPECT_FALSE(r->isMove);
    EXPECT_EQ(r->Direction, Vec3(1, 0, 0));
  }
}

TEST_F(WalkTest, AHeadingChangesEvenWhenTheUnitMayNotWalk) {
  _2_UnitController* r = Rider({0, 0, 0});
  r->canMove = false;
  const Vec3 p = r->node()->position();
  // An input of length 0.1 is just enough to turn the unit, and the heading is normalized to a
  // full unit.
  r->Move({-0.1f, 0, 0}, 0, false);
  EXPECT_EQ(r->Direction, Vec3(-1, 0, 0));
  EXPECT_FALSE(r->isMove);
  EXPECT_EQ(r->node()->position(), p);
}

TEST_F(WalkTest, ForcedMovesOverrideTheActionFlags) {
  _2_UnitController* r = Rider({0, 0, 0});
  Frames(1);
  r->canAction = false;
  const Vec3 p = r->node()->position();
  r->Move({1, 0, 0}, 0, true);
  EXPECT_TRUE(r->isMove);
  EXPECT_TRUE(r->isRealMove);
  // The first step is made inside Move itself, as no frame has run since p was read.
  EXPECT_GT(r->node()->position().x, p.x);
  // The body joints stop being solid for the length of a forced run.
  EXPECT_TRUE(r->Joints.Get("Body")->gameObject->GetComponent<Collider>()->isTrigger());
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), r->AttackCooldown);
  EXPECT_TRUE(TimerRunning(r, "Roll"));

  // While the forced run lasts an ordinary move stops the unit (once it may act again).
  r->canAction = true;
  // isRealMove is still set, and it turns an ordinary move into a stop.
  r->Move({1, 0, 0}, 0, false);
  EXPECT_FALSE(r->isMove);
}

TEST_F(WalkTest, StopMoveWhileTheUnitMayNotActChangesNothing) {
  _2_UnitController* r = Rider({0, 0, 0});
  // Ten frames use up part of the charge, so a wrongly reset timer would show in the comparison
  // below.
  WalkFrames(r, 10, {0, 1, 0});
  const float charge = TimerLeft(r, "Attack");
  const float pose = r->_An()->GetFloat("WalkToAttack");
  r->canAction = false;
  r->StopMove();
  // The refused stop must leave everything alone. If it reset the timer but kept the walk going,
  // the unit would lose its charge for nothing.
  EXPECT_TRUE(r->isMove);
  EXPECT_TRUE(TimerRunning(r, "Attack"));
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), charge);
  EXPECT_FLOAT_EQ(r->_An()->GetFloat("WalkToAttack"), pose);

  r->canAction = true;
  r->StopMove();
  EXPECT_FALSE(r->isMove);
  EXPECT_FALSE(TimerRunning(r, "Attack"));
  EXPECT_FLOAT_EQ(TimerLeft(r, "Attack"), r->AttackCooldown);  // the charge is lost
  EXPECT_FLOAT_EQ(r->_An()->GetFloat("WalkToAttack"), 1.0f);
  EXPECT_TRUE(r->_An()->GetBool("Defence"));
}

TEST_F(WalkTest, AWalkingRiderSwingsOnTheLifeAfterItsChargeRunsOut) {
  _2_UnitController* r = Rider({0, 0, 0});
  WalkFrames(r, 1, {0, 1, 0});
  events.clear();
  int frames = 0;
  while (TimerLeft(r, "Attack") > 0 && frames < 200) {
    EXPECT_EQ(Count("Attack"), 0);
    Frames(1);
    ++frames;
    // On the frame where the charge runs out, Life is held back. The call after the loop is then
    // the first to see the empty timer.
    if (TimerLeft(r, "Attack") > 0) {
      r->Life();
      r->Move({0, 1, 0}, 0, false);
    }
  }
  EXPECT_NEAR(frames * kDt, 1.0f, 2 * kDt);
  // The timer running out does not start a swing by itself; the next Life does.
  EXPECT_EQ(Count("Attack"), 0);
  r->Life();
  EXPECT_EQ(Count("Attack"), 1);
  EXPECT_TRUE(r->isAttack);
}

TEST_F(WalkTest, AStandingRiderNeverSwingsNorRollsWhileItsRollIsCharged) {
  _2_UnitController* r = Rider({0, 0, 0});
  StandFrames(r, 1);
  const float roll = TimerLeft(r, "Roll");
  ASSERT_GT(roll, 0);
  // 240 frames are 4 s, far longer than the attack cooldown of 1 s. Nothing happens because
  // neither timer runs while the unit stands.
  StandFrames(r, 240);
  EXPECT_EQ(Count("Attack"), 0);
  EXPECT_TRUE(r->canAction);
  EXPECT_FLOAT_EQ(TimerLeft(r, "Roll"), roll);
  EXPECT_FALSE(r->steper.FindSteper("Roll"));
}

TEST_F(WalkTest, ARiderThatStopsWithItsRollSpentRolls) {
  _2_UnitController* r = Rider({0, 0, 0});
  // Walking spends the roll cooldown; standing does not.
  WalkFrames(r, static_cast<int>(r->RollCooldown / kDt) + 3, {0, 1, 0});
  ASSERT_LE(TimerLeft(r, "Roll"), 0);
  r->StopMove();
  const Vec3 p = r->node()->position();
  StandFrames(r, 1);
  EXPECT_FALSE(r->canAction);
  EXPECT_TRUE(r->steper.FindSteper("Roll"));
  // The cooldown is refilled when the roll starts, not when it ends, so the next Life cannot start
  // another.
  EXPECT_FLOAT_EQ(TimerLeft(r, "Roll"), r->RollCooldown);
  StandFrames(r, 40);
  EXPECT_TRUE(r->canAction);
  // The tolerance is the 0.1 within which a roll counts as arrived.
  EXPECT_NEAR(r->node()->position().z - p.z, r->RollDistance, 0.1f);
}

TEST_F(WalkTest, BodySizeIsCarriedByTheMountWhileRiding) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m = Mount({2, 0, 0});
  r->SetBodySize(3);
  EXPECT_EQ(r->node()->localScale(), Vec3(3, 3, 3));
  r->RideHorse(m, false);
  // A change of size while riding goes to the mount's node as well. The rider, being its child,
  // must stay at 1 or the two scales would multiply.
  r->SetBodySize(4);
  EXPECT_EQ(m->node()->localScale(), Vec3(4, 4, 4));
  EXPECT_EQ(r->node()->localScale(), Vec3(1, 1, 1));
  r->FallHorse();
  r->SetBodySize(5);
  EXPECT_EQ(r->node()->localScale(), Vec3(5, 5, 5));
}

TEST_F(WalkTest, SetPosPlacesTheMountOfARider) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m = Mount({2, 0, 0});
  r->RideHorse(m, false);
  // The rider hangs under its mount, so placing the pair means moving the mount. Moving the
  // rider's own node would only pull it off the seat.
  r->SetPos({5, 0, 5});
  EXPECT_EQ(m->node()->position(), Vec3(5, 0, 5));
  m->SetPos({6, 0, 6});
  EXPECT_EQ(m->node()->position(), Vec3(6, 0, 6));
}

TEST_F(WalkTest, ARiddenMountWalksAtTheRidersSpeed) {
  _2_UnitController* r = Rider({0, 0, 0});
  _2_UnitController* m = Mount({0, 0, 3});
  r->Speed = 3;
  r->RewardSpeedBuff = 4;  // not part of a ridden mount's speed
  r->RideHorse(m, false);
  const Vec3 p = m->node()->position();
  // 30 frames are half a second, so the mount should cover 1.5 x 3 x 1 x 1.5 x 0.5 = 3.375 along
  // x. The orders go to the rider, and the mount does the walking.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    r->Move({1, 0, 0}, 0, false);
  }
  // M.SpeedBuff x R.Speed x R.BodySize x R.SpeedBuff per second.
  EXPECT_NEAR(m->node()->position().x - p.x, 1.5f * 3 * 1 * 1.5f * 0.5f, 0.05f);
  EXPECT_EQ(r->node()->parent(), m->Joints.Get("Waist")->gameObject.Get());
}

TEST_F(WalkTest, AFollowerTurnedAwayWaitsUntilTheSeatIsFarFromItsHead) {
  _2_UnitController* m = Mount({0, 0, 0});
  _2_UnitController* f = Mount({0, 0, 0}, 90);
  m->RideHorse(f, false);
  ASSERT_EQ(m->HorseUnit.Get(), f);
  // The two headings are at right angles, which makes the follower one that is turned away from
  // its leader.
  m->Direction = {0, 0, 1};
  f->Direction = {1, 0, 0};
  // Set by hand, so that m counts as walking while it and its seat stay in place.
  m->isMove = true;
  Frames(1);
  // Put the follower's head 1.2 from the seat: it stays.
  const Vec3 seat = m->GetHugPosition();
  // Adding seat minus head brings the head exactly onto the seat, and the last term then moves it
  // 1.2 back along z.
  f->node()->SetPosition(f->node()->position() + (seat - f->GetHeadPosition()) + Vec3{0, 0, -1.2f});
  const Vec3 held = f->node()->position();
  m->Life();
  EXPECT_FALSE(f->isMove);
  EXPECT_EQ(f->node()->position(), held);
  // 1.6 away it walks toward the seat.
  f->node()->SetPosition(held + Vec3{0, 0, -0.4f});
  m->Life();
  EXPECT_TRUE(f->isMove);
  // The seat lies in the +z direction from the follower, so its heading has to swing round from
  // +x.
  EXPECT_GT(f->Direction.z, 0.9f);
}

TEST_F(WalkTest, AStoppedMountKeepsPullingItsFollowerToTheSeat) {
  _2_UnitController* m = Mount({0, 0, 0});
  _2_UnitController* f = Mount({0, 0, -6});
  m->RideHorse(f, false);
  m->StopMove();
  Frames(1);
  const Vec3 seat = m->GetHugPosition();
  const float before = Vec3::Distance(f->GetHeadPosition(), seat);
  // Neither Life nor Move is called during this second, so the pull has to run by itself.
  Frames(60);
  // The seat is read again, in case the leader's pose has moved it since the first measurement.
  const float after = Vec3::Distance(f->GetHeadPosition(), m->GetHugPosition());
  EXPECT_LT(after, before - 2);
  // The pull is kept in the hub's pool under the follower's key, not the leader's. Looking it up
  // with at() throws if it was never started.
  ASSERT_TRUE(hub->IEPool.at(f->Key("FollowMaster") + "KeepTrueToDo")->running());
  // A new walk of the leading mount ends the pull.
  m->Move({0, 1, 0}, 0, false);
  // The entry stays in the pool and merely stops running, so the old pull cannot compete with the
  // steering done in Life.
  EXPECT_FALSE(hub->IEPool.at(f->Key("FollowMaster") + "KeepTrueToDo")->running());
}

}  // namespace
}  // namespace morvane
