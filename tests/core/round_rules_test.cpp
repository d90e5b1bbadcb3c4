// The round's numbers: growth, body size, levels and culling, the dodge, clock texts, the payout
// and settlement layout, spawn placement and the attachment sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/RoundRules.h"
#include "engine/core/Node.h"

namespace morvane {
namespace {

using namespace round_rules;

// Checks the factor for n units hit at once, both on each slope and where one slope hands over to
// the next.
TEST(RoundRulesGrowth, TableFactorsJoinAtTheirEnds) {
  struct Case {
    int n;
    float factor;
  };
  // The values compound 3% a step up to n = 3, 2% up to 6 and 1.5% up to 12, then stay flat. For n
  // = 5 that is 1.03^3 * 1.02^2 = 1.0927 * 1.0404 = 1.1369.
  const Case cases[] = {{1, 1.03f},      {2, 1.0609f},     {3, 1.0927269f},  {5, 1.1368731f},
                        {6, 1.1596105f}, {11, 1.2492298f}, {12, 1.2679682f}, {40, 1.2679682f}};
  for (const Case& c : cases) EXPECT_NEAR(GrowthFactor(c.n), c.factor, 2e-6f) << "n = " << c.n;
  // The pieces meet: the last value of one slope is the first of the next.
  EXPECT_NEAR(GrowthFactor(11) * 1.015f, GrowthFactor(12), 1e-5f);
  // A player's weapon of 10 hitting two units.
  EXPECT_NEAR(GrownWeaponSize(10, GrowthFactor(2)), 10.609f, 1e-4f);
}

TEST(RoundRulesGrowth, BigOpponentsCrawlAndMiddleOnesKeepTheTable) {
  Random rnd(7);
  // 1.0615202 is 1.01^6, so eight hits count as six for an opponent this big. The next line shows
  // that size 80 itself already belongs to the crawling range.
  EXPECT_NEAR(OpponentGrowthFactor(GrowthFactor(8), 8, 90, rnd), 1.0615202f, 1e-6f);
  EXPECT_NEAR(OpponentGrowthFactor(GrowthFactor(3), 3, 80, rnd), std::pow(1.01f, 3.0f), 1e-6f);
  // Between 15 and 80 nothing is drawn and the table factor stays.
  Random before = rnd;
  EXPECT_EQ(OpponentGrowthFactor(1.5f, 4, 15, rnd), 1.5f);
  EXPECT_EQ(OpponentGrowthFactor(1.5f, 4, 79.9f, rnd), 1.5f);
  // The copy was taken before the two calls. Both generators give the same next number only if
  // those calls drew nothing, which matters because an extra draw would shift the random sequence
  // of a whole round.
  EXPECT_EQ(rnd.NextU32(), before.NextU32());
}

// Counts how often a small opponent gets a leap instead of the table factor. The seed is fixed, so
// the measured share is the same on every run.
TEST(RoundRulesGrowth, SmallOpponentsLeapOneTimeInFiveCappedAtTheTop) {
  Random rnd(11);
  const float table = GrowthFactor(20);
  int leaps = 0;
  const int kDraws = 5000;
  for (int i = 0; i < kDraws; ++i) {
    float c = OpponentGrowthFactor(table, 20, 10, rnd);
    // A leap cannot be mistaken for the table value: the table gives about 1.268 for n = 20, while
    // the smallest leap is 1.1^15, about 4.18.
    if (c == table) continue;
    ++leaps;
    // m is clamped to 15: b^15 with b in [1.1, 1.2].
    EXPECT_GE(c, std::pow(1.1f, 15.0f) * 0.9999f);
    EXPECT_LE(c, std::pow(1.2f, 15.0f) * 1.0001f);
  }
  EXPECT_NEAR(static_cast<double>(leaps) / kDraws, 0.2, 0.02);
  // 1.2^15 is about 15.4, which would take 13000 to roughly 200000; the size stops at 14000. At
  // the other end 0.5 * 1.03 = 0.515 is raised to 1.
  EXPECT_EQ(GrownWeaponSize(13000, std::pow(1.2f, 15.0f)), 14000.0f);
  EXPECT_EQ(GrownWeaponSize(0.5f, 1.03f), 1.0f);
}

TEST(RoundRulesGrowth, BodySizeFollowsTheWeaponWithinItsClamps) {
  EXPECT_FLOAT_EQ(BodySizeForWeapon(2), 1.0f);
  EXPECT_FLOAT_EQ(BodySizeForWeapon(100), 36.0f);
  EXPECT_FLOAT_EQ(BodySizeForWeapon(5000), 1000.0f);
}

// The third argument is the current level. It matters only when the camera is beyond the last
// distance, as with 250 against 200, where the level is kept as it was.
TEST(RoundRulesSky, LevelIsTheFirstDistanceBeyondTheCamera) {
  const std::vector<float> d = {20, 60, 200};
  EXPECT_EQ(LevelForDistance(d, 1, 0), 0);
  EXPECT_EQ(LevelForDistance(d, 20, 0), 1);  // strictly greater
  EXPECT_EQ(LevelForDistance(d, 70, 0), 2);
  EXPECT_EQ(LevelForDistance(d, 250, 1), 1);  // none greater: kept
  EXPECT_EQ(LevelForDistance(d, 250, 2), 2);
}

TEST(RoundRulesSky, HiddenLayersByLevel) {
  using V = std::vector<std::string>;
  // Level 0 is the exception: it hides layer 3, although no layer is numbered below it. The
  // positive levels here hide the layers numbered below them, and a negative level hides all six.
  EXPECT_EQ(HiddenLayers(0), (V{"3"}));
  EXPECT_EQ(HiddenLayers(1), (V{"0"}));
  EXPECT_EQ(HiddenLayers(2), (V{"0", "1"}));
  EXPECT_EQ(HiddenLayers(3), (V{"0", "1", "2"}));
  EXPECT_EQ(HiddenLayers(5), (V{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(HiddenLayers(6), (V{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(HiddenLayers(-1), (V{"0", "1", "2", "3", "4", "5"}));
}

TEST(RoundRulesSky, CullingMaskHidesUiAndTheLevelsLayers) {
  // Scenery layers are named by the scene; name a few here.
  for (int i = 0; i < 6; ++i) Layers::SetName(8 + i, std::to_string(i));
  const int ui = Layers::NameToLayer("UI");
  // A negative index would make the shifts below undefined, so the test stops here if the UI layer
  // is not known.
  ASSERT_GE(ui, 0);
  // Layers "0" to "5" were given bits 8 to 13 above, so level 2 must clear bits 8 and 9 and leave
  // 10 and 11 set.
  uint32_t level2 = CullingMaskForLevel(2);
  EXPECT_FALSE(level2 & (1u << ui));
  EXPECT_FALSE(level2 & (1u << 8));  // "0"
  EXPECT_FALSE(level2 & (1u << 9));  // "1"
  EXPECT_TRUE(level2 & (1u << 10));  // "2"
  EXPECT_TRUE(level2 & (1u << 11));  // "3"
  EXPECT_TRUE(level2 & 1u);          // Default
  uint32_t level0 = CullingMaskForLevel(0);
  EXPECT_TRUE(level0 & (1u << 8));
  EXPECT_FALSE(level0 & (1u << 11));  // only "3"
  // Layer names are static and outlive this test, so they are emptied again for the tests that run
  // after it in the same process.
  for (int i = 0; i < 6; ++i) Layers::SetName(8 + i, "");
}

TEST(RoundRulesSky, BlendByLevel) {
  const std::vector<float> d = {20, 60, 200};
  // Comparing the optional with a number also checks that it holds one, since an empty optional
  // equals no value.
  EXPECT_EQ(SkyBlend(0, d, 50), 0.0f);
  // At level 1 the blend runs from the first distance to the second: (40 - 20) / (60 - 20) = 0.5.
  // At 70 the same sum gives 1.25. Level 3 has no distance in the list and yields no value.
  EXPECT_FLOAT_EQ(*SkyBlend(1, d, 40), 0.5f);
  EXPECT_FLOAT_EQ(*SkyBlend(1, d, 70), 1.25f);  // unclamped
  EXPECT_EQ(SkyBlend(2, d, 50), 1.0f);
  EXPECT_FALSE(SkyBlend(3, d, 50).has_value());
}

TEST(RoundRulesHits, SmallAttackersMissThePlayerAtTheRightRate) {
  Random rnd(3);
  int misses = 0;
  const int kDraws = 10000;
  for (int i = 0; i < kDraws; ++i) misses += PlayerDodges(4, 10, rnd) ? 1 : 0;
  // The expected share fits one minus the size ratio, 1 - 4/10 = 0.6. At a ratio of one half the
  // rule ends abruptly and the hit lands.
  EXPECT_NEAR(static_cast<double>(misses) / kDraws, 0.6, 0.02);
  // Half the player's size or more always lands, and draws nothing.
  Random before = rnd;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(PlayerDodges(5, 10, rnd));
  EXPECT_EQ(rnd.NextU32(), before.NextU32());
}

// Ten per hit with a ceiling of 120, reached at twelve hits; fifteen would otherwise give 150.
TEST(RoundRulesHits, VibrationLengthByHits) {
  EXPECT_EQ(VibrationLength(1), 10);
  EXPECT_EQ(VibrationLength(3), 30);
  EXPECT_EQ(VibrationLength(12), 120);
  EXPECT_EQ(VibrationLength(15), 120);
}

TEST(RoundRulesClock, TextsTruncateAndDoNotPad) {
  EXPECT_EQ(ClockText(59.875f), "59:87");
  // 59.87 has no exact float (it is 59.869999...), and the hundredths are truncated.
  EXPECT_EQ(ClockText(59.87f), "59:86");
  // Five hundredths show as a single 5, so 7:5 stands for 7.05 and not for 7.5.
  EXPECT_EQ(ClockText(7.05f), "7:5");
  EXPECT_EQ(ClockText(60.0f), "60:0");
  EXPECT_EQ(ClockText(0.0f), "0:0");
}

TEST(RoundRulesClock, BigDigitsOnlyBelowElevenSeconds) {
  EXPECT_FALSE(BigCountDown(11.0f).has_value());
  EXPECT_FALSE(BigCountDown(30.0f).has_value());
  struct Case {
    float t;
    const char* text;
    int size;
  };
  // The digit grows from 48 to 256 in the first half of its second and holds in the second.
  const Case cases[] = {{10.99f, "10", 52}, {10.75f, "10", 152}, {10.5f, "10", 256},
                        {10.1f, "10", 256}, {9.999f, "9", 48},   {0.3f, "0", 256}};
  for (const Case& c : cases) {
    auto d = BigCountDown(c.t);
    ASSERT_TRUE(d.has_value()) << c.t;
    EXPECT_EQ(d->text, c.text) << c.t;
    EXPECT_EQ(d->fontSize, c.size) << c.t;
  }
}

// Builds the ranked list as flags, true where the player stands. The index counts from 0 and must
// be below count; -1 gives a field without the player.
std::vector<bool> PlayerAt(int count, int index) {
  std::vector<bool> v(static_cast<size_t>(count), false);
  if (index >= 0) v[static_cast<size_t>(index)] = true;
  return v;
}

// Seventeen entries are cut to eight rows. Only the eighth row receives a number text from the
// plan; the seven above it get an empty one.
TEST(RoundRulesSettlement, PlayerFirstOfSeventeen) {
  SettlementPlan p = PlanSettlement(PlayerAt(17, 0));
  EXPECT_EQ(p.PlayerRank, 0);
  EXPECT_EQ(p.RankCaseCount, 8);
  ASSERT_EQ(p.rows.size(), 8u);
  EXPECT_TRUE(p.rows[0].isPlayer);
  EXPECT_EQ(p.rows[7].numberText, "8th");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.rows[static_cast<size_t>(i)].numberText, "");
}

TEST(RoundRulesSettlement, PlayerTwelfthTakesTheLastRowWithItsPlace) {
  SettlementPlan p = PlanSettlement(PlayerAt(17, 11));
  // PlayerRank is the row the player is shown in, not the place reached: entry 11 is twelfth but
  // sits in row 7. The rows must be applied in order, or the eighth entry would cover the player.
  EXPECT_EQ(p.PlayerRank, 7);
  // Row 7 is written for the eighth entry and then taken over by the player: the last write wins.
  ASSERT_EQ(p.rows.size(), 9u);
  const SettlementRow& last = p.rows.back();
  EXPECT_EQ(last.row, 7);
  EXPECT_EQ(last.entry, 11);
  EXPECT_TRUE(last.isPlayer);
  EXPECT_EQ(last.numberText, "12th");
}

TEST(RoundRulesSettlement, PlayerEighthOrMissing) {
  SettlementPlan eighth = PlanSettlement(PlayerAt(10, 7));
  EXPECT_EQ(eighth.PlayerRank, 7);
  // No ninth write here, since the player already owns row 7.
  EXPECT_EQ(eighth.rows.size(), 8u);
  EXPECT_EQ(eighth.rows[7].numberText, "8th");
  SettlementPlan none = PlanSettlement(PlayerAt(12, -1));
  // A field without the player also reports rank 0, the same as a win, so PlayerRank alone does
  // not tell the two apart.
  EXPECT_EQ(none.PlayerRank, 0);
  EXPECT_EQ(none.rows.size(), 8u);
  SettlementPlan five = PlanSettlement(PlayerAt(5, 2));
  EXPECT_EQ(five.RankCaseCount, 5);
  EXPECT_EQ(five.rows.size(), 5u);
}

TEST(RoundRulesSettlement, PayoutAndFactors) {
  Random rnd(5);
  EXPECT_EQ(PayoutFactor(0, rnd), 1.0f);
  // The payout is a tenth of the amount times the factor, with the fraction dropped: 1000 * 0.92 /
  // 10 = 92, and 9 gives 0.
  EXPECT_EQ(Payout(1000, 1.0f), 100);
  EXPECT_EQ(Payout(1000, 1.0f) * 3, 300);
  EXPECT_EQ(Payout(1000, 0.92f), 92);
  EXPECT_EQ(Payout(1000, 0.87f), 87);
  EXPECT_EQ(Payout(1000, 0.83f), 83);
  EXPECT_EQ(Payout(9, 1.0f), 0);  // truncated
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) seen.insert(PayoutFactor(7, rnd));
  // Rank 7 draws one of three factors. 200 draws from a fixed seed are enough to see each of them,
  // and the set would expose a fourth.
  EXPECT_EQ(seen, (std::set<float>{0.83f, 0.87f, 0.92f}));
}

TEST(RoundRulesSettlement, RevealTimings) {
  const float rows[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(RowRevealDelay(i), rows[i]);
  // The last of five rows starts at 0.9 and the first button 0.4 later. Two buttons further on it
  // is 2.0, a step of 0.35 each.
  EXPECT_FLOAT_EQ(ButtonRevealDelay(5, 0), 1.3f);
  EXPECT_FLOAT_EQ(ButtonRevealDelay(5, 2), 2.0f);
  EXPECT_EQ(RowScale(0.2f), (Vec3{0.8f, 1.2f, 0.8f}));
  // The scales take the time left. A frame seldom ends exactly on zero, so a slightly negative
  // time must give the exact final scale rather than overshoot it.
  EXPECT_EQ(RowScale(-0.01f), Vec3::One());
  EXPECT_EQ(ButtonScale(1.0f), Vec3::Zero());
  EXPECT_EQ(ButtonScale(-0.01f), Vec3::One());
}

TEST(RoundRulesSpawn, LowDeviceWithTwentyCoversPartOfTheCircle) {
  const int n = OpponentCount(DeviceClass::Low, 20);
  ASSERT_EQ(n, 12);
  // The step comes from the scene's 20, not from the 12 spawned: 360 / 20 = 18 degrees. The last
  // opponent stands at 198, and the rest of the circle stays empty.
  for (int b = 0; b < n; ++b) EXPECT_FLOAT_EQ(SpawnYaw(b, 20, n), 18.0f * b);
  EXPECT_EQ(OpponentCount(DeviceClass::Middle, 20), 16);
  EXPECT_EQ(OpponentCount(DeviceClass::Other, 20), 20);
  EXPECT_EQ(OpponentCount(DeviceClass::Other, 0), 0);
}

TEST(RoundRulesSpawn, ZeroSceneCountOnLowDevicesStillSpreadsTheOpponents) {
  // The scene count is ignored on Low devices, so it may be 0; the yaws stay numbers.
  for (int b = 0; b < 12; ++b) EXPECT_FLOAT_EQ(SpawnYaw(b, 0, 12), 30.0f * b);
}

TEST(RoundRulesSpawn, ListedColoursFirstThenRandomOpaqueOnes) {
  std::vector<ColorPack> list;
  for (int i = 0; i < 5; ++i) list.push_back({"c" + std::to_string(i), {0.1f * i, 0.2f, 0.3f, 1}});
  Random rnd(9);
  std::vector<Rgba> used;
  std::vector<Rgba> drawn;
  for (int b = 0; b < 16; ++b) drawn.push_back(DrawSpawnColor(list, used, rnd));
  std::set<float> firstFive;
  for (int b = 0; b < 5; ++b) {
    bool listed = false;
    for (auto& p : list) listed |= p.color == drawn[static_cast<size_t>(b)];
    EXPECT_TRUE(listed);
    // Red alone identifies a listed colour here, as the five differ in it, so five distinct reds
    // prove that no listed colour came twice.
    firstFive.insert(drawn[static_cast<size_t>(b)].r);
  }
  EXPECT_EQ(firstFive.size(), 5u);
  int unlisted = 0;
  for (int b = 5; b < 16; ++b) {
    EXPECT_EQ(drawn[static_cast<size_t>(b)].a, 1.0f);
    bool listed = false;
    for (auto& p : list) listed |= p.color == drawn[static_cast<size_t>(b)];
    unlisted += listed ? 0 : 1;
  }
  EXPECT_EQ(unlisted, 11);
  // Random colours are not added to the used list; it holds just the five listed ones after
  // sixteen draws.
  EXPECT_EQ(used.size(), 5u);
}

TEST(RoundRulesSpawn, RepeatedListColoursDoNotHang) {
  std::vector<ColorPack> list = {{"a", {1, 0, 0, 1}}, {"b", {1, 0, 0, 1}}, {"c", {0, 0, 1, 1}}};
  Random rnd(1);
  std::vector<Rgba> used;
  // Entries a and b have the same colour, so the three entries offer only two. Used colours are
  // matched by value, and the third draw must fall through to a random one.
  Rgba a = DrawSpawnColor(list, used, rnd);
  Rgba b = DrawSpawnColor(list, used, rnd);
  EXPECT_NE(a, b);
  Rgba c = DrawSpawnColor(list, used, rnd);  // no listed colour left
  EXPECT_EQ(c.a, 1.0f);
}

TEST(RoundRulesSpawn, CheapSkinsByDeviceClass) {
  struct Case {
    DeviceClass device;
    double beyondSeven;  // share of draws past the first 7 of 20 skins
  };
  // 13 of the 20 skins lie past the first seven. The shares fit a draw over the whole list once in
  // three on Low, twice in three on Middle and each time on Other, with the remaining draws kept
  // to the first seven.
  const Case cases[] = {
      {DeviceClass::Low, 13.0 / 60}, {DeviceClass::Middle, 26.0 / 60}, {DeviceClass::Other, 13.0 / 20}};
  for (const Case& c : cases) {
    Random rnd(21);
    int beyond = 0;
    const int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i) {
      int s = DrawSkinIndex(c.device, 20, rnd);
      ASSERT_GE(s, 0);
      ASSERT_LT(s, 20);
      beyond += s >= 7 ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(beyond) / kDraws, c.beyondSeven, 0.025);
  }
}

TEST(RoundRulesSpawn, CircleYawUsesIntegerDivision) {
  EXPECT_EQ(CircleYaw(4, 2), 180);
  // The product comes first: 360 * 3 / 7 = 1080 / 7 = 154. Dividing first would give 51 * 3 = 153.
  EXPECT_EQ(CircleYaw(7, 3), 154);
}

TEST(RoundRulesAttachments, ReachRing) {
  const float range = 1.0f * 2.4f;  // weapon size 1
  // The ring is drawn at 1.9 times the range, 2.4 * 1.9 = 4.56, slightly inside the reach limit of
  // twice the range. That limit, 4.8, is itself out of reach.
  EXPECT_FLOAT_EQ(ReachRingSize(range), 4.56f);
  EXPECT_TRUE(InReach(4.79f, range));
  EXPECT_FALSE(InReach(4.8f, range));
  EXPECT_EQ(ReachFadeColor(true, 1.0f), Rgba::Clear());
  EXPECT_EQ(ReachFadeColor(true, -0.01f), Rgba::White());  // the last step lands on the end
  EXPECT_EQ(ReachFadeColor(false, 1.0f), Rgba::White());
  EXPECT_EQ(ReachFadeColor(false, -0.01f), Rgba::Clear());
  Rgba mid = ReachFadeColor(true, 0.5f);
  EXPECT_NE(mid, Rgba::White());
  EXPECT_NE(mid, Rgba::Clear());
}

TEST(RoundRulesAttachments, NameTagOffsetAndScale) {
  NameTag big = NameTagFor(40, 10);
  // The offset is 28 per unit of body size. The scale is the ratio of the two sizes held between
  // 0.3 and 1, so 40/10 becomes 1 and 1/10 becomes 0.3.
  EXPECT_FLOAT_EQ(big.offset.y, 1120.0f);
  EXPECT_FLOAT_EQ(big.scale, 1.0f);
  NameTag small = NameTagFor(1, 10);
  EXPECT_FLOAT_EQ(small.offset.y, 28.0f);
  EXPECT_FLOAT_EQ(small.scale, 0.3f);
  EXPECT_FLOAT_EQ(NameTagFor(5, 10).scale, 0.5f);
}

TEST(RoundRulesAttachments, MarkerShowsOnlyOutOfViewAndStaysOnScreen) {
  EXPECT_EQ(MarkerAlpha({0.5f, 0.5f, 10}), 0.0f);
  // The edges of the view count as inside, so a target exactly on the corner shows no marker.
  EXPECT_EQ(MarkerAlpha({1.0f, 0.0f, 10}), 0.0f);
  EXPECT_EQ(MarkerAlpha({1.2f, 0.5f, 10}), 0.8f);
  EXPECT_EQ(MarkerAlpha({0.5f, -0.1f, 10}), 0.8f);
  // 1081 wide: W / 2 is 540 in integer division.
  auto p = MarkerPosition({5000, -5000, 3}, 1081, 1920, 32, 16);
  ASSERT_TRUE(p.has_value());
  // Sideways the limit is 540 - 32 = 508. Below the centre it is 960 - 80 = 880, above it 960 - 16
  // = 944, so the two margins differ. The depth passes through unchanged.
  EXPECT_EQ(*p, (Vec3{508, -880, 3}));
  auto q = MarkerPosition({-5000, 5000, 0}, 1080, 1920, 32, 16);
  EXPECT_EQ(*q, (Vec3{-508, 944, 0}));
  // Clamping cannot bring a NaN into range, so the function returns no position and the caller has
  // to check for that.
  EXPECT_FALSE(MarkerPosition({NAN, 0, 0}, 1080, 1920, 32, 16).has_value());
}

}  // namespace
}  // namespace morvane
