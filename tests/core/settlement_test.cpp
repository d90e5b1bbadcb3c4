// The settlement screen: rows, the player's place, the payout and the staged reveal.
#include "core/round_fixture.h"
#include "progression/_2_PlayerData.h"

namespace morvane::test {
namespace {

// Builds the ranking by hand instead of playing a round, so each test picks the number of riders,
// the player's place and the prices before it calls SettlementGame.
class Settlement : public RoundFixture {
 protected:
  /// Ranks of `count` entries, highest first, with the player at `playerIndex`. Others are bare
  /// rider nodes: the board reads only their names and weapon sizes.
  void FillRanks(int count, int playerIndex) {
    // Entries from the fixture's own start would shift every place, so the list is emptied first.
    gm->Ranks.clear();
    for (int k = 0; k < count; ++k) {
      if (k == playerIndex) {
        gm->Ranks.push_back(P->node()->GetComponent<_2_UnitUiData>());
        continue;
      }
      Node* n = scene.CreateNode("Entry" + std::to_string(k));
      auto* u = n->AddComponent<_2_UnitController>();
      // Sizes fall by one per place, which keeps the list in order: entry 1 has 99 and entry 16
      // has 84.
      u->WeaponSize = 100.0f - static_cast<float>(k);
      auto* d = n->AddComponent<_2_UnitUiData>();
      d->UserName = "Rider" + std::to_string(k);
      d->Init(u);
      gm->Ranks.push_back(d);
    }
  }
  /// Next purchases that add up to S.
  void PricesSumTo(int S) {
    // The price of the attribute upgrade is subtracted here, so the three prices together make
    // exactly S whatever that upgrade costs at the moment.
    gm->steper.AddSteper("UnitNextSkinPrice", S - _2_PlayerData::AttributeTimeNeedPay(), false);
    gm->steper.AddSteper("WeaponNextSkinPrice", 0, false);
  }
  Node* Row(int i) {
    return scene.FindPath("Ui/EndPanel/Default_Settlement_Case/Rank_Case/Row" + std::to_string(i));
  }
  Text* RowText(int i, const char* name) { return Public::GetChild<Text>(Row(i), name); }
  Node* Button(const char* name) {
    return scene.FindPath(std::string("Ui/EndPanel/Default_Settlement_Case/Buttons_Case/") + name);
  }
  static constexpr Rgba kYellow{1, 0.9215686f, 0.0156863f, 1};
};

TEST_F(Settlement, PlayerFirstTakesTheFullPayout) {
  FillRanks(17, 0);
  PricesSumTo(1000);
  // The payout is measured as a difference, so the test doesn't depend on the starting balance.
  const int64_t before = PlayerDataBase::Money();
  mode->SettlementGame("");
  EXPECT_EQ(PlayerDataBase::Money(), before + 100);
  EXPECT_EQ(Public::GetChild<Text>(scene.FindPath("Ui/EndPanel"), "Title_Text")->text(), "Game Over");
  EXPECT_EQ(RowText(0, "Name_Text")->text(), "Me");
  EXPECT_EQ(RowText(0, "Name_Text")->color(), kYellow);
  EXPECT_EQ(RowText(1, "Name_Text")->color(), Rgba::White());
  EXPECT_EQ(RowText(7, "Number_Text")->text(), "8th");
  // Rider 1 has size 100 - 1 = 99, shown with three decimals.
  EXPECT_EQ(RowText(1, "Explain_Text")->text(), "99.000M");
  // The offer for watching an ad is three times the payout of 100.
  EXPECT_EQ(gm->steper.GetSteper("AdsGetMonyValue"), 300);
  EXPECT_TRUE(Public::GetChild(Row(0), "GainMoney_Text")->activeSelf());
  EXPECT_EQ(RowText(0, "GainMoney_Text")->text(), "100");
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(Public::GetChild(Row(i), "GainMoney_Text")->activeSelf()) << i;
  // The settlement empties the ranking, so later checks have to read the rows and not gm->Ranks.
  EXPECT_TRUE(gm->Ranks.empty());
}

// Index 11 lies beyond the eight rows, so the player takes over row 7 but keeps the real place,
// "12th". Row 6 still shows Rider6, so only the last row is replaced.
TEST_F(Settlement, PlayerTwelfthShowsInTheLastRowWithItsPlace) {
  FillRanks(17, 11);
  PricesSumTo(1000);
  mode->SettlementGame("TimeOver");
  EXPECT_EQ(RowText(7, "Name_Text")->text(), "Me");
  EXPECT_EQ(RowText(7, "Name_Text")->color(), kYellow);
  EXPECT_EQ(RowText(7, "Number_Text")->text(), "12th");
  EXPECT_EQ(RowText(6, "Name_Text")->text(), "Rider6");
  EXPECT_EQ(RowText(6, "Name_Text")->color(), Rgba::White());
  EXPECT_FALSE(Public::GetChild(Row(0), "GainMoney_Text")->activeSelf());
  ASSERT_TRUE(Public::GetChild(Row(7), "GainMoney_Text")->activeSelf());
  const std::string coins = RowText(7, "GainMoney_Text")->text();
  // The payout may be any of three amounts here, so the ad offer is checked against the number on
  // screen.
  EXPECT_TRUE(coins == "92" || coins == "87" || coins == "83") << coins;
  EXPECT_EQ(gm->steper.GetSteper("AdsGetMonyValue"), 3 * std::stoi(coins));
}

TEST_F(Settlement, RowsAndControlsOpenInTurn) {
  FillRanks(5, 0);
  PricesSumTo(1000);
  mode->SettlementGame("");
  // The order sets the indices used below: 0 to 7 are the rows, 8 to 10 the three buttons.
  std::vector<Node*> nodes;
  for (int i = 0; i < 8; ++i) nodes.push_back(Row(i));
  for (const char* b : {"Home_Button", "AdsAccept_Button", "Share_Button"}) nodes.push_back(Button(b));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(nodes[i]->localScale(), (Vec3{0, 1, 1})) << i;
  for (int k = 8; k < 11; ++k) EXPECT_EQ(nodes[k]->localScale(), Vec3::Zero()) << k;
  // When each node first leaves its closed scale and when it first stands fully open.
  std::vector<float> started(nodes.size(), -1), opened(nodes.size(), -1);
  const Vec3 closedRow{0, 1, 1};
  float t = 0;
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    t += kDt;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Vec3 closed = i < 8 ? closedRow : Vec3::Zero();
      if (started[i] < 0 && nodes[i]->localScale() != closed) started[i] = t;
      if (opened[i] < 0 && nodes[i]->localScale() == Vec3::One()) opened[i] = t;
    }
  }
  // Times are sampled once per frame, so an event can show up a little late; two and a half frames
  // allow for that.
  const float tol = 2.5f * kDt;
  for (int i = 0; i < 5; ++i) {
    // Row 0 starts at 0.5 s and row 4 at 0.9 s, each taking 0.2 s to open.
    EXPECT_NEAR(started[i], 0.5f + 0.1f * i, tol) << "row " << i;
    EXPECT_NEAR(opened[i] - started[i], 0.2f, tol) << "row " << i;
  }
  for (int i = 5; i < 8; ++i) EXPECT_LT(started[i], 0) << "row " << i << " belongs to no rider";
  EXPECT_NEAR(started[8], 1.3f, tol);  // 5 × 0.1 + 0.3 + 0.5
  EXPECT_LT(started[9], 0) << "no rewarded video is ready";
  // Two slots of 0.35 s after 1.3 s put the share button at 2.0 s.
  EXPECT_NEAR(started[10], 1.3f + 2 * 0.35f, tol);  // the hidden control keeps its slot
  EXPECT_NEAR(opened[10] - started[10], 0.2f, tol);
}

TEST_F(Settlement, ReachingThePlayersRowRunsThePerformanceAction) {
  FillRanks(5, 3);
  PricesSumTo(1000);
  mode->SettlementGame("");
  // The payout put its coin flight off until then; count the call instead.
  int ran = 0;
  gm->PerformanceAction = [&ran] { ++ran; };
  // Stops just short of the 1.0 s at which row 3 is fully open, to show that the action doesn't
  // run early.
  Seconds(0.9f);
  EXPECT_EQ(ran, 0);
  Seconds(0.1f);  // row 3 ends at 0.5 + 0.3 + 0.2 = 1.0 s
  Frames(3);
  EXPECT_EQ(ran, 1);
  // Runs well past the rest of the reveal to show that the action isn't repeated.
  Seconds(2.0f);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace morvane::test
