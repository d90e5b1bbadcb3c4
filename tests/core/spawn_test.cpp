// Spawning the field at the start of a round, the continue, and placing riders on the circle.
#include <cmath>
#include <set>

#include "ai/_2_EnemyAiData.h"
#include "core/round_fixture.h"
#include "engine/io/PrefsStore.h"
#include "framework/FileDataBase.h"
#include "framework/ZorevevBase.h"
#include "progression/_2_PlayerData.h"

namespace morvane::test {
namespace {

// Tests set the device class on the profile and the count on the mode before StartGame, since both
// decide how many opponents appear and where.
class Spawn : public RoundFixture {
 protected:
  void SetUp() override {
    RoundFixture::SetUp();
    // With only two names for many riders, a spawned name has to be one of these plus the rider's
    // index.
    FileDataBase::UserNames = {"Ann", "Bo"};
    profile = scene.CreateNode("Profile")->AddComponent<ZorevevBase>();
  }
  // UserNames is static and would otherwise carry these two names into the next test.
  void TearDown() override { FileDataBase::UserNames.clear(); }
  /// The opponents StartGame made, in spawn order (the player is Units[0]).
  std::vector<_2_UnitController*> Opponents() {
    std::vector<_2_UnitController*> out;
    for (auto& u : gm->Units)
      if (u.Get() != P) out.push_back(u.Get());
    return out;
  }
  // Degrees clockwise from +z seen from above, so +x is 90. atan2 gives -90 for a point on -x,
  // which becomes 270. The small margin keeps a place at 0 that rounding made slightly negative
  // from turning into almost 360.
  static float Yaw(Vec3 p) {
    float deg = std::atan2(p.x, p.z) * 180.0f / 3.14159265f;
    return deg < -0.01f ? deg + 360.0f : deg;
  }
  ZorevevBase* profile = nullptr;
};

// A low device gets twelve riders, but the spacing still comes from the scene's count: 360 / 20 =
// 18 degrees. Riders 1 to 11 therefore stand at 18 to 198 degrees and leave the rest of the circle
// open.
TEST_F(Spawn, LowDeviceSpreadsTwelveOverPartOfTheCircle) {
  profile->phonePerformance = Performance::Low;
  mode->EnemyCount = 20;
  mode->StartGame();
  auto foes = Opponents();
  ASSERT_EQ(foes.size(), 12u);
  // The first opponent isn't on the circle: it starts between 4 and 8 units from the player, so
  // the loop below begins at 1.
  const float d0 = Vec3::Distance(foes[0]->node()->position(), P->node()->position());
  EXPECT_GE(d0, 4.0f - 1e-3f);
  EXPECT_LE(d0, 8.0f + 1e-3f);
  for (size_t b = 1; b < foes.size(); ++b) {
    Vec3 p = foes[b]->node()->position();
    EXPECT_NEAR((Vec3{p.x, 0, p.z}).Magnitude(), 25.0f, 1e-3f) << b;
    EXPECT_NEAR(Yaw(p), 18.0f * static_cast<float>(b), 1e-2f) << b;
  }
  for (size_t b = 0; b < foes.size(); ++b) {
    const std::string& n = foes[b]->node()->name();
    // The suffix is the spawn index, so rider 3 is "Ann3" or "Bo3".
    EXPECT_TRUE(n == "Ann" + std::to_string(b) || n == "Bo" + std::to_string(b)) << n;
    EXPECT_NEAR(foes[b]->node()->eulerAngles().y, 180.0f, 1e-3f);
  }
  // Every opponent is on the board and has its decisions; the player's strip is added last.
  EXPECT_EQ(gm->Ranks.size(), 13u);
  EXPECT_EQ(gm->Enemys.size(), 12u);
}

TEST_F(Spawn, FiveColoursGoToTheFirstFiveThenRandomOpaqueOnes) {
  profile->phonePerformance = Performance::Middle;
  mode->StartGame();
  auto foes = Opponents();
  ASSERT_EQ(foes.size(), 16u);
  auto listed = [&](Rgba c) {
    for (auto& p : gm->sundries.colorGroup.colorPacks)
      if (p.color == c) return true;
    return false;
  };
  std::set<float> firstFive;
  for (size_t b = 0; b < 16; ++b) {
    Rgba c = foes[b]->node()->GetComponent<_2_UnitUiData>()->TeamColor;
    EXPECT_EQ(c.a, 1.0f);
    // Compares two booleans, so it checks both ways: the first five must have a listed colour and
    // the other eleven must not.
    EXPECT_EQ(listed(c), b < 5) << b;
    // The red channel stands for the whole colour. Five different values mean that no listed
    // colour was handed out twice.
    if (b < 5) firstFive.insert(c.r);
  }
  EXPECT_EQ(firstFive.size(), 5u);
}

TEST_F(Spawn, OpponentsGetTheirBehaviourWeights) {
  profile->phonePerformance = Performance::Height;
  mode->EnemyCount = 6;
  mode->StartGame();
  ASSERT_EQ(gm->Enemys.size(), 6u);
  for (auto& e : gm->Enemys) {
    // The weights are matched to the states by position, so the order is checked before the
    // ranges. The values vary, so only their limits are tested.
    ASSERT_EQ(e->RateStates, (std::vector<std::string>{"Idle", "RandomWalk", "Follow", "Upgrade"}));
    EXPECT_GE(e->RateWeights[0], 1);
    EXPECT_LE(e->RateWeights[0], 5);
    EXPECT_GE(e->RateWeights[1], 5);
    EXPECT_LE(e->RateWeights[1], 7);
    EXPECT_GE(e->RateWeights[2], 1);
    EXPECT_LE(e->RateWeights[2], 5);
    EXPECT_GE(e->RateWeights[3], 1);
    EXPECT_LE(e->RateWeights[3], 11);
    EXPECT_TRUE(e->canAction);
  }
}

// On this device class the scene's count is used as it is. The single rank left is the player's.
TEST_F(Spawn, NoSceneCountNoOpponents) {
  profile->phonePerformance = Performance::Height;
  mode->EnemyCount = 0;
  mode->StartGame();
  EXPECT_TRUE(Opponents().empty());
  EXPECT_EQ(gm->Ranks.size(), 1u);
}

// With a count of 0 there is nothing to divide the circle by, so the spacing comes from the twelve
// riders actually made: 360 / 12 = 30 degrees, up to 330 for rider 11.
TEST_F(Spawn, ZeroSceneCountOnALowDeviceStillPlacesOpponentsOnTheCircle) {
  profile->phonePerformance = Performance::Low;
  mode->EnemyCount = 0;
  mode->StartGame();
  auto foes = Opponents();
  ASSERT_EQ(foes.size(), 12u);
  for (size_t b = 1; b < foes.size(); ++b) {
    Vec3 p = foes[b]->node()->position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z)) << b;
    EXPECT_NEAR(Yaw(p), 30.0f * static_cast<float>(b), 1e-2f) << b;
  }
}

// The white fallback applies only to the name on the ranking; the ground circle and the mark keep
// the clear colour.
TEST_F(Spawn, AColourlessOpponentShowsWhiteOnTheBoardOnly) {
  _2_UnitController* foe = Opponent({5, 0, 5}, "Ghost", Rgba::Clear());
  EXPECT_EQ(Public::GetChild<Text>(Attachment<RectTransform>(foe, "Information", "RankStrip_Case")->node(),
                                   "UserName_Text")
                ->color(),
            Rgba::White());
  EXPECT_EQ(Attachment<Image>(foe, "FollowCircle", "DataCircle_Image")->color(), Rgba::Clear());
  EXPECT_EQ(Attachment<Image>(foe, "Information", "Mark_Image")->color(), Rgba::Clear());
}

TEST_F(Spawn, AContinueLeavesTheOldBodyOnTheBoardAndDropsTheNewOne) {
  _2_UnitController* foe = Opponent({30, 0, 30});
  (void)foe;
  P->Fall();
  ASSERT_EQ(P->Hp, 0);
  // ContinueGame gives the controller a new unit, so the old one is remembered here for
  // comparison.
  _2_UnitController* old = P;
  gm->Ranks.erase(gm->Ranks.begin() + 1);  // keep the player's entry and the old body only
  // An arbitrary value that a reset of the clock would overwrite.
  mode->_countDownTime = 42;
  mode->ContinueGame();
  _2_UnitController* fresh = controller->Unit.Get();
  ASSERT_NE(fresh, old);
  EXPECT_EQ(mode->_countDownTime, 42.0f) << "a continue keeps the clock";
  auto* oldData = old->node()->GetComponent<_2_UnitUiData>();
  EXPECT_EQ(oldData->UserName, "*Me");
  EXPECT_EQ(Public::GetChild<Text>(Attachment<RectTransform>(old, "Information", "RankStrip_Case")->node(),
                                   "UserName_Text")
                ->color(),
            Rgba::White());
  EXPECT_EQ(gm->SurviveCount(), 0) << "the old body counts on the board but not as alive";
  // The drop: from BodySize × 12 over one second, onto the disc of radius 10.
  EXPECT_GT(fresh->node()->position().y, fresh->BodySize * 11.0f);
  EXPECT_TRUE(fresh->isInvincible);
  // Slightly longer than the one-second drop, so the body has landed and the player has control
  // again.
  Seconds(1.1f);
  Vec3 p = fresh->node()->position();
  EXPECT_NEAR(p.y, 0.0f, 0.05f);
  EXPECT_LE((Vec3{p.x, 0, p.z}).Magnitude(), 10.0f + 1e-3f);
  EXPECT_TRUE(controller->canControll);
}

TEST_F(Spawn, CirclePlacesUseIntegerDegrees) {
  gm->Map.MainMap.creatDistance = 10;
  // Place 2 of 4 is 180 degrees, straight down the z axis at distance 10.
  gm->UnitSetPosition(P, 4, 2);
  Vec3 p = P->node()->position();
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.z, -10, 1e-4f);
  // The marker stands 2.3 further along -z than the unit, here at z = -12.3.
  EXPECT_EQ(scene.FindPath("ClearPlace")->position(), (p - Vec3{0, 0, 2.3f}));
  // Multiplying comes before the integer division: 3 × 360 / 7 = 1080 / 7 = 154. Dividing first
  // would give 51 × 3 = 153.
  gm->UnitSetPosition(P, 7, 3);
  EXPECT_NEAR(Yaw(P->node()->position()), 154.0f, 1e-3f);
}

}  // namespace
}  // namespace morvane::test
