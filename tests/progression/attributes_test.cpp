/*
 * Pins the upgrade values of _2_PlayerData: round time, its steps and prices by level, and the
 * levels and prices of the speed and strong attributes. The first two tests pass the level in and
 * make no player. The other two call MakePlayer first, because the calls without a level go by the
 * player's record.
 */
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace morvane {
namespace {

using testing_support::PlayerScene;

class Attributes : public PlayerScene {};

TEST_F(Attributes, TimeTableRowsInSinglePrecision) {
  struct Row {
    int level;
    // The step is read for level + 1 and leads to the next row: 64.0 at level 1 plus 3.6 makes
    // 67.6 at level 2.
    float seconds, nextIncrement;
    int price;
  } rows[] = {
      {0, 60.01f, 4.0f, 500},         {1, 64.0f, 3.6f, 650},           {2, 67.6f, 3.24f, 844},
      {3, 70.84f, 2.91f, 1098},       {4, 73.75f, 2.62f, 1428},        {5, 76.37f, 2.36f, 1856},
      {10, 86.03f, 1.39f, 6892},      {20, 95.07f, 0.48f, 95024},      {55, 99.63f, 0.01f, 924386304},
      {92, 100.0f, 0.01f, 924386304}, {150, 100.0f, 0.01f, 924386304},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.level);
    // Compared exactly, so even a change in the order of the float arithmetic can fail a row.
    EXPECT_EQ(_2_PlayerData::AttributeTime(r.level), r.seconds);
    EXPECT_EQ(_2_PlayerData::GetTimeIncrement(r.level + 1), r.nextIncrement);
    EXPECT_EQ(_2_PlayerData::AttributeTimeNeedPay(r.level), r.price);
  }
  EXPECT_EQ(_2_PlayerData::GetTimeIncrement(0), 0.01f);
  EXPECT_EQ(_2_PlayerData::GetTimeIncrement(-3), 0.01f);
  // From level 55 on the price stays the same.
  EXPECT_EQ(_2_PlayerData::AttributeTimeNeedPay(56), 924386304);
}

TEST_F(Attributes, RoundTimeRisesToExactlyOneHundredAtLevel92) {
  float last = 0;
  for (int level = 0; level <= 120; ++level) {
    float t = _2_PlayerData::AttributeTime(level);
    EXPECT_GE(t, last) << level;
    EXPECT_LE(t, 100.0f) << level;
    last = t;
  }
  // With the next line this fixes 92 as the first level at the cap.
  EXPECT_LT(_2_PlayerData::AttributeTime(91), 100.0f);
  EXPECT_EQ(_2_PlayerData::AttributeTime(92), 100.0f);
}

TEST_F(Attributes, CurrentTimeLevelComesFromTheRecord) {
  MakePlayer();
  EXPECT_EQ(_2_PlayerData::AttributeTime(), 60.01f);
  EXPECT_EQ(_2_PlayerData::AttributeTimeNeedPay(), 500);
  Rec().AttributeTime = 1;
  EXPECT_EQ(_2_PlayerData::AttributeTime(), 64.0f);
  EXPECT_EQ(_2_PlayerData::AttributeTimeNeedPay(), 650);
}

TEST_F(Attributes, SpeedAndStrongLevelsAndPrices) {
  MakePlayer();
  EXPECT_EQ(_2_PlayerData::AttrbuteLevel(AttributeType::Speed), 1);
  EXPECT_EQ(_2_PlayerData::AttributeNeedPay(AttributeType::Speed), 260);
  _2_PlayerData::UpperAttribute(AttributeType::Speed);
  EXPECT_EQ(_2_PlayerData::AttrbuteLevel(AttributeType::Speed), 2);
  EXPECT_EQ(_2_PlayerData::AttributeNeedPay(AttributeType::Speed), 320);
  EXPECT_EQ(_2_PlayerData::AttrbuteLevel(AttributeType::Strong), 1);  // apart from Speed
  _2_PlayerData::UpperAttribute(AttributeType::Strong);
  _2_PlayerData::UpperAttribute(AttributeType::Strong);
  // Two upgrades from level 1: prices run 260, 320, 380, which is 60 more a level.
  EXPECT_EQ(_2_PlayerData::AttributeNeedPay(AttributeType::Strong), 380);
  _2_PlayerData::UpperAttribute(AttributeType::None);
  EXPECT_EQ(_2_PlayerData::AttrbuteLevel(AttributeType::None), 0);
  EXPECT_EQ(_2_PlayerData::AttributeNeedPay(AttributeType::None), 240);
  EXPECT_FALSE(prefs.HasKey("GameData"));  // upgrades save through the payment, not on their own
}

}  // namespace
}  // namespace morvane
