// The rules around mounts and deaths: the nearest opponent, the speed burst of a fresh mount,
// stacking, the escape of a freed mount and the death effect.
#include "ai/_2_EnemyAiData.h"
#include "core/round_fixture.h"

namespace morvane::test {
namespace {

// Fells opponents with Fall, seats the player with RideHorse and lets time pass, checking what
// changes on the rider, on the mount and on the pieces attached to them. A felled unit has to
// exist before it can be ridden, so Fall comes before RideHorse. The bystander placed far off
// keeps a second ranked rider standing, so that felling the mount does not end the round.
class MountRules : public RoundFixture {};

TEST_F(MountRules, NearestOpponentSkipsTheDeadAndMayBeNone) {
  EXPECT_EQ(gm->closePlayerEnemy(), nullptr);
  _2_UnitController* far = Opponent({10, 0, 0});
  _2_UnitController* near = Opponent({3, 0, 0});
  _2_UnitController* nearer = Opponent({2, 0, 0});
  // At distance 2 it would win over the one at 3, so only its Hp can rule it out.
  nearer->Hp = -1;
  EXPECT_EQ(gm->closePlayerEnemy(), near->node()->GetComponent<_2_EnemyAiData>());
  // A dead first entry that no living opponent beats in distance yields none.
  far->node()->SetPosition({1, 0, 0});
  // Hp 0 rules an opponent out just as -1 does. With the three at 0, 0 and -1 nobody is left to
  // return.
  far->Hp = 0;
  near->Hp = 0;
  EXPECT_EQ(gm->closePlayerEnemy(), nullptr);
}

TEST_F(MountRules, AFreshMountGivesTwoSecondsOfExtraSpeed) {
  _2_UnitController* mount = Opponent({0, 0, -0.3f}, "Mount");
  Opponent({40, 0, 40}, "Bystander");
  mount->Fall();
  // Taken before mounting, since the burst multiplies whatever the speed was and has to give
  // exactly that value back.
  const float before = P->SpeedBuff;
  P->RideHorse(mount, false);
  EXPECT_FLOAT_EQ(P->SpeedBuff, before * 1.5f);
  EXPECT_EQ(Attachment<Image>(mount, "FollowCircle", "DataCircle_Image")->color(), Rgba::Clear());
  // 1.9 s and then 2.1 s in total lie either side of the two-second limit.
  Seconds(1.9f);
  EXPECT_FLOAT_EQ(P->SpeedBuff, before * 1.5f);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(P->SpeedBuff, before);
}

TEST_F(MountRules, WithoutStackingARiderTakesNoSecondMount) {
  Opponent({40, 0, 40}, "Bystander");
  _2_UnitController* mount = Opponent({0, 0, -0.3f}, "Mount");
  _2_UnitController* spare = Opponent({3, 0, 0}, "Spare");
  mount->Fall();
  spare->Fall();
  P->RideHorse(mount, false);
  // The spare is down and free, so P already having a mount is what makes the call leave it
  // without a keeper.
  gm->GetSlave(P, spare);
  EXPECT_EQ(spare->Keeper.Get(), nullptr);
  EXPECT_EQ(P->HorseUnit.Get(), mount);
}

TEST_F(MountRules, AFreedMountGreysAndRunsOff) {
  Opponent({40, 0, 40}, "Bystander");
  _2_UnitController* mount = Opponent({0, 0, -0.3f}, "Mount");
  mount->Fall();
  P->RideHorse(mount, false);
  Frames(2);
  // Noted while still ridden, so the distance below measures only what the mount runs after being
  // let go.
  const Vec3 at = mount->node()->position();
  P->FallHorse();
  Image* circle = Attachment<Image>(mount, "FollowCircle", "DataCircle_Image");
  EXPECT_EQ(circle->color(), Rgba::Grey());
  EXPECT_TRUE(mount->isInvincible);
  Seconds(0.5f);
  EXPECT_GT(Vec3::Distance(mount->node()->position(), at), 0.05f);
  // Half a second after the release the circle is partly filled: it has started but not finished.
  EXPECT_GT(circle->fillAmount(), 0.0f);
  EXPECT_LT(circle->fillAmount(), 1.0f);
}

TEST_F(MountRules, DeathClearsTheGroundPiecesAndLeavesABurst) {
  Opponent({40, 0, 40}, "Bystander");
  _2_UnitController* foe = Opponent({3, 0, 0});
  // Looked up while the unit is alive. Death only hides this piece, so the pointer can still be
  // read afterwards, whereas looking up the data circle then finds nothing.
  Node* ring = Attachment<Image>(foe, "FollowCircle", "AttackRange_Case")->node();
  foe->Dead(P);
  EXPECT_EQ(foe->Hp, -1);
  EXPECT_FALSE(ring->activeSelf());
  EXPECT_EQ(Attachment<Image>(foe, "FollowCircle", "DataCircle_Image"), nullptr);
  Node* burst = hub->Pool["Effect"]["DeadEffect_Particle"].at(0).Get();
  ASSERT_NE(burst, nullptr);
  EXPECT_TRUE(burst->activeSelf());
  Seconds(1.1f);
  // The burst is switched off after about a second but its node stays, so the pointer taken from
  // the pool still holds.
  EXPECT_FALSE(burst->activeSelf());
}

}  // namespace
}  // namespace morvane::test
