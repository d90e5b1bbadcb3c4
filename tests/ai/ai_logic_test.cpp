// The opponents' per-frame decisions: what freezes them, what each state does with the unit and
// its timers, whom "Follow" picks, close combat, and retargeting after a strike.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/_2_AiLogic.h"
#include "ai/_2_EnemyAiData.h"
#include "core/_2_GameManager.h"
#include "units/arena.h"

namespace morvane {
namespace {

using test::Arena;

// One opponent at the origin, made of a rider and its AI data, with the logic component under
// test. Tests either call AiLogic directly for a single decision or use Step to let game time pass
// as well. Riders added by Other count as enemies unless a test gives them the unit's Team.
class AiLogicTest : public Arena {
 protected:
  void SetUp() override {
    Arena::SetUp();
    logic = scene.CreateNode("AiLogic")->AddComponent<_2_AiLogic>();
    ASSERT_EQ(AiLogicBase::Instance, logic);
    unit = Rider({0, 0, 0});
    ai = unit->node()->AddComponent<_2_EnemyAiData>();
    logic->Units = {unit};
    Frames(1);
  }

  _2_UnitController* Other(Vec3 p) {
    _2_UnitController* u = Rider(p);
    // Listing the rider here is what lets the logic find it; one made with Rider alone stays out
    // of logic->Units.
    logic->Units.push_back(u);
    return u;
  }

  /// A game frame: every unit's upkeep, then the opponent's logic.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Time advances first, so the logic sees timers and units already brought up to this frame.
      // Units with Hp below 0 get no upkeep.
      Frames(1);
      for (auto& u : logic->Units)
        if (u && u->Hp >= 0) u->Life();
      logic->AiLogic(ai);
    }
  }

  _2_AiLogic* logic = nullptr;
  _2_UnitController* unit = nullptr;
  _2_EnemyAiData* ai = nullptr;
};

// Either flag alone must freeze the opponent: the first pass clears the data's flag with the
// unit's set, the second the reverse. Both passes compare with the same 2 and 1, because a frozen
// pass leaves the timers unspent.
TEST_F(AiLogicTest, AnOpponentThatMayNotActIsFrozen) {
  ai->SetRates({{"RandomWalk", 1, 0}});
  ai->State = "RandomWalk";
  ai->ActionTime = 2;
  ai->SetDiretion({1, 0, 0}, 1);
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "data" : "unit");
    ai->canAction = which != 0;
    unit->canAction = which == 0;
    const Vec3 p = unit->node()->position();
    Step(10);
    EXPECT_FLOAT_EQ(ai->ActionTime, 2);
    EXPECT_FLOAT_EQ(ai->RotateTime, 1);
    EXPECT_EQ(unit->node()->position(), p);
  }
}

// With a single entry in the rates, the rolled state is known and only its duration is random. The
// call is made without Step, so the checks see the decision alone.
TEST_F(AiLogicTest, ADecisionFrameRollsAStateAndMovesNothing) {
  ai->SetRates({{"Idle", 1, 0}});
  const Vec3 p = unit->node()->position();
  logic->AiLogic(ai);
  EXPECT_EQ(ai->State, "Idle");
  EXPECT_GE(ai->ActionTime, 0.1f);
  EXPECT_LE(ai->ActionTime, 1.0f);
  EXPECT_EQ(unit->node()->position(), p);
  EXPECT_FALSE(unit->isMove);
}

// The timers are overwritten after the roll to make the result exact. Six frames take 6 * kDt off
// ActionTime, while RotateTime must stay at 1, since an idle unit does not turn.
TEST_F(AiLogicTest, IdleStandsAndRunsDownOnlyItsDuration) {
  ai->SetRates({{"Idle", 1, 0}});
  logic->AiLogic(ai);
  ai->ActionTime = 5;
  ai->RotateTime = 1;
  ai->RotateTimeLengh = 1;
  // Set moving first, so that a false isMove later shows that Idle stopped the unit.
  unit->Move({1, 0, 0}, 0, false);
  Step(6);
  EXPECT_FALSE(unit->isMove);
  EXPECT_NEAR(ai->ActionTime, 5 - 6 * kDt, 1e-4f);
  EXPECT_FLOAT_EQ(ai->RotateTime, 1);
}

// Checks the ranges of the random roll first, then replaces the rolled turn and duration with
// fixed ones, so that the heading can be followed through 61 frames.
TEST_F(AiLogicTest, ARandomWalkTurnsFromTheOldHeadingToTheNewOne) {
  ai->SetRates({{"RandomWalk", 1, 0}});
  logic->AiLogic(ai);
  ASSERT_EQ(ai->State, "RandomWalk");
  EXPECT_GE(ai->ActionTime, 1.0f);
  EXPECT_LE(ai->ActionTime, 5.0f);
  EXPECT_GE(ai->RotateTimeLengh, 0.3f);
  EXPECT_LE(ai->RotateTimeLengh, 2.0f);
  // A fixed turn from +x to +y over a second.
  unit->Direction = {1, 0, 0};
  ai->SetDiretion({0, 1, 0}, 1);
  ai->ActionTime = 3;
  Step(1);
  EXPECT_GT(unit->Direction.x, 0.9f);  // still near the old heading
  Step(59);
  Step(1);
  // AI headings are flat, with their y standing for the unit's z: the goal (0, 1, 0) shows up as z
  // = 1.
  EXPECT_NEAR(unit->Direction.z, 1, 1e-3f);
  EXPECT_NEAR(ai->ActionTime, 3 - 61 * kDt, 1e-3f);
  EXPECT_LT(ai->RotateTime, 0);
  EXPECT_TRUE(unit->isMove);
}

// The state is set by hand, so the first step is already a behaviour frame and not a decision. A
// pulse repeated later would put the Attack timer back up, and it would not be near 1 - 20 * kDt;
// the tolerance is two frames.
TEST_F(AiLogicTest, TheFirstBehaviourFrameStopsTheUnitOnce) {
  ai->State = "RandomWalk";
  ai->ActionTime = 3;
  ai->SetDiretion({1, 0, 0}, 1);
  Step(20);
  ASSERT_TRUE(unit->isMove);
  EXPECT_GT(TimerLeft(unit, "RollTime"), 0);  // set to 1 and paused: no further pulses
  EXPECT_FALSE(TimerRunning(unit, "RollTime"));
  // The pulse cost the charge once; afterwards it runs down while the unit walks.
  EXPECT_NEAR(TimerLeft(unit, "Attack"), 1 - 20 * kDt, 2 * kDt);
}

// The two nearest riders do not qualify: the ally at 1.5 shares the team and the one at 2 may not
// act. Of the rest, two tie at 5 and one stands at 8; the tie goes to the rider listed first.
TEST_F(AiLogicTest, FollowHuntsTheNearestRiderOfAnotherTeam) {
  ai->SetRates({{"Follow", 1, 0}});
  _2_UnitController* ally = Other({0, 0, 1.5f});
  ally->Team = unit->Team;
  _2_UnitController* far = Other({0, 0, 8});
  _2_UnitController* tieFirst = Other({5, 0, 0});
  _2_UnitController* tieSecond = Other({-5, 0, 0});
  _2_UnitController* frozen = Other({0, 0, 2});
  frozen->canAction = false;
  logic->AiLogic(ai);
  EXPECT_EQ(ai->State, "Follow");
  EXPECT_EQ(ai->Target.Get(), tieFirst->node());
  EXPECT_GE(ai->ActionTime, 1.0f);
  EXPECT_LE(ai->ActionTime, 8.0f);
  EXPECT_GE(ai->AttackDirationDiffer, -30.0f);
  EXPECT_LE(ai->AttackDirationDiffer, 30.0f);
  EXPECT_EQ(ai->AiDirection, Vec3(1, 0, 0));
  const float pulse = TimerLeft(unit, "RollTime");
  // The time to the next stop pulse is a whole number from 2 to 19.
  EXPECT_EQ(pulse, std::floor(pulse));
  EXPECT_GE(pulse, 2);
  EXPECT_LE(pulse, 19);
  (void)far;
  (void)tieSecond;
}

// The rider at 2 is nearer but listed only with the logic; the one at 6 is listed only with the
// manager. Choosing the farther one shows which list is searched.
TEST_F(AiLogicTest, WithAGameManagerTheRoundsUnitsAreItsOwn) {
  _2_UnitController* listedHere = Other({0, 0, 2});
  _2_UnitController* inTheRound = Rider({0, 0, 6});
  auto* gm = scene.CreateNode("GameManager")->AddComponent<_2_GameManager>();
  ASSERT_EQ(_2_GameManager::Instance, gm);
  gm->Units = {unit, inTheRound};
  ai->SetRates({{"Follow", 1, 0}});
  logic->AiLogic(ai);
  EXPECT_EQ(ai->Target.Get(), inTheRound->node());
  (void)listedHere;
}

// An ally is the sole other rider, so the search comes back empty and ActionTime must not be left
// positive. State is cleared by hand so that finding "Follow" in it again proves a second roll.
TEST_F(AiLogicTest, FollowWithoutEnemiesDecidesAgainNextFrame) {
  ai->SetRates({{"Follow", 1, 0}});
  Other({0, 0, 3})->Team = unit->Team;
  logic->AiLogic(ai);
  EXPECT_EQ(ai->Target.Get(), nullptr);
  EXPECT_LE(ai->ActionTime, 0);
  ai->State = "";
  logic->AiLogic(ai);
  EXPECT_EQ(ai->State, "Follow");
}

// Letting go takes two frames: the first after the death clears Target, the next finds none and
// sets ActionTime to exactly 0 instead of running it down from 4.
TEST_F(AiLogicTest, ADeadTargetIsDropped) {
  _2_UnitController* enemy = Other({0, 0, 10});
  ai->State = "Follow";
  ai->Target = enemy->node();
  ai->ActionTime = 4;
  ai->SetDiretion({0, 1, 0}, 0.5f);
  Step(2);
  EXPECT_EQ(ai->Target.Get(), enemy->node());
  enemy->Dead(nullptr);
  Step(1);
  EXPECT_EQ(ai->Target.Get(), nullptr);
  Step(1);
  EXPECT_FLOAT_EQ(ai->ActionTime, 0);
}

// Puts the unit into "Follow" with a chosen distance and Attack timer, then runs a single logic
// pass. The heading starts at right angles to the target, so the sign of Direction.z tells
// approach from retreat.
class CloseCombatTest : public AiLogicTest {
 protected:
  // The unit heads along +x with the target 'distance' away along +z.
  _2_UnitController* Engage(float distance, float charge) {
    _2_UnitController* enemy = Other({0, 0, distance});
    ai->State = "Follow";
    ai->Target = enemy->node();
    ai->ActionTime = 5;
    ai->SetDiretion({1, 0, 0}, 1);
    Timer::Instance->AddTimer(unit->Key("RollTime"), 10);  // no stop pulse in these frames
    unit->Direction = {1, 0, 0};
    // charge is the time left on the Attack timer: 0.9 means the swing is far off, above the limit
    // of 0.2 that the aiming test uses.
    Timer::Instance->AddTimer(unit->Key("Attack"), charge);
    logic->AiLogic(ai);
    return enemy;
  }
};

TEST_F(CloseCombatTest, WithTheSwingFarOffItClosesInOrEasesAway) {
  // The distances in these tests are chosen for this range: close combat up to 2.88, closing in
  // above 1.2.
  ASSERT_FLOAT_EQ(unit->AttackRange(), 2.4f);
  Engage(2.0f, 0.9f);  // 2 <= 1.2 x 2.4: close combat; above 0.5 x 2.4: closes in
  EXPECT_GT(unit->Direction.z, 0.1f);
  // The offset to the target is stored unnormalized, with its z as y, hence the 2.
  EXPECT_EQ(ai->LastDirection, Vec3(0, 2, 0));
}

// At distance 1, below 0.5 x 2.4 = 1.2, the unit backs off. The lower bound of -0.05 checks that
// one frame turns it just slightly.
TEST_F(CloseCombatTest, TooCloseItTurnsAwaySlowly) {
  Engage(1.0f, 0.9f);
  EXPECT_LT(unit->Direction.z, 0);
  EXPECT_GT(unit->Direction.z, -0.05f);
}

// Set up by hand instead of through Engage, because the starting heading and LastDirection both
// matter to the result.
TEST_F(CloseCombatTest, WithTheSwingNearItAimsOffTheApproachLine) {
  ai->AttackDirationDiffer = 90;
  ai->LastDirection = {0, 1, 0};  // rotated by 90 degrees: (-1, 0)
  _2_UnitController* enemy = Other({0, 0, 2});
  ai->State = "Follow";
  ai->Target = enemy->node();
  ai->ActionTime = 5;
  ai->RotateTime = ai->RotateTimeLengh = 1;
  Timer::Instance->AddTimer(unit->Key("RollTime"), 10);
  unit->Direction = {0, 0, 1};
  Timer::Instance->AddTimer(unit->Key("Attack"), 0.1f);  // 0.1 <= 0.2 x 1
  logic->AiLogic(ai);
  // 30 % of the way from +z toward -x.
  const Vec3 expected = Vec3{-0.3f, 0, 0.7f}.Normalized();
  EXPECT_NEAR(unit->Direction.x, expected.x, 1e-4f);
  EXPECT_NEAR(unit->Direction.z, expected.z, 1e-4f);
}

TEST_F(CloseCombatTest, AChaseSteersAtTheTargetFromAfar) {
  Engage(6.0f, 0.9f);  // 6 > 2.88: chase, blended from the old heading
  EXPECT_EQ(ai->AiDirection, Vec3(0, 6, 0));
  // In a chase LastDirection follows the unit's new heading, whereas in close combat it holds the
  // offset to the target.
  EXPECT_NEAR(ai->LastDirection.x, unit->Direction.x, 1e-6f);
  EXPECT_NEAR(ai->LastDirection.y, unit->Direction.z, 1e-6f);
}

// Which object is picked is left open; the test asks just for an active one and for no sideways
// aim.
TEST_F(AiLogicTest, UpgradeGoesForSomethingNearby) {
  ai->SetRates({{"Upgrade", 1, 0}});
  logic->AiLogic(ai);
  EXPECT_EQ(ai->State, "Upgrade");
  ASSERT_NE(ai->Target.Get(), nullptr);  // the floor or the unit's own parts count
  EXPECT_TRUE(ai->Target->activeInHierarchy());
  EXPECT_FLOAT_EQ(ai->AttackDirationDiffer, 0);
}

// Three searches over the same riders. From a current target at 6 the logic switches to the enemy
// at 2; from one at 1.6 it stays, though that rider is off to the side; with no target it takes
// the one at 2, since the sweep misses the side rider. The ally at 1.2 is never chosen.
TEST_F(AiLogicTest, FindTargetTakesTheNearestEnemyAheadUnlessTheCurrentOneIsNearer) {
  unit->Direction = {0, 0, 1};
  _2_UnitController* nearE = Other({0, 0, 2});
  Other({0, 0, 3.2f});
  Other({0, 0, 1.2f})->Team = unit->Team;
  _2_UnitController* aside = Other({-1.6f, 0, 0});  // nearer, but outside the sweep
  _2_UnitController* farAside = Other({-6, 0, 0});
  Frames(1);
  ai->Target = farAside->node();
  logic->FindTarget(ai);
  EXPECT_EQ(ai->Target.Get(), nearE->node());

  ai->Target = aside->node();
  logic->FindTarget(ai);
  EXPECT_EQ(ai->Target.Get(), aside->node());

  ai->Target = nullptr;
  logic->FindTarget(ai);
  EXPECT_EQ(ai->Target.Get(), nearE->node());
}

}  // namespace
}  // namespace morvane
