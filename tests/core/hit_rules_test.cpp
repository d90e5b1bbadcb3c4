// How a hit resolves from the states of the two units, through the manager's handler and the
// mode's rules together, and when the round ends because of it.
#include "core/round_fixture.h"
#include "engine/core/Log.h"

namespace morvane::test {
namespace {

// Sends hits at units and checks the state both sides end in. A hit goes in either as a "Kill"
// event carrying the target, the attacker and a number, or straight through BeAttacked, and the
// game time is then run on until a mounting or a run has had time to happen. Hp tells the outcome:
// 1 is standing, 0 is down and free to be mounted, -1 is dead. The attacker's size, and whether it
// rides, decide between the last two.
class HitRules : public RoundFixture {
 protected:
  void SetUp() override {
    RoundFixture::SetUp();
    // A third ranked rider far away keeps the round from ending at the first knock-down.
    bystander = Opponent({40, 0, 40}, "Bystander");
  }
  /// A rider of the round that was knocked down: a free mount.
  _2_UnitController* FreeMount(Vec3 pos) {
    _2_UnitController* m = Opponent(pos, "Mount");
    m->Fall();
    return m;
  }
  _2_UnitController* bystander = nullptr;
};

TEST_F(HitRules, SmallAttackerOnFootKnocksDownThenMountsAfterAPause) {
  _2_UnitController* foe = Opponent({1, 0, 0.3f});
  Public::Event("Kill", foe, P, int32_t{0});
  EXPECT_EQ(foe->Hp, 0);
  // Hp 0 and isHorse go together here: the felled rider has become a mount, which is why the same
  // unit can turn up as P's HorseUnit below.
  EXPECT_TRUE(foe->isHorse);
  EXPECT_EQ(gm->gameState, GameState::Gaming);
  // The step is stored under the unit's ID plus its name, so the lookup has to build the same key.
  const std::string run = std::to_string(P->ID()) + "RunToNextHorse";
  Seconds(0.6f);
  EXPECT_FALSE(P->steper.FindSteper(run)) << "the run starts only 0.65 s after the hit";
  EXPECT_EQ(P->HorseUnit.Get(), nullptr);
  Seconds(3.0f);
  EXPECT_EQ(P->HorseUnit.Get(), foe);
  EXPECT_EQ(foe->Hp, 0);
}

TEST_F(HitRules, BigAttackerKillsOutright) {
  _2_UnitController* foe = Opponent({1, 0, 0.3f});
  P->BodySize = 25;
  Public::Event("Kill", foe, P, int32_t{0});
  EXPECT_EQ(foe->Hp, -1);
  EXPECT_EQ(Count("Dead"), 1);
  // One second is past the 0.65 s pause that comes before a run, and a dead unit still gives P
  // nothing to ride.
  Seconds(1.0f);
  EXPECT_EQ(P->HorseUnit.Get(), nullptr);
}

TEST_F(HitRules, MountedAttackerKills) {
  _2_UnitController* mount = FreeMount({0, 0, -0.2f});
  P->RideHorse(mount, false);
  // Boarding takes time. The assert below makes sure P really rides before the hit, since riding
  // is what turns a knock-down into a kill here.
  Seconds(2.0f);
  ASSERT_EQ(P->unitStateType(), _2_UnitStateType::Ride);
  // Placed from P's position after boarding, because the ride may have moved it from where it
  // started.
  _2_UnitController* foe = Opponent(P->node()->position() + Vec3{1, 0, 0});
  Public::Event("Kill", foe, P, int32_t{0});
  EXPECT_EQ(foe->Hp, -1);
  EXPECT_EQ(P->HorseUnit.Get(), mount);
}

TEST_F(HitRules, HittingARiderKillsItsMountAndThrowsItOff) {
  _2_UnitController* foe = Opponent({3, 0, 0});
  _2_UnitController* mount = FreeMount({3, 0, -0.2f});
  foe->RideHorse(mount, false);
  Seconds(2.0f);
  ASSERT_EQ(foe->unitStateType(), _2_UnitStateType::Ride);
  Public::Event("Kill", foe, P, int32_t{0});
  // The mount pays for the hit: it goes from 0 to -1 while its rider keeps Hp 1 and is back on
  // foot.
  EXPECT_EQ(mount->Hp, -1);
  EXPECT_EQ(foe->HorseUnit.Get(), nullptr);
  EXPECT_EQ(foe->Hp, 1);
  EXPECT_EQ(foe->unitStateType(), _2_UnitStateType::Normal);
}

TEST_F(HitRules, ARiddenUnitPassesTheHitToItsRiderUnlessTheRiderStruck) {
  _2_UnitController* foe = Opponent({3, 0, 0});
  _2_UnitController* mount = FreeMount({3, 0, -0.2f});
  foe->RideHorse(mount, false);
  Seconds(2.0f);
  ASSERT_EQ(mount->unitStateType(), _2_UnitStateType::BeRidden);
  // The rider striking its own mount changes nothing.
  seen.clear();
  mount->BeAttacked(foe, 1);
  // One event means the hit stopped at the mount and was not handed on to the rider.
  EXPECT_EQ(Count("BeAttacked"), 1);
  EXPECT_EQ(mount->Hp, 0);
  EXPECT_EQ(foe->HorseUnit.Get(), mount);
  // Anyone else's hit goes on to the rider, whose rule then kills the mount under it.
  seen.clear();
  mount->BeAttacked(P, 1);
  // Two events come from one call: entry 0 is the hit on the mount, entry 1 the same hit passed to
  // the rider with P still named as its source. The list was cleared just before, so these indexes
  // count from this hit.
  ASSERT_EQ(Count("BeAttacked"), 2);
  EXPECT_EQ(seen[1].target, foe);
  EXPECT_EQ(seen[1].source, P);
  EXPECT_EQ(mount->Hp, -1);
  EXPECT_EQ(foe->HorseUnit.Get(), nullptr);
}

TEST_F(HitRules, AFreeMountStruckByARiderOnFootIsMountedAtOnce) {
  _2_UnitController* mount = FreeMount({0.8f, 0, 0.2f});
  ASSERT_EQ(mount->unitStateType(), _2_UnitStateType::Climb);
  Public::Event("Kill", mount, P, int32_t{0});
  // Checked with no time run in between: the 0.65 s pause after felling a standing rider does not
  // apply to a unit that is already down.
  EXPECT_TRUE(P->steper.FindSteper(std::to_string(P->ID()) + "RunToNextHorse")) << "the run starts at once";
  Seconds(2.0f);
  EXPECT_EQ(P->HorseUnit.Get(), mount);
}

TEST_F(HitRules, AFreeMountStruckByAMountedRiderDies) {
  _2_UnitController* own = FreeMount({0, 0, -0.2f});
  P->RideHorse(own, false);
  Seconds(1.0f);
  ASSERT_EQ(P->unitStateType(), _2_UnitStateType::Ride);
  _2_UnitController* loose = FreeMount(P->node()->position() + Vec3{1.5f, 0, 0});
  Public::Event("Kill", loose, P, int32_t{0});
  // The rider already has a mount, so the loose one goes from 0 to -1 instead of being taken.
  EXPECT_EQ(loose->Hp, -1);
}

TEST_F(HitRules, SmallAttackersMissThePlayerMostOfTheTime) {
  P->BodySize = 10;
  _2_UnitController* foe = Opponent({30, 0, 0});
  foe->BodySize = 4;
  int misses = 0;
  const int kTries = 300;
  for (int i = 0; i < kTries; ++i) {
    LogCapture log;
    // Puts P back to Hp 1, which is how a miss is told from a hit below. The size is set again
    // afterwards so that every try compares 4 against 10.
    P->Init(1, false, Vec3::Zero(), 0, 0.008f);
    P->BodySize = 10;
    // A hit that lands can end the round, so the state is put back before the next try.
    gm->gameState = GameState::Gaming;
    P->BeAttacked(foe, 1);
    bool missed = P->Hp == 1;
    misses += missed ? 1 : 0;
    if (missed) {
      EXPECT_EQ(gm->gameState, GameState::Gaming);
    }
  }
  // With 300 tries at a chance of 0.6 the share strays by about 0.028 (one standard deviation), so
  // 0.08 allows nearly three of them: 156 to 204 misses pass.
  EXPECT_NEAR(static_cast<double>(misses) / kTries, 0.6, 0.08);
}

TEST_F(HitRules, ThePlayerFelledEndsTheRoundButAllowsAContinue) {
  _2_UnitController* foe = Opponent({1, 0, 0});
  foe->BodySize = 1;
  P->BodySize = 1;
  Public::Event("Kill", P, foe, int32_t{0});
  EXPECT_EQ(P->Hp, 0);
  EXPECT_EQ(gm->gameState, GameState::End);
  // Felled at Hp 0, the player can still come back, so the end is not the real one even though the
  // round has stopped.
  EXPECT_FALSE(gm->isRealEnd);
}

TEST_F(HitRules, TheLastSurvivorEndsTheRoundForGood) {
  _2_UnitController* foe = Opponent({1, 0, 0});
  P->BodySize = 25;
  Public::Event("Kill", bystander, P, int32_t{0});
  EXPECT_EQ(gm->gameState, GameState::Gaming) << "two ranked riders still stand";
  Public::Event("Kill", foe, P, int32_t{0});
  // Three ranked riders began. The first kill leaves two and the round goes on; the second leaves
  // only P, and that end is final.
  EXPECT_EQ(gm->SurviveCount(), 1);
  EXPECT_EQ(gm->gameState, GameState::End);
  EXPECT_TRUE(gm->isRealEnd);
}

}  // namespace
}  // namespace morvane::test
