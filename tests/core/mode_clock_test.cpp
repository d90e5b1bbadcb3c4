// The round's clock, its large last digits, the end by time, and the sky as the player grows.
#include <cmath>

#include "core/RoundRules.h"
#include "core/round_fixture.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"

namespace morvane::test {
namespace {

// Calls the mode's LifeGame by hand, one call standing for one frame, and reads what it leaves in
// the two text fields, the sky material and the orbiting nodes. The tests set its inputs directly:
// the game state, the seconds left in _countDownTime and the Level. In a running round a call
// first takes one frame, 1/60 s, off the time, so expected texts come from the time after the
// call, not from the value that was set.
class ModeClock : public RoundFixture {
 protected:
  Text* Clock() { return scene.FindPath("Ui/GamingPanel/Clock")->GetComponent<Text>(); }
  Text* Vice() { return scene.FindPath("Ui/GamingPanel/Vice")->GetComponent<Text>(); }
};

TEST_F(ModeClock, ClockTextsInEndKeepTheLastValue) {
  gm->gameState = GameState::End;
  mode->_countDownTime = 59.875f;
  mode->LifeGame();
  // Whole seconds, then hundredths cut off rather than rounded: 59.875 gives 87, not 88. Neither
  // part is padded, so 7.05 below shows as "7:5".
  EXPECT_EQ(Clock()->text(), "59:87");
  mode->_countDownTime = 7.05f;
  mode->LifeGame();
  EXPECT_EQ(Clock()->text(), "7:5");
  EXPECT_FLOAT_EQ(mode->_countDownTime, 7.05f) << "End does not run the clock down";
}

TEST_F(ModeClock, LargeDigitsOnlyBelowElevenSeconds) {
  // Emptied first, so that the check after the call proves nothing was written at 11.5.
  Vice()->SetText("");
  mode->_countDownTime = 11.5f;
  mode->LifeGame();
  EXPECT_EQ(Vice()->text(), "");
  mode->_countDownTime = 10.6f;
  mode->LifeGame();
  // Read back after the call, because the texts are made from the reduced time: 10.6 - 1/60 is
  // about 10.583, which shows as "10".
  const float t = mode->_countDownTime;
  EXPECT_LT(t, 10.6f);
  EXPECT_EQ(Vice()->text(), "10");
  EXPECT_EQ(Vice()->fontSize(), round_rules::BigCountDown(t)->fontSize);
  EXPECT_EQ(Clock()->text(), round_rules::ClockText(t));
}

TEST_F(ModeClock, TimeRunningOutEndsTheRoundOnce) {
  mode->_countDownTime = 0.01f;
  mode->LifeGame();  // 0.01 - 1/60 < 0
  // The call that takes the time below zero does not end the round yet. The next call finds it
  // there, ends the round and sets the time to exactly 0.
  EXPECT_EQ(gm->gameState, GameState::Gaming);
  mode->LifeGame();
  EXPECT_EQ(gm->gameState, GameState::End);
  EXPECT_TRUE(gm->isRealEnd);
  EXPECT_EQ(mode->_countDownTime, 0.0f);
  EXPECT_EQ(Clock()->text(), "0:0");
  // Already ended for good: nothing more is asked of the manager.
  gm->gameState = GameState::Gaming;
  mode->LifeGame();
  EXPECT_EQ(gm->gameState, GameState::Gaming);
  EXPECT_EQ(Clock()->text(), "0:0");
}

TEST_F(ModeClock, TheLastFrameNeverShowsNegativeHundredths) {
  mode->_countDownTime = 0.005f;
  mode->LifeGame();  // 0.005 - 1/60 = -0.0117
  // Below -0.01 the hundredths would come out as -1 if they were taken from the raw time, so this
  // makes sure the case under test was reached.
  EXPECT_LT(mode->_countDownTime, -0.01f);
  EXPECT_EQ(Clock()->text(), "0:0");
}

TEST_F(ModeClock, NothingRunsOutsideARound) {
  gm->gameState = GameState::Menu;
  mode->_countDownTime = 30;
  Clock()->SetText("x");
  mode->LifeGame();
  EXPECT_EQ(mode->_countDownTime, 30.0f);
  EXPECT_EQ(Clock()->text(), "x");
}

TEST_F(ModeClock, SkyBlendsBetweenTheFirstTwoDistances) {
  mode->SkyBoxMaterial = std::make_shared<Material>();
  mode->_countDownTime = 30;
  // With this camera size, level 1 gives a blend of one half and level 2 the full blend.
  camera->SizeMultiple = 40;
  mode->Level = 1;
  mode->LifeGame();
  EXPECT_FLOAT_EQ(mode->SkyBoxMaterial->GetFloat("_Blend"), 0.5f);
  mode->Level = 2;
  mode->LifeGame();
  EXPECT_FLOAT_EQ(mode->SkyBoxMaterial->GetFloat("_Blend"), 1.0f);
  mode->Level = 3;
  // A value that none of the other levels produces, so any write at level 3 would show.
  mode->SkyBoxMaterial->SetFloat("_Blend", 0.25f);
  mode->LifeGame();
  EXPECT_FLOAT_EQ(mode->SkyBoxMaterial->GetFloat("_Blend"), 0.25f) << "left as it was";
  mode->Level = 0;
  mode->LifeGame();
  EXPECT_FLOAT_EQ(mode->SkyBoxMaterial->GetFloat("_Blend"), 0.0f);
}

TEST_F(ModeClock, TheMenuStartsOnTheSkyOfLevelZero) {
  mode->SkyBoxMaterial = std::make_shared<Material>();
  // Blend and Level both start away from zero, so InitGame has to reset the two of them.
  mode->SkyBoxMaterial->SetFloat("_Blend", 1);
  mode->Level = 3;
  mode->InitGame();
  EXPECT_EQ(mode->Level, 0);
  EXPECT_FLOAT_EQ(mode->SkyBoxMaterial->GetFloat("_Blend"), 0.0f);
}

TEST_F(ModeClock, SpaceBodiesOrbitTheSunOnceTheSkyIsUp) {
  auto body = [&](const char* name, Vec3 pos, float speed) {
    Node* n = scene.CreateNode(name);
    n->SetPosition(pos);
    auto* u = n->AddComponent<_2_UnitBase>();
    // The sign is the group the body is registered under and the node's name is its key, as the
    // lookup further down uses them.
    u->Sign = "Universe";
    // The y of Direction serves as the orbit speed in degrees per second. The sun gets 0 and must
    // stay where it is.
    u->Direction = {0, speed, 0};
    return n;
  };
  Node* sun = body("Sun", {0, 50, 0}, 0);
  Node* moon = body("Moon", {10, 50, 0}, 90);
  Frames(1);  // their first frames register them
  ASSERT_NE(gm->sundries.Get("Universe", "Moon"), nullptr);
  mode->_countDownTime = 30;
  mode->Level = 0;
  mode->LifeGame();
  EXPECT_EQ(moon->position(), (Vec3{10, 50, 0})) << "no orbit at level 0";
  mode->Level = 1;
  mode->LifeGame();
  // At 1/60 s a frame this is 1.5 degrees, which takes the moon from (10, 0) to about (9.997,
  // 0.262) in x and z around the sun.
  const float degrees = scene.time().deltaTime() * 90;
  const Vec3 off = moon->position() - sun->position();
  EXPECT_NEAR(off.Magnitude(), 10, 1e-4f);
  EXPECT_NEAR(off.y, 0, 1e-4f);
  // About the downward axis: seen from above, x turns toward +z.
  EXPECT_NEAR(std::atan2(off.z, off.x) * 180 / 3.14159265f, degrees, 1e-3f);
  EXPECT_EQ(sun->position(), (Vec3{0, 50, 0}));
}

}  // namespace
}  // namespace morvane::test
