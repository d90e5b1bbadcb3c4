// The manager's side of the game events and the growth rules: vibration, the slash of a swing,
// clearing zones, weapon growth, body size, the sky level and culling, and the event log.
#include "core/round_fixture.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "services/TesselNative.h"

namespace morvane::test {
namespace {

// Fires named events through Public::Event, or gives a rider a new blade, and reads what follows:
// native calls, sizes, positions, camera layers, pooled effects and log lines. No round is played
// out, so the numbers going in are chosen and the results can be worked out by hand. The tests
// lean on the fixture's player P, camera and hub, and place extra props and opponents themselves.
// Later checks in a test often build on the state left by earlier ones, so their order matters.
class EventEffects : public RoundFixture {
 protected:
  // The host's record is not cleared here, so the list covers the whole test so far. A caller
  // shows that an event stayed silent by finding the size unchanged.
  std::vector<std::string> Vibrations() {
    std::vector<std::string> out;
    for (auto& c : host.CallsOf(ScriptedHost::Channel::Native, TesselNative::TN_VIBRATE))
      out.push_back(c.msg);
    return out;
  }
  // The prop starts with no renderer, team or isInital flag; a test adds those its rule depends
  // on.
  _2_UnitBase* Thing(Vec3 pos, const std::string& sign = "") {
    Node* n = scene.CreateNode("Thing");
    n->SetPosition(pos);
    auto* t = n->AddComponent<_2_UnitBase>();
    t->unitType = _2_UnitType::Thing;
    t->Sign = sign;
    return t;
  }
};

TEST_F(EventEffects, ThePlayersHitsVibrateByTheirCount) {
  gm->isShake = true;
  Public::Event("AfterKill", P, P, int32_t{3});
  // Fifteen hits give 120, not the 150 that ten per hit would make, and a count of zero adds no
  // call at all.
  Public::Event("AfterKill", P, P, int32_t{15});
  Public::Event("AfterKill", P, P, int32_t{0});
  EXPECT_EQ(Vibrations(), (std::vector<std::string>{"30", "120"}));
  _2_UnitController* foe = Opponent({20, 0, 20});
  Public::Event("AfterKill", foe, foe, int32_t{3});
  EXPECT_EQ(Vibrations().size(), 2u) << "an opponent's hits never vibrate";
  gm->isShake = false;
  Public::Event("AfterKill", P, P, int32_t{3});
  EXPECT_EQ(Vibrations().size(), 2u) << "the option is off";
}

TEST_F(EventEffects, WeaponGrowthAndBodySize) {
  P->SetWeapon(10.0f);
  // The body is 0.36 of the blade: 10 gives 3.6.
  EXPECT_NEAR(P->BodySize, 3.6f, 1e-5f);
  // A hit multiplies the blade by 1.03, so two make 10 × 1.03² = 10.609.
  Public::Event("AfterKill", P, P, int32_t{2});
  EXPECT_NEAR(P->WeaponSize, 10.609f, 1e-4f);
  EXPECT_NEAR(P->BodySize, 10.609f * 0.36f, 1e-4f);
  Public::Event("AfterKill", P, P, int32_t{0});
  EXPECT_NEAR(P->WeaponSize, 10.609f, 1e-4f) << "a swing that hit nobody grows nothing";
  // The body is held between 1 and 1000: 2 × 0.36 = 0.72 is raised to 1, and 5000 × 0.36 = 1800 is
  // cut to 1000.
  P->SetWeapon(2.0f);
  EXPECT_EQ(P->BodySize, 1.0f);
  P->SetWeapon(5000.0f);
  EXPECT_EQ(P->BodySize, 1000.0f);
}

TEST_F(EventEffects, BigOpponentsGrowSlowly) {
  _2_UnitController* foe = Opponent({20, 0, 20});
  foe->SetWeapon(250.0f);
  ASSERT_NEAR(foe->BodySize, 90.0f, 1e-3f);
  // Eight hits at 3% would compound to about 1.267; at a body size of 90 they add only some 6%,
  // taking 250 to about 265.4.
  Public::Event("AfterKill", foe, foe, int32_t{8});
  EXPECT_NEAR(foe->WeaponSize, 250.0f * 1.0615202f, 1e-2f);
}

TEST_F(EventEffects, ThePlayersGrowthSetsTheSkyLevelAndHidesFarScenery) {
  for (int i = 0; i < 6; ++i) Layers::SetName(8 + i, std::to_string(i));
  Camera* cam = camera->_theCamera();
  // The weapon size that puts the camera at a factor of 70 (W × 0.5 + 0.7).
  camera->SizeMultiple = 1;
  // 138.6 × 0.5 + 0.7 = 70. The level is picked from the camera's new factor, so the camera has to
  // move first.
  P->SetWeapon(138.6f);
  EXPECT_NEAR(camera->SizeMultiple, 70.0f, 1e-3f) << "the camera stands back first";
  EXPECT_EQ(mode->Level, 2);
  // Layers 8 and 9 carry the names 0 and 1, below level 2, and are hidden; layer 10 carries the
  // name 2 and stays in view.
  EXPECT_FALSE(cam->Sees(8));
  EXPECT_FALSE(cam->Sees(9));
  EXPECT_TRUE(cam->Sees(10));
  EXPECT_FALSE(cam->Sees(Layers::NameToLayer("UI")));
  // 498.6 × 0.5 + 0.7 = 250, the edge past which no further level is found.
  P->SetWeapon(498.6f);
  EXPECT_NEAR(camera->SizeMultiple, 250.0f, 1e-3f);
  EXPECT_EQ(mode->Level, 2) << "no distance beyond 250: the level stays";
  // An opponent's growth leaves the sky alone.
  _2_UnitController* foe = Opponent({20, 0, 20});
  camera->SizeMultiple = 1;
  foe->SetWeapon(2.0f);
  EXPECT_EQ(mode->Level, 2);
  // Layer names are static and outlive the scene, so they are blanked for the tests that follow.
  for (int i = 0; i < 6; ++i) Layers::SetName(8 + i, "");
}

TEST_F(EventEffects, GrowthInTheMenuLeavesTheCamera) {
  gm->gameState = GameState::Menu;
  camera->SizeMultiple = 1;
  // During a round this blade would set the factor to 40 × 0.5 + 0.7 = 20.7.
  P->SetWeapon(40.0f);
  EXPECT_EQ(camera->SizeMultiple, 1.0f);
}

TEST_F(EventEffects, ClearingZonesPushSceneryAwayOnce) {
  _2_UnitBase* zone = Thing({0, 0, 0}, "ClearPlace");
  _2_UnitBase* right = Thing({3, 0, 1});
  _2_UnitBase* left = Thing({-3, 0, 1});
  right->isInital = left->isInital = true;
  Public::Event("InitalTouch", right, zone);
  Public::Event("InitalTouch", left, zone);
  // The push is 10 along x, toward the side the prop already stands on, and z is kept: 3 becomes
  // 13 and -3 becomes -13.
  EXPECT_EQ(right->node()->position(), (Vec3{13, 0, 1}));
  EXPECT_EQ(left->node()->position(), (Vec3{-13, 0, 1}));
  EXPECT_FALSE(right->isInital);
  _2_UnitController* foe = Opponent({2, 0, 0});
  foe->isInital = true;
  Public::Event("InitalTouch", foe, zone);
  EXPECT_EQ(foe->node()->position().x, 2.0f) << "riders are not pushed";
  // The flag is dropped even though the rider was not moved.
  EXPECT_FALSE(foe->isInital);
}

TEST_F(EventEffects, ASwingLeavesASlashThatFadesAndReturnsToItsPool) {
  P->SetWeapon(5.0f);
  Public::Event("AfterAttack", P, P);
  Node* slash = hub->Pool["Effect"]["AttackEffect_Sprite"].at(0).Get();
  Node* sparks = hub->Pool["Effect"]["AttackEffect_Particle"].at(0).Get();
  ASSERT_TRUE(slash && sparks);
  EXPECT_TRUE(slash->activeSelf());
  EXPECT_NEAR(slash->localScale().y, 5.0f * 2.4f * 0.1f, 1e-5f);
  EXPECT_NEAR(slash->position().y, 0.001f, 1e-5f);
  EXPECT_EQ(sparks->GetComponent<ParticleSystem>()->shape.scale, (Vec3{0.09f, 8.0f, 0}));
  auto* sprite = slash->GetComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->color, Rgba::White());
  // The fade starts 1.5 s after the swing.
  Seconds(2.1f);  // 0.6 s into the fade: alpha (1.2 - 0.6) / 1.5
  EXPECT_NEAR(sprite->color.a, 0.4f, 0.03f);
  // Now 1.3 s into the fade, past the 1.2 s at which alpha reaches zero, so both nodes are
  // inactive again.
  Seconds(0.7f);
  EXPECT_FALSE(slash->activeSelf());
  EXPECT_FALSE(sparks->activeSelf());
}

TEST_F(EventEffects, DestroyTeamThingsVanishAndStillLoseHp) {
  _2_UnitBase* crate = Thing({1, 0, 1});
  crate->node()->AddComponent<MeshRenderer>();
  crate->Team = "Destroy";
  crate->Hp = 1;
  Public::Event("Kill", crate, P, int32_t{0});
  // The node is switched off rather than destroyed, so its Hp can still be read.
  EXPECT_FALSE(crate->node()->activeSelf());
  EXPECT_EQ(crate->Hp, 0);
}

TEST_F(EventEffects, RecognisedEventsAreLoggedWhenAsked) {
  auto* profile = scene.CreateNode("Profile")->AddComponent<_2_ZorevevManager>();
  profile->isDebugLogEvent = true;
  LogCapture log;
  Public::Event("Attack", P, P);
  Public::Event("WeaponSizeChange", P, P);
  Public::Event("Nonsense", P, P);
  const std::string name = P->node()->name();
  // The manager and the mode log separately, each with its own mark. Attack is known to both,
  // WeaponSizeChange to the mode alone, and an unknown name leaves no line.
  EXPECT_TRUE(log.Contains("Manager[[====>(Attack)=====>[" + name + "]-=====-[" + name + "]"));
  EXPECT_TRUE(log.Contains("Mode||====>(Attack)=====>[" + name + "]-=====-[" + name + "]"));
  EXPECT_FALSE(log.Contains("Manager[[====>(WeaponSizeChange)"));
  EXPECT_TRUE(log.Contains("Mode||====>(WeaponSizeChange)"));
  EXPECT_FALSE(log.Contains("Nonsense"));
}

}  // namespace
}  // namespace morvane::test
