// The opponent's behaviour table: weighted rolls, the turn, the pending override and the ray.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ai/_2_EnemyAiData.h"
#include "engine/core/Random.h"
#include "units/arena.h"

namespace morvane {
namespace {

using test::Arena;

// The names the rolls below choose from. A name can come up only if the table holds it too, so a
// table entry missing from this list never appears.
const std::vector<std::string> kFour = {"Idle", "RandomWalk", "Follow", "Upgrade"};

// Gives each test a rider at the origin with the behaviour component on the same node, so the
// component reads the heading of that very unit.
class AiTableTest : public Arena {
 protected:
  void SetUp() override {
    Arena::SetUp();
    unit = Rider({0, 0, 0});
    ai = unit->node()->AddComponent<_2_EnemyAiData>();
    // A fixed seed makes the rolls repeat from run to run, so a count close to its tolerance
    // cannot pass once and fail the next time.
    scene.random().InitState(7);
  }

  // A name that never came up has no entry in the result, so comparing the whole map also proves
  // that no other name was drawn.
  std::map<std::string, int> Roll(int n, const std::vector<std::string>& names) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i) ++counts[ai->RollRate(names)];
    return counts;
  }

  _2_UnitController* unit = nullptr;
  _2_EnemyAiData* ai = nullptr;
};

TEST_F(AiTableTest, NamesComeUpInProportionToTheirWeights) {
  ai->SetRates({{"Idle", 1, 0}, {"RandomWalk", 5, 0}, {"Follow", 1, 0}, {"Upgrade", 1, 0}});
  EXPECT_EQ(ai->RateFullNumber(), 8);
  const int n = 16000;
  auto counts = Roll(n, kFour);
  // The weights add up to 8, so a weight of 1 expects 16000 / 8 = 2000 draws and the weight of 5
  // expects 10000, each within 200.
  EXPECT_NEAR(counts["Idle"], n / 8, n / 80);
  EXPECT_NEAR(counts["RandomWalk"], n * 5 / 8, n / 80);
  EXPECT_NEAR(counts["Follow"], n / 8, n / 80);
  EXPECT_NEAR(counts["Upgrade"], n / 8, n / 80);
  // BaseRates holds running totals, not the weights themselves: 1, 1 + 5 = 6, 7, 8. The last one
  // equals the full number.
  EXPECT_EQ(ai->BaseRates, (std::vector<int32_t>{1, 6, 7, 8}));
}

TEST_F(AiTableTest, RollsOverNamesOutsideTheTable) {
  // The tables the rules set: a fallen opponent's, and a ridden mount's empty one.
  ai->SetRates({{"Idlw", 1, 0}, {"RandomWalk", 1, 0}});
  // "Idlw" is in the table but not among the names, so its weight drops out and RandomWalk takes
  // all 200 rolls, not about half.
  EXPECT_EQ(Roll(200, kFour), (std::map<std::string, int>{{"RandomWalk", 200}}));
  ai->SetRates({});
  EXPECT_EQ(Roll(50, kFour), (std::map<std::string, int>{{"Idle", 50}}));
  EXPECT_EQ(ai->RollRate(std::vector<std::string>{}), "");
  // Without names the roll is over the table itself.
  ai->SetRates({{"Idlw", 3, 0}});
  EXPECT_EQ(ai->RollRate(std::vector<std::string>{}), "Idlw");
}

TEST_F(AiTableTest, TwoEqualWeightsSplitEvenly) {
  ai->SetRates({{"Idle", 1, 0}, {"Follow", 1, 0}});
  auto counts = Roll(4000, kFour);
  EXPECT_NEAR(counts["Idle"], 2000, 150);
  EXPECT_NEAR(counts["Follow"], 2000, 150);
  // Reading counts["Idle"] and counts["Follow"] would have added them if missing, so a size of 2
  // says that no third name came up.
  EXPECT_EQ(counts.size(), 2u);
}

TEST_F(AiTableTest, ARepeatedNameStopsTheTableWhereItWas) {
  ai->SetRates({{"Idle", 2, 0}, {"Follow", 3, 0}, {"Idle", 9, 0}, {"Upgrade", 4, 0}});
  // The second "Idle" ends the reading: its weight of 9 does not replace the 2, and "Upgrade"
  // after it is lost as well.
  EXPECT_EQ(ai->RateStateArray(), (std::vector<std::string>{"Idle", "Follow"}));
  EXPECT_EQ(ai->GetRate("Follow"), (std::pair<std::string, int32_t>{"Follow", 3}));
  EXPECT_EQ(ai->GetRate("Upgrade"), (std::pair<std::string, int32_t>{"", 0}));
}

TEST_F(AiTableTest, PacksAreRolledByTheirOwnWeights) {
  std::vector<NumberPack> packs = {{"A", 0, 0}, {"B", 3, 0}, {"C", 1, 0}};
  std::map<std::string, int> counts;
  for (int i = 0; i < 4000; ++i) ++counts[ai->RollRate(packs)];
  // A weight of zero is never drawn, even in first place. count() is used because operator[] would
  // add the entry it looks for.
  EXPECT_EQ(counts.count("A"), 0u);
  EXPECT_NEAR(counts["B"], 3000, 150);
  EXPECT_EQ(ai->RollRate(std::vector<NumberPack>{}), "");
  // With a total of zero there is nothing to weigh, and the first pack is the answer; only an
  // empty list gives an empty name.
  EXPECT_EQ(ai->RollRate(std::vector<NumberPack>{{"Z", 0, 0}, {"Y", 0, 0}}), "Z");
}

TEST_F(AiTableTest, ATurnStartsFromTheCurrentHeading) {
  unit->Direction = {1, 0, 0};
  ai->SetDiretion({0, 3, 0}, 1.5f);
  // The start of the turn is taken from the unit's heading and the target is scaled to length 1,
  // so {0, 3, 0} becomes {0, 1, 0}.
  EXPECT_EQ(ai->LastDirection, Vec3(1, 0, 0));
  EXPECT_EQ(ai->AiDirection, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(ai->RotateTime, 1.5f);
  EXPECT_FLOAT_EQ(ai->RotateTimeLengh, 1.5f);

  unit->Direction = {0, 0, -1};
  ai->RotateTime = 0.2f;
  ai->SetDiretion({0, 0, 0}, 0.7f);
  // A zero direction has no heading to turn to, so the earlier target stays, while both times
  // restart at 0.7 and the start is read again. The unit's z lands in y here: {0, 0, -1} becomes
  // {0, -1, 0}.
  EXPECT_EQ(ai->AiDirection, Vec3(0, 1, 0));
  EXPECT_EQ(ai->LastDirection, Vec3(0, -1, 0));
  EXPECT_FLOAT_EQ(ai->RotateTime, 0.7f);
  EXPECT_FLOAT_EQ(ai->RotateTimeLengh, 0.7f);
}

TEST_F(AiTableTest, APendingOverrideRunsOnce) {
  int runs = 0;
  ai->SetNextState("Follow", [&] {
    ++runs;
    ai->ActionTime = 4;
  });
  // Set after the override was queued, so the "Follow" checked below can only have come from
  // RunNextState.
  ai->State = "Idle";
  ai->RunNextState();
  ai->RunNextState();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ai->State, "Follow");
  EXPECT_FLOAT_EQ(ai->ActionTime, 4);
}

TEST_F(AiTableTest, TheRayListsUnitsAheadInHitOrder) {
  unit->Direction = {0, 0, 1};
  _2_UnitBase* near = Thing({0, 0.5f, 2});
  _2_UnitBase* far = Thing({0, 0.5f, 4});
  _2_UnitBase* beyond = Thing({0, 0.5f, 7});
  _2_UnitBase* behind = Thing({0, 0.5f, -2});
  // Raises the rider to the height of the things, which all stand at y = 0.5 on the line of its
  // heading.
  unit->node()->SetPosition({0, 0.5f, 0});
  Frames(1);
  std::vector<_2_UnitBase*> hits = ai->RayGetUnitList();
  std::vector<_2_UnitBase*> things;
  for (_2_UnitBase* h : hits)
    if (h != unit) things.push_back(h);
  // The things at 2 and 4 are hit, nearest first. The one at 7 is out of reach and the one at -2
  // lies behind the rider.
  EXPECT_EQ(things, (std::vector<_2_UnitBase*>{near, far}));
  (void)beyond;
  (void)behind;
  EXPECT_EQ(ai->Hp(), 1);
  EXPECT_EQ(ai->Unit(), unit);
}

}  // namespace
}  // namespace morvane
