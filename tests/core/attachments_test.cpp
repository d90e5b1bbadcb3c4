// The pieces that follow a rider every frame: ground pieces, the reach ring and its fades, the
// edge marker and the name tag.
#include "core/round_fixture.h"

namespace morvane::test {
namespace {

class Attachments : public RoundFixture {
 protected:
  Camera* Cam() { return camera->_theCamera(); }
  // Gives the anchored position of a piece in the rider's "Information" group, the group the tests
  // use for the name tag, edge marker and rank strip. Ground pieces sit in "FollowCircle" and are
  // checked by world position instead.
  Vec2 Anchored(UnitBase* u, const char* name) {
    return Attachment<RectTransform>(u, "Information", name)->anchoredPosition();
  }
};

TEST_F(Attachments, ReachRingMatchesTheWeaponAndLightsUpWithAnEnemyNear) {
  Image* ring = Attachment<Image>(P, "FollowCircle", "AttackRange_Case");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->color(), Rgba::Clear());
  // The foe stands at 4.7 here and at 4.9 later, 0.1 to either side of the 4.8 limit, so a small
  // change to the reach rule shows up in this test.
  _2_UnitController* foe = Opponent({4.7f, 0, 0});
  // A single frame is enough to start the fade but not to finish it, which is why the colour below
  // must differ from both Clear and White.
  Frames(1);
  const Vec2 size = Attachment<RectTransform>(P, "FollowCircle", "AttackRange_Case")->sizeDelta();
  EXPECT_NEAR(size.x, 4.56f, 1e-4f);
  EXPECT_NEAR(size.y, 4.56f, 1e-4f);
  EXPECT_NE(ring->color(), Rgba::Clear()) << "the fade in has begun";
  EXPECT_NE(ring->color(), Rgba::White());
  // Longer than the whole fade, so the exact end colour can be compared. The fade out gets the
  // same treatment with 1.2 seconds.
  Seconds(1.1f);
  EXPECT_EQ(ring->color(), Rgba::White());
  // Out of reach (twice the range, 4.8) the ring fades out again.
  foe->node()->SetPosition({4.9f, 0, 0});
  foe->Hp = 0;  // a felled rider stays put; its own ring no longer follows
  Seconds(1.2f);
  EXPECT_EQ(ring->color(), Rgba::Clear());
  const Vec3 at = ring->node()->position();
  EXPECT_NEAR(at.y, 0.005f, 1e-5f);
}

TEST_F(Attachments, SameTeamIsNoEnemy) {
  Image* ring = Attachment<Image>(P, "FollowCircle", "AttackRange_Case");
  // At distance 2 this rider is well within reach, so the shared team is the only thing that can
  // keep the ring dark.
  _2_UnitController* mate = Opponent({2, 0, 0});
  mate->Team = P->Team;  // as a captured mount takes its master's team
  Seconds(0.5f);
  EXPECT_EQ(ring->color(), Rgba::Clear());
}

TEST_F(Attachments, NameTagsScaleWithTheRidersSizeAgainstThePlayers) {
  _2_UnitController* big = Opponent({-2, 0, 6}, "Big");
  _2_UnitController* small = Opponent({2, 0, 6}, "Small");
  // The ratios to the player are 8 / 2 = 4 and 0.2 / 2 = 0.1. The tag's height uses the plain
  // ratio, 280 * 4 = 1120 and 280 * 0.1 = 28, but its scale is held between 0.3 and 1, so 4 gives
  // 1 and 0.1 gives 0.3.
  P->BodySize = 2;
  big->BodySize = 8;
  small->BodySize = 0.2f;
  // Called directly instead of running frames, so the riders stay where they were put and the
  // screen points taken below match the ones the tags were placed from.
  gm->UpdateUnitAttachments(big);
  gm->UpdateUnitAttachments(small);
  const Vec3 sb = Cam()->WorldToScreenPoint(big->node()->position());
  const Vec3 ss = Cam()->WorldToScreenPoint(small->node()->position());
  EXPECT_NEAR(Anchored(big, "NameData_Case").x, sb.x, 1e-3f);
  EXPECT_NEAR(Anchored(big, "NameData_Case").y, sb.y + 1120, 1e-3f);
  EXPECT_NEAR(Anchored(small, "NameData_Case").y, ss.y + 28, 1e-3f);
  auto scaleOf = [&](UnitBase* u) {
    return Attachment<RectTransform>(u, "Information", "NameData_Case")->node()->localScale();
  };
  EXPECT_EQ(scaleOf(big), Vec3::One());
  EXPECT_NEAR(scaleOf(small).x, 0.3f, 1e-6f);
  EXPECT_EQ(Attachment<Text>(big, "Information", "NameData_Case")->text(), "Big");
}

TEST_F(Attachments, EdgeMarkerShowsOnlyForRidersOutOfView) {
  const Rgba team{0.2f, 0.4f, 0.6f, 1};
  _2_UnitController* near = Opponent({1, 0, 5}, "Near", team);
  _2_UnitController* far = Opponent({400, 0, 5}, "Far", team);
  // Checks the setup first: if the camera changed and this rider fell off the right side, the
  // hidden marker expected below would no longer make sense.
  ASSERT_LT(Cam()->WorldToViewportPoint(near->node()->position()).x, 1.0f);
  gm->UpdateUnitAttachments(near);
  gm->UpdateUnitAttachments(far);
  // The marker keeps the team colour in both cases and only its alpha changes, 0 in view and 0.8
  // out of view.
  EXPECT_EQ(Attachment<Image>(near, "Information", "Mark_Image")->color(), team.WithAlpha(0));
  EXPECT_EQ(Attachment<Image>(far, "Information", "Mark_Image")->color(), team.WithAlpha(0.8f));
  // Pinned to the right edge of a 540-pixel screen (the marker has no texture here).
  EXPECT_NEAR(Anchored(far, "Mark_Image").x, 270.0f, 1e-3f);
}

TEST_F(Attachments, GroundPiecesStayOnTheGroundUnderTheRider) {
  _2_UnitController* foe = Opponent({3, 0, 3}, "Foe");
  // Moved after creation and lifted to y = 2, so the circle must follow the current x and z while
  // ignoring the rider's height.
  foe->node()->SetPosition({6, 2, -1});
  gm->UpdateUnitAttachments(foe);
  const Vec3 c = Attachment<Image>(foe, "FollowCircle", "DataCircle_Image")->node()->position();
  EXPECT_NEAR(c.x, 6, 1e-4f);
  EXPECT_NEAR(c.y, 0.005f, 1e-5f);
  EXPECT_NEAR(c.z, -1, 1e-4f);
}

TEST_F(Attachments, TheMenuShowcaseKeepsItsCircleAndTagWithoutScaling) {
  gm->gameState = GameState::Menu;
  // A size other than 1 shows that the menu ignores it: the tag stays 280 above the screen point
  // at full scale, where a round would work from a size ratio.
  P->BodySize = 3;
  gm->UpdateMenuAttachments();
  const Vec3 c = Attachment<Image>(P, "FollowCircle", "DataCircle_Image")->node()->position();
  EXPECT_NEAR(c.y, 0.01f, 1e-5f);
  const Vec3 sp = Cam()->WorldToScreenPoint(P->node()->position());
  EXPECT_NEAR(Anchored(P, "NameData_Case").y, sp.y + 280, 1e-3f);
  EXPECT_EQ(Attachment<RectTransform>(P, "Information", "NameData_Case")->node()->localScale(), Vec3::One());
  EXPECT_EQ(Attachment<Image>(P, "Information", "Mark_Image")->color().a, 0.0f);  // always in view
}

TEST_F(Attachments, ARiderGivenANewRankStripLeavesOnlyThatOneOnTheBoard) {
  _2_UnitController* foe = Opponent({5, 0, 0});
  gm->UnitAddRankUi(foe, "Foe", {1, 0, 0, 1});
  gm->UnitAddRankUi(P, "Me", Rgba::Clear());  // entering Gaming gives the player its strip again
  Node* board = scene.FindPath("Ui/GamingPanel/Rank_Case");
  int shown = 0;
  // Counts active children only, so a replaced strip may remain under the board as long as it is
  // switched off.
  for (auto& strip : board->children()) shown += strip->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, static_cast<int>(gm->Ranks.size()));
  // Two riders, one entry each: giving a rider a strip again has to replace its entry in Ranks,
  // not add another.
  EXPECT_EQ(gm->Ranks.size(), 2u);
  // The player's attachment must lead to the strip now in use, not to the one that was replaced.
  EXPECT_TRUE(Attachment<RectTransform>(P, "Information", "RankStrip_Case")->node()->activeSelf());
}

}  // namespace
}  // namespace morvane::test
