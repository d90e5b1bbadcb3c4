// The swing and the weapon's strike: reach, arc, teams, mounts, units leaving the box, and the
// order and values of the events a strike raises.
#include <gtest/gtest.h>

#include <cmath>

#include "arena.h"
#include "units/UnitJoint.h"

namespace morvane {
namespace {

using test::Arena;

// Checks who a swing strikes and what it announces. Calling weapon->Attack() runs the strike at
// once on the units in TouchUnits, which lets tests fill that list by hand and skip the physics.
// Calling attacker->Attack() starts a timed swing that reaches the same strike 0.12 s later, so
// those tests must advance Frames. A strike raises Kill for each unit it hits and then one
// AfterKill. OnOverlapBegin and OnOverlapEnd maintain the list between strikes, with ExitUnits
// holding units that leave during a swing.
class StrikeTest : public Arena {
 protected:
  // The base set-up has to run first, since it prepares what Rider needs. List and events are
  // emptied last, so that nothing left from creating the attacker leaks into a test.
  void SetUp() override {
    Arena::SetUp();
    attacker = Rider({0, 0, 0});
    attacker->Team = "Red";
    weapon = attacker->Weapon.Get();
    ASSERT_NE(weapon, nullptr);
    weapon->TouchUnits.clear();
    events.clear();
  }

  // A point on the ground around the attacker, measured from its heading: 0 degrees is +z and 90
  // is +x, so At(2, 90) is (2, 0, 0). Negative angles lie toward -x.
  static Vec3 At(float distance, float degrees) {
    const float a = degrees * kDeg2Rad;
    return {distance * std::sin(a), 0, distance * std::cos(a)};
  }

  bool Listed(_2_UnitBase* u) const {
    for (const auto& t : weapon->TouchUnits)
      if (t.Get() == u) return true;
    return false;
  }

  // Keeps the order of the events, so comparing the result with a list checks the order of the
  // kills and also rules out extra ones.
  std::vector<UnitBase*> KilledTargets() const {
    std::vector<UnitBase*> out;
    for (const auto& e : Events("Kill")) out.push_back(e.target);
    return out;
  }

  _2_UnitController* attacker = nullptr;
  _2_WeaponController* weapon = nullptr;
};

TEST_F(StrikeTest, ArcDependsOnTheKindOfUnit) {
  // The cases sit just inside and outside each limit: a rider is struck up to about 45 degrees to
  // either side, a thing up to about 120.
  struct Case {
    bool rider;
    float degrees;
    bool struck;
  } cases[] = {
      {true, 44, true},   {true, 46, false},   {true, -46, false},  {true, 180, false},
      {false, 100, true}, {false, -119, true}, {false, 121, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rider ? "rider " : "thing ") << c.degrees);
    _2_UnitBase* u = c.rider ? static_cast<_2_UnitBase*>(Rider(At(2, c.degrees))) : Thing(At(2, c.degrees));
    // Replaces the whole list, so that only this case's unit can be struck.
    weapon->TouchUnits = {u};
    events.clear();
    weapon->Attack();
    EXPECT_EQ(Count("Kill"), c.struck ? 1 : 0);
    // A unit outside the arc is dropped; a struck one stays listed for the next swing.
    EXPECT_EQ(Listed(u), c.struck);
    // Takes the unit out of the scene before the next case is placed.
    u->node()->SetActive(false);
  }
}

TEST_F(StrikeTest, ReachIsThreeTimesTheAttackRange) {
  attacker->SetWeapon(2.0f);
  ASSERT_FLOAT_EQ(attacker->AttackRange(), 4.8f);
  // Three times 4.8 is 14.4, so 14.39 is just within reach and 14.45 just beyond it.
  _2_UnitBase* edge = Thing({0, 0, 14.39f});
  _2_UnitBase* beyond = Thing({0, 0, 14.45f});
  weapon->TouchUnits = {edge, beyond};
  events.clear();
  weapon->Attack();
  EXPECT_EQ(KilledTargets(), std::vector<UnitBase*>{edge});
  EXPECT_FALSE(Listed(beyond));
}

TEST_F(StrikeTest, TeamsDecideWhoIsStruck) {
  _2_UnitController* ally = Rider({0, 0, 2});
  ally->Team = "Red";
  _2_UnitBase* teamless = Thing({1, 0, 2});
  teamless->Team = "";
  weapon->TouchUnits = {ally, teamless};
  weapon->Attack();
  EXPECT_EQ(KilledTargets(), std::vector<UnitBase*>{teamless});
  // A teammate is passed over but stays listed, unlike a unit that is out of reach or outside the
  // arc.
  EXPECT_TRUE(Listed(ally));

  // An unteamed attacker strikes unteamed things too.
  attacker->Team = "";
  events.clear();
  weapon->Attack();
  // The list is the same as before. The Red rider is struck this time because it no longer shares
  // the attacker's team.
  EXPECT_EQ(Count("Kill"), 2);
}

TEST_F(StrikeTest, KillsCountFromTheLastListedAndAfterKillCarriesTheTotal) {
  _2_UnitController* first = Rider({-0.5f, 0, 2});
  _2_UnitController* second = Rider({0.5f, 0, 2});
  events.clear();
  // The strike walks the list from its end, so second is struck before first.
  weapon->TouchUnits = {first, second};
  weapon->Attack();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Kill");
  EXPECT_EQ(events[0].target, second);
  EXPECT_EQ(events[0].source, attacker);
  // The value of a Kill is the number of units already struck in this swing: 0 for the first, 1
  // for the next. AfterKill then carries the full count, 2.
  EXPECT_EQ(BoxedInt(events[0].value), 0);
  EXPECT_EQ(events[1].target, first);
  EXPECT_EQ(BoxedInt(events[1].value), 1);
  EXPECT_EQ(events[2].name, "AfterKill");
  EXPECT_EQ(events[2].target, attacker);
  EXPECT_EQ(events[2].source, attacker);
  EXPECT_EQ(BoxedInt(events[2].value), 2);
}

// The rules drop struck units (and a struck rider's dead mount) from the list while the strike
// runs; no unit may be struck twice by one swing because of it.
TEST_F(StrikeTest, UnitsDroppedByTheRulesDuringTheStrikeAreStruckAtMostOnce) {
  _2_UnitController* a = Rider({-0.5f, 0, 2});
  _2_UnitController* b = Rider({0, 0, 2});
  _2_UnitController* c = Rider({0.5f, 0, 2});
  weapon->TouchUnits = {a, b, c};
  // Removing a while c is being struck turns {a, b, c} into {b, c}. A plain index going from 2 to
  // 1 would meet c a second time, so the strike has to cope with the shift and go on to b. The
  // handler holds references to the test's locals and must not fire once the test has ended.
  hub->event_UnitAndUnit.Subscribe(
      [&](const std::string& name, UnitBase* target, UnitBase*, const BoxedValue&) {
        if (name == "Kill" && target == c) weapon->RemoveTouchUnit(a);
      });
  events.clear();
  weapon->Attack();
  EXPECT_EQ(KilledTargets(), (std::vector<UnitBase*>{c, b}));
  EXPECT_EQ(BoxedInt(Events("AfterKill")[0].value), 2);
}

TEST_F(StrikeTest, AStrikeAtNothingRaisesOnlyAfterKill) {
  weapon->Attack();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "AfterKill");
  EXPECT_EQ(BoxedInt(events[0].value), 0);
  // The kind of the boxed value matters as well as the number: a listener that reads an int32_t
  // would not find it in another alternative.
  EXPECT_TRUE(std::holds_alternative<int32_t>(events[0].value));
}

TEST_F(StrikeTest, AMountUnderItsRiderIsSpared) {
  _2_UnitController* mount = Mount({0, 0, 3});
  _2_UnitController* rider = Rider({2, 0, 3});
  // Riding seats the rider on the mount, so both are in front of the attacker at the strike. They
  // also share a team, so it is not the team that spares the mount.
  rider->RideHorse(mount, false);
  events.clear();
  weapon->TouchUnits = {mount, rider};
  weapon->Attack();
  EXPECT_EQ(KilledTargets(), std::vector<UnitBase*>{rider});
  EXPECT_FALSE(Listed(mount));
}

TEST_F(StrikeTest, StaleAndWeaponProofEntriesAreDropped) {
  _2_UnitController* gone = Rider({0, 0, 2});
  gone->node()->SetActive(false);
  _2_UnitBase* air = Thing({0, 0, 2});
  air->unitType = _2_UnitType::Air;
  _2_UnitBase* destroyed = Thing({0, 0, 2});
  // Four reasons to drop an entry: the node is inactive, the unit is of type Air, the object is
  // destroyed, or it is the attacker itself.
  weapon->TouchUnits = {gone, air, destroyed, attacker};
  scene.Destroy(destroyed->node());
  // After the flush the unit is really gone while the list still refers to it. The raw pointer
  // must not be used from here on.
  scene.FlushDestroyed();
  weapon->Attack();
  EXPECT_EQ(Count("Kill"), 0);
  EXPECT_TRUE(weapon->TouchUnits.empty());
}

TEST_F(StrikeTest, AUnitLeavingDuringTheSwingIsStillStruckThenForgotten) {
  _2_UnitController* enemy = Rider({0, 0, 2});
  weapon->TouchUnits = {enemy};
  attacker->Attack();
  ASSERT_TRUE(attacker->isAttack);
  EXPECT_EQ(Count("Attack"), 1);
  // The callback is called by hand, so the moment of leaving does not depend on the physics.
  weapon->OnOverlapEnd(enemy->node()->GetComponent<Collider>());
  EXPECT_TRUE(Listed(enemy));  // only marked while the swing is under way
  Frames(10);                  // 0.12 s and a little
  EXPECT_FALSE(attacker->isAttack);
  EXPECT_EQ(Count("AfterAttack"), 1);
  EXPECT_EQ(KilledTargets(), std::vector<UnitBase*>{enemy});
  EXPECT_FALSE(Listed(enemy));
  // The marks are used up with the swing, or a later one could drop a unit that had come back.
  EXPECT_TRUE(weapon->ExitUnits.empty());

  // Outside a swing a unit that leaves is forgotten at once.
  weapon->TouchUnits = {enemy};
  weapon->OnOverlapEnd(enemy->node()->GetComponent<Collider>());
  EXPECT_FALSE(Listed(enemy));
}

TEST_F(StrikeTest, OverlapsListEachUnitOnceWhateverPartTouches) {
  _2_UnitController* enemy = Rider({0, 0, 2});
  Node* head = enemy->Joints.Get("Head")->gameObject.Get();
  weapon->OnOverlapBegin(enemy->node()->GetComponent<Collider>());
  // A joint's collider leads to the unit it belongs to, so the head adds no second entry. The
  // attacker's own body is ignored.
  weapon->OnOverlapBegin(head->GetComponent<Collider>());
  weapon->OnOverlapBegin(attacker->Joints.Get("Body")->gameObject->GetComponent<Collider>());
  ASSERT_EQ(weapon->TouchUnits.size(), 1u);
  EXPECT_EQ(weapon->TouchUnits[0].Get(), enemy);
}

// One strike end to end, through the physics: the blade sweeps forward and down into the rider.
TEST_F(StrikeTest, AWalkingSwingStrikesARiderInFront) {
  _2_UnitController* enemy = Rider({0, 0, 1.6f}, 180);
  attacker->Speed = 0;  // walks on the spot
  // Life is not called here, so no automatic swing can start while the walking pose settles.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    attacker->Move({0, 1, 0}, 0, false);
  }
  EXPECT_FALSE(Listed(enemy));  // the raised weapon is clear of it
  events.clear();
  attacker->Attack();
  // The walk goes on through the swing, because stopping would change the weapon's pose. Ten
  // frames, about 0.17 s, outlast the 0.12 s.
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    attacker->Move({0, 1, 0}, 0, false);
  }
  EXPECT_EQ(KilledTargets(), std::vector<UnitBase*>{enemy});
  EXPECT_EQ(Count("AfterKill"), 1);
}

TEST_F(StrikeTest, TheSwingStrikesOnceAtTheEndOfTheLastOne) {
  _2_UnitController* enemy = Rider({0, 0, 2});
  weapon->TouchUnits = {enemy};
  attacker->Attack();
  Frames(4);
  attacker->Attack();  // restarts the 0.12 s
  // Nine frames, 0.15 s, have passed since the first call but only five, about 0.08 s, since the
  // second. A strike by now would mean that the first swing had not been replaced.
  Frames(5);
  EXPECT_EQ(Count("AfterKill"), 0);
  EXPECT_TRUE(attacker->isAttack);
  Frames(5);
  EXPECT_EQ(Count("AfterKill"), 1);
  EXPECT_EQ(Count("Kill"), 1);
  EXPECT_FLOAT_EQ(TimerLeft(attacker, "Attack"), attacker->AttackCooldown);
}

TEST_F(StrikeTest, FallenAndDeadRidersNeverSwing) {
  // 0 is the fallen state. The swing is refused before the flag is set or the event raised.
  attacker->Hp = 0;
  attacker->Attack();
  EXPECT_FALSE(attacker->isAttack);
  EXPECT_EQ(Count("Attack"), 0);
}

TEST_F(StrikeTest, BeAttackedSignalsOnlyRealHits) {
  _2_UnitController* enemy = Rider({0, 0, 2});
  // A unit cannot hit itself, so no event is raised.
  enemy->BeAttacked(enemy, 1);
  EXPECT_EQ(Count("BeAttacked"), 0);
  enemy->BeAttacked(attacker, 1);
  ASSERT_EQ(Count("BeAttacked"), 1);
  EXPECT_EQ(Events("BeAttacked")[0].target, enemy);
  EXPECT_EQ(Events("BeAttacked")[0].source, attacker);

  enemy->Invincible(0.5f);
  enemy->BeAttacked(attacker, 1);
  // The count stays at 1 because the hit came during the invincible time. 32 frames, about 0.53 s,
  // are enough to end its 0.5 s.
  EXPECT_EQ(Count("BeAttacked"), 1);
  Frames(32);
  EXPECT_FALSE(enemy->isInvincible);
  enemy->BeAttacked(attacker, 1);
  EXPECT_EQ(Count("BeAttacked"), 2);
}

TEST_F(StrikeTest, WeaponSizeScalesTheWeaponInTheWorldAndKeepsTheBoxThin) {
  attacker->SetBodySize(3);
  events.clear();
  attacker->SetWeapon(5.0f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "BeforWeaponSizeChange");
  EXPECT_FLOAT_EQ(BoxedFloat(events[0].value), 5.0f);
  EXPECT_EQ(events[1].name, "WeaponSizeChange");
  const Vec3 world = weapon->node()->lossyScale();
  // The weapon is five times its initial size in the world, not 3 x 5 = 15 times: the body scale
  // has to be cancelled out.
  EXPECT_NEAR(world.x, attacker->WeaponInitSize.x * 5, 1e-4);
  EXPECT_NEAR(world.y, attacker->WeaponInitSize.y * 5, 1e-4);
  // The box is sized in local units, so its width is divided by the weapon size: 0.1 / 5 = 0.02.
  EXPECT_FLOAT_EQ(weapon->node()->GetComponent<BoxCollider>()->size().x, 0.1f / 5);

  attacker->SetWeapon(0.0f);
  // A size of zero cannot be divided by, so the width stays at its full 0.1.
  EXPECT_FLOAT_EQ(weapon->node()->GetComponent<BoxCollider>()->size().x, 0.1f);
}

TEST_F(StrikeTest, ExchangingTheModelStoresTheOldOneAndMirrorsRightHandedOnes) {
  ObjectData axe{"Weapon_Axe", NodeRef(scene.FindTemplate("Weapon_Axe"))};
  Node* wnode = weapon->node();
  ASSERT_NE(wnode->Find("Weapon_Sword"), nullptr);
  attacker->SetWeapon(axe, 3.0f, true);

  EXPECT_EQ(wnode->Find("Weapon_Sword"), nullptr);
  // The replaced model is kept, switched off, under the weapons' storage node, where a later
  // exchange can find it.
  Node* old = weaponsPoint->Find("Weapon_Sword");
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(old->activeSelf());
  Node* model = wnode->Find("Weapon_Axe");
  ASSERT_NE(model, nullptr);
  EXPECT_LT(model->localScale().x, 0);
  EXPECT_TRUE(Vec3::Distance(model->localEulerAngles(), {0, 0, 90}) < 1e-3f);
  // The marker nodes must still be there after the exchange, because the unit's Joints refer to
  // them.
  EXPECT_NE(wnode->Find("WeaponTop"), nullptr);
  EXPECT_EQ(attacker->Joints.Get("WeaponEffect")->gameObject.Get(), wnode->Find("WeaponEffect"));
  EXPECT_FLOAT_EQ(attacker->WeaponSize, 3.0f);
  EXPECT_EQ(Count("BeforWeaponSizeChange"), 3);
  EXPECT_EQ(Count("WeaponSizeChange"), 3);
  // One exchange changes the size three times. It passes through 1.0 in the middle and ends at the
  // requested 3.0.
  EXPECT_FLOAT_EQ(BoxedFloat(Events("BeforWeaponSizeChange")[1].value), 1.0f);

  // A later exchange back to the same kind reuses the pooled model; a left-handed one is not mirrored.
  attacker->SetWeapon(ObjectData{"Weapon_Sword", NodeRef(scene.FindTemplate("Weapon_Sword"))}, 3.0f, false);
  attacker->SetWeapon(axe, 3.0f, false);
  EXPECT_EQ(wnode->Find("Weapon_Axe"), model);
  // The pooled model was stored mirrored, so reusing it has to undo the negative scale.
  EXPECT_GT(model->localScale().x, 0);
}

}  // namespace
}  // namespace morvane
