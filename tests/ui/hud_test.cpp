// The round's heads-up display on the shipped scene: the rank board's order and slides, the bonus
// numbers and the weapon gauge.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "core/game_fixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "legacy/_1_ViceUiController.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"
#include "world/ModeBase.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

// Riders made here join the game's own rank list, so the tests drive the real board code through
// RefreshRankBox. Bonus texts are found through the shared pool, and the gauge parts by name under
// the _1_ViceUiController node.
class Hud : public GameFixture {
 protected:
  // changeMoney is static, so listeners left on it would still be there for the next test in the
  // process.
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  /// A rider on the board: a unit with a weapon size and its data with a strip on "Rank_Case".
  _2_UnitUiData* Rider(const std::string& name, float weaponSize) {
    Node* n = scene().CreateNode(name);
    auto* unit = n->AddComponent<_2_UnitController>();
    unit->WeaponSize = weaponSize;
    auto* data = n->AddComponent<_2_UnitUiData>();
    data->Init(unit);
    // The strip must be filed under "Information" as "RankStrip_Case", because Strip and ScoreText
    // look it up by those names.
    Node* strip = scene().Instantiate(scene().FindTemplate("RankStrip_Case"), Ui("GamingPanel/Rank_Case"));
    data->Ui.AddObjectGroup("Information").Add("RankStrip_Case", strip);
    // Riders are appended, so before a refresh the board order is the order of creation.
    gm().Ranks.push_back(data);
    return data;
  }
  static RectTransform* Strip(_2_UnitUiData* d) {
    return d->Ui.Get<RectTransform>("Information", "RankStrip_Case");
  }
  static std::string ScoreText(_2_UnitUiData* d) {
    return Public::GetChild<Text>(d->Ui.Get("Information", "RankStrip_Case"), "Score_Text")->text();
  }

  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
  // Drops the depth and keeps screen x and y, which the tests compare directly with anchored
  // positions.
  static Vec2 Screen(Node* n) {
    Vec3 p = GameManager::Instance->MainCamera->_theCamera()->WorldToScreenPoint(n->position());
    return {p.x, p.y};
  }
  // The pool also keeps texts that have finished and been hidden, so only live, active nodes count
  // as on screen. The result follows pool order, which callers rely on when they take the first or
  // last entry.
  std::vector<Text*> BonusTexts() {
    std::vector<Text*> out;
    for (const NodeRef& r : Public::Instance->Pool["Information"]["BonusScore_Text"])
      if (r && r->activeSelf()) out.push_back(r->GetComponent<Text>());
    return out;
  }
  Node* Gauge(const char* part) { return Public::GetChild(_1_ViceUiController::Instance->node(), part); }

  /// The text lies on one line inside its rectangle.
  static void ExpectFits(Text* t, const std::string& what) {
    // A fatal assertion leaves only this helper, not the calling test; it keeps a null text from
    // being used below.
    ASSERT_NE(t, nullptr) << what;
    const RectF r = t->rectTransform()->rect();
    const std::vector<TextLine> lines = t->Lines();
    EXPECT_EQ(lines.size(), 1u) << what << " \"" << t->text() << "\" breaks";
    float height = 0;
    for (const TextLine& l : lines) {
      // Half a unit of slack absorbs rounding in the measured widths. The message gives the font
      // size actually shown, which may differ from the one set.
      EXPECT_LE(l.width, r.width + 0.5f) << what << " \"" << t->text() << "\" at " << t->shownFontSize();
      height += l.height;
    }
    EXPECT_LE(height, r.height + 0.5f) << what << " \"" << t->text() << "\"";
  }
};

// Each place is compared with every later one, swapping when the later score is higher. For 2, 1,
// 3, 1 the third entry swaps with the first, giving indices 2, 1, 0, 3; then 2 beats 1 in the
// second place, giving 2, 0, 1, 3. A stable sort would fail the first case, where the order of the
// ties is turned round.
TEST_F(Hud, TheBoardSortsByScoreWithTheExchangeSort) {
  struct Case {
    std::vector<float> scores;
    std::vector<int> order;  // indices into scores, board order
  };
  for (const Case& c : {Case{{1, 1, 2}, {2, 1, 0}},  // the exchange with the third entry reorders the ties
                        Case{{1, 1}, {0, 1}},        // ties alone are never swapped
                        Case{{2, 1, 3, 1}, {2, 0, 1, 3}}}) {
    StartGame();
    std::vector<_2_UnitUiData*> riders;
    for (size_t i = 0; i < c.scores.size(); ++i)
      riders.push_back(Rider("r" + std::to_string(i), c.scores[i]));
    gm().RefreshRankBox();
    // The sizes match only if StartGame left no riders of its own on the board.
    ASSERT_EQ(gm().Ranks.size(), c.order.size());
    for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(gm().Ranks[i].Get(), riders[c.order[i]]) << i;
  }
}

// Row k lies at -k times the strip height. The scores 1, 1, 2 end as big, second, first, because
// the swap that lifts big moves first to the last place.
TEST_F(Hud, EachStripShowsItsScoreAndSlidesToItsRow) {
  StartGame();
  _2_UnitUiData* first = Rider("first", 1);
  _2_UnitUiData* second = Rider("second", 1);
  _2_UnitUiData* big = Rider("big", 2.5f);
  gm().RefreshRankBox();
  // The texts are read before any frame has run, so the refresh call itself must write them.
  EXPECT_EQ(ScoreText(big), "2.50M");
  EXPECT_EQ(ScoreText(first), "1.00M");
  EXPECT_FLOAT_EQ(first->ShowScore, 1);
  // A slide lasts 0.5 s, so by now each strip rests exactly on its row.
  Seconds(0.6f);
  const float h = Strip(big)->rect().height;
  ASSERT_GT(h, 0);
  EXPECT_EQ(Strip(big)->anchoredPosition(), Vec2(0, 0));
  EXPECT_EQ(Strip(second)->anchoredPosition(), Vec2(0, -h));
  EXPECT_EQ(Strip(first)->anchoredPosition(), Vec2(0, -2 * h));
}

// The text is kept between calls; it must follow every change of the size, signed zeros included.
TEST_F(Hud, TheScoreTextFollowsTheWeaponSizeAsItChanges) {
  StartGame();
  _2_UnitUiData* d = Rider("r", 1);
  auto* unit = static_cast<_2_UnitController*>(d->Unit.Get());
  // The list repeats a size, rounds one (1.006 shows as 1.01M) and moves between 0 and -0. Those
  // two compare equal but print as 0.00M and -0.00M, so a kept text checked with == alone would go
  // stale.
  for (float size : {1.0f, 1.0f, 1.006f, 2.5f, 0.0f, -0.0f, 0.0f, 1e9f, 1.0f}) {
    unit->WeaponSize = size;
    char want[48];
    std::snprintf(want, sizeof want, "%.2fM", static_cast<double>(size));
    EXPECT_EQ(d->Score_string(), want) << size;
  }
  d->Unit = nullptr;  // a rider gone keeps its last score
  EXPECT_EQ(d->Score_string(), "1.00M");
}

TEST_F(Hud, AStripAlreadyMovingRestartsFromWhereItIs) {
  StartGame();
  _2_UnitUiData* a = Rider("a", 1);
  _2_UnitUiData* b = Rider("b", 2);
  gm().RefreshRankBox();
  // Half of the 0.5 s slide, which leaves the strip between two rows.
  Seconds(0.25f);
  const Vec2 mid = Strip(a)->anchoredPosition();
  ASSERT_LT(mid.y, -0.2f * Strip(a)->rect().height);  // under way to the second row
  ASSERT_GT(mid.y, -0.8f * Strip(a)->rect().height);
  // Size 3 beats b's 2, so a's goal turns from the second row back to the first while its strip is
  // still on the way down.
  static_cast<_2_UnitController*>(a->Unit.Get())->WeaponSize = 3;
  gm().RefreshRankBox();
  // Each frame the place is lerp(goal (0, 0), mid, remaining / 0.5): the old slide, which would
  // pull towards the second row, no longer runs.
  float remaining = 0.5f - 1.0f / 60.0f;  // the first step ran inside the call
  EXPECT_NEAR(Strip(a)->anchoredPosition().y, mid.y * remaining / 0.5f, 0.01f);
  // The remaining time falls from about 0.483 s to 0.15 s over these 20 frames, so the strip goes
  // from about 97% of mid.y to 30% of it. Checking each frame catches any pull from the earlier
  // slide.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    remaining -= 1.0f / 60.0f;
    ASSERT_NEAR(Strip(a)->anchoredPosition().y, mid.y * remaining / 0.5f, 0.05f) << i;
  }
  Seconds(0.3f);
  EXPECT_EQ(Strip(a)->anchoredPosition(), Vec2(0, 0));
  EXPECT_EQ(Strip(b)->anchoredPosition(), Vec2(0, -Strip(b)->rect().height));
}

// With a single entry the refresh neither moves the strip nor writes its score, so the offset of
// -50 and the empty text both survive.
TEST_F(Hud, ABoardOfOneRiderIsLeftAlone) {
  StartGame();
  _2_UnitUiData* only = Rider("only", 5);
  Strip(only)->SetAnchoredPosition({0, -50});
  gm().RefreshRankBox();
  Seconds(0.6f);
  EXPECT_EQ(Strip(only)->anchoredPosition(), Vec2(0, -50));
  EXPECT_EQ(ScoreText(only), "");
}

TEST_F(Hud, TwoBonusesInOneFrameGetTwoTextsEachWithItsOwnDelayAndSize) {
  StartGame();
  Node* target = gm().sundries.Get("SceneObject", "CenterPoint");
  ASSERT_NE(target, nullptr);
  Frames(1, 0.001f);
  gm().AddBonusScore(1.5f, target);
  gm().AddBonusScore(12.345f, target);
  // Both waiting lists and the step counter are already back at their start before a frame runs,
  // so the second bonus cannot reuse the first one's entry.
  EXPECT_TRUE(gm().BonusScores.empty());
  EXPECT_TRUE(gm().BonuseScoreTransforms.empty());
  EXPECT_EQ(gm().steper.GetSteper("BonusScorePerformance", 0), 0);
  std::vector<Text*> texts = BonusTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text(), "+1.50");
  // The float nearest to 12.345 lies slightly above it, so two decimals round up to 12.35.
  EXPECT_EQ(texts[1]->text(), "+12.35");
  std::set<int> sizes;
  for (Text* t : texts) {
    EXPECT_GE(t->fontSize(), 24);
    EXPECT_LT(t->fontSize(), 48);
    sizes.insert(t->fontSize());
  }
  // Each text starts its jump at its own moment within 0.2 s.
  std::vector<float> starts(2, -1);
  std::vector<Vec2> placed = {texts[0]->rectTransform()->anchoredPosition(),
                              texts[1]->rectTransform()->anchoredPosition()};
  // 300 steps of 1 ms cover 0.3 s, past the longest delay of 0.2 s. The first step that changes a
  // text's position is taken as its start, which is why the upper bound allows a few extra
  // milliseconds.
  for (int f = 1; f <= 300; ++f) {
    Frames(1, 0.001f);
    for (int i = 0; i < 2; ++i)
      if (starts[i] < 0 && texts[i]->rectTransform()->anchoredPosition() != placed[i]) starts[i] = f * 0.001f;
  }
  for (float s : starts) {
    EXPECT_GE(s, 0.0f);
    EXPECT_LE(s, 0.203f);
  }
  EXPECT_NE(starts[0], starts[1]);
  // The set drops equal values, so two entries mean the two font sizes differ.
  EXPECT_EQ(sizes.size(), 2u);
}

// The jump is followed in 1 ms steps to catch its peak. The text stays white while it jumps, so
// the first other color marks the start of the fade and ends the loop.
TEST_F(Hud, ABonusJumpsFromItsKillThenFadesFromSkyBlueAndHides) {
  StartGame();
  Node* target = gm().sundries.Get("SceneObject", "CenterPoint");
  const Vec2 origin = Screen(target);
  gm().AddBonusScore(2, target);
  Text* t = BonusTexts().at(0);
  RectTransform* rt = t->rectTransform();
  float highest = -1e9f, lowest = 1e9f;
  bool jumped = false;
  for (int f = 0; f < 600 && !jumped; ++f) {
    Frames(1, 0.001f);
    Vec2 p = rt->anchoredPosition();
    // Frames count only once the text stands at the kill's screen x; earlier ones hold its resting
    // place and would spoil the lowest value.
    if (p == Vec2(0, 0) || p.x != origin.x) continue;  // not jumping yet
    highest = std::max(highest, p.y - origin.y);
    lowest = std::min(lowest, p.y - origin.y);
    jumped = t->color() != Rgba::White();
  }
  ASSERT_TRUE(jumped);
  EXPECT_NEAR(highest, 80, 0.5f);  // the top at 0.1 s
  EXPECT_LT(lowest, 16.5f);        // back down by the end of the jump
  const Rgba sky = gm().sundries.GetColor("SkyBlue_0");
  EXPECT_NEAR(t->color().r, sky.r, 0.02f);
  EXPECT_NEAR(t->color().a, sky.a, 0.02f);
  Seconds(0.5f);
  // Half the alpha is gone after 0.5 s, which fits an even fade of one second. The next 0.6 s
  // passes its end, and the node is switched off.
  EXPECT_NEAR(t->color().a, sky.a * 0.5f, 0.05f);
  EXPECT_TRUE(t->node()->activeSelf());
  Seconds(0.6f);
  EXPECT_FALSE(t->node()->activeSelf());
}

// An empty NodeRef is a valid target: the jump then starts beside the player's weapon, at a
// sideways offset from -48 up to but not including 48. Eight rounds sample that offset more than
// once.
TEST_F(Hud, ABonusWhoseKillHasGoneJumpsNearThePlayersWeapon) {
  StartGame();
  Node* gone = scene().CreateNode("victim");
  NodeRef ref = gone;
  scene().Destroy(gone);
  Frames(1);
  ASSERT_FALSE(ref);
  const Vec2 w = Screen(Player()->Weapon->node());
  for (int i = 0; i < 8; ++i) {
    gm().AddBonusScore(1, ref);
    Text* t = BonusTexts().back();
    Seconds(0.3f);  // past the longest delay, in the jump
    const Vec2 p = t->rectTransform()->anchoredPosition();
    EXPECT_GE(p.x, w.x - 48);
    EXPECT_LT(p.x, w.x + 48);
    // Lets this text finish and hide, so that the next round's last active text is the new one.
    Seconds(1.5f);
  }
}

// The gauge follows isHorse frame by frame: a change shows after one frame, and the bar and its
// label switch together.
TEST_F(Hud, TheGaugeHidesWhileThePlayerIsAMountAndComesBackTheFrameAfter) {
  StartGame();
  _2_UnitController* p = Player();
  Node* bar = Gauge("WeaponSize_Image");
  Node* label = Gauge("WeaponSize_Text");
  Frames(1);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_TRUE(label->activeSelf());
  p->isHorse = true;
  Frames(1);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FALSE(label->activeSelf());
  p->isHorse = false;
  Frames(1);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_TRUE(label->activeSelf());
}

TEST_F(Hud, TheGaugeRunsAlongTheWeaponAndShowsItsLength) {
  StartGame();
  _2_UnitController* p = Player();
  p->SetWeapon(2.5f);
  Seconds(3);  // the trailing camera, which moves after the gauge each frame, settles
  EXPECT_EQ(Gauge("WeaponSize_Text")->GetComponent<Text>()->text(), "2.50M");
  const Vec2 w = Screen(p->Weapon->node());
  const Vec2 top = Screen(p->Joints.Get("WeaponTop")->gameObject.Get());
  const Vec2 d = top - w;
  // Rules out a weapon too short on screen to give a usable direction, since d is normalized
  // below.
  ASSERT_GT(d.Magnitude(), 1);
  auto* bar = Gauge("WeaponSize_Image")->GetComponent<RectTransform>();
  // This is d turned a quarter clockwise and set to length 32. For d = (0, 100) it is (32, 0): the
  // bar stands 32 to the right of the weapon, 100 long, and the label sits 50 further up.
  const Vec2 side = Vec2(d.y, -d.x).Normalized() * 32.0f;
  EXPECT_NEAR(bar->anchoredPosition().x, w.x + side.x, 0.01f);
  EXPECT_NEAR(bar->anchoredPosition().y, w.y + side.y, 0.01f);
  EXPECT_NEAR(bar->sizeDelta().y, d.Magnitude(), 0.01f);
  EXPECT_FLOAT_EQ(bar->sizeDelta().x, 6);
  // Comparing the up vector with d checks the bar's rotation, which its position and length do not
  // show.
  const Vec3 up = bar->node()->up();
  EXPECT_NEAR(up.x, d.Normalized().x, 1e-3f);
  EXPECT_NEAR(up.y, d.Normalized().y, 1e-3f);
  auto* label = Gauge("WeaponSize_Text")->GetComponent<RectTransform>();
  EXPECT_NEAR(label->anchoredPosition().x, bar->anchoredPosition().x + 0.5f * d.x, 0.01f);
  EXPECT_NEAR(label->anchoredPosition().y, bar->anchoredPosition().y + 0.5f * d.y, 0.01f);
}

TEST_F(Hud, EveryNumberFitsItsBoxOnOneLineAtTheLargestValuesTheGameReaches) {
  StartGame();
  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  _2_UnitController* p = Player();
  // The longest name the name field takes, in wide characters, and the longest of the name lists.
  p->node()->GetComponent<_2_UnitUiData>()->UserName = "风一样的鱼风一样的鱼风一";
  _2_UnitUiData* other = Rider("other", 1);
  other->UserName = "PancakePaladin";
  p->SetWeapon(14000);  // the largest weapon a rider grows
  Frames(2);
  // The player must lead the board, because the score check below reads the front entry and
  // expects the size of 14000.
  ASSERT_EQ(gm().Ranks.front().Get(), p->node()->GetComponent<_2_UnitUiData>());
  for (auto& entry : gm().Ranks) {
    Node* strip = entry->Ui.Get("Information", "RankStrip_Case");
    Text* name = Public::GetChild<Text>(strip, "UserName_Text");
    // The name is written by hand, so each strip is measured with the long name whatever it showed
    // before.
    name->SetText(entry->UserName);
    Text* score = Public::GetChild<Text>(strip, "Score_Text");
    ExpectFits(score, "rank strip score");
    ExpectFits(name, "rank strip name");
    // The shadow behind a fitted text is fitted alike, or it would show beside the text.
    Text* shadow = Public::GetChild<Text>(strip, "Score_Text_Shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->shownFontSize(), score->shownFontSize());
  }
  EXPECT_EQ(ScoreText(gm().Ranks.front().Get()), "14000.00M");
  ExpectFits(Gauge("WeaponSize_Text")->GetComponent<Text>(), "gauge label");

  // The most coins a wallet holds, and the largest payout: every price counter at its limit.
  PlayerDataBase::Money(std::numeric_limits<int64_t>::max());
  gm().RefreshMoney();
  ExpectFits(Ui("PublicPanel/MoneyData_Case/Text")->GetComponent<Text>(), "coin display");
  // Raises both price counters to the 32-bit limit of 2147483647, so that the settlement below
  // pays out a very large sum.
  gm().steper.AddSteper("UnitNextSkinPrice", std::numeric_limits<int32_t>::max(), false);
  gm().steper.AddSteper("WeaponNextSkinPrice", std::numeric_limits<int32_t>::max(), false);
  gm().Map.mode()->SettlementGame("");
  Node* rows = Ui("EndPanel/Default_Settlement_Case/Rank_Case");
  Text* gain = Public::GetChild<Text>(rows->GetChild(0), "GainMoney_Text");
  // Requires at least nine characters, so the fit check below really meets a long payout and
  // cannot pass on a short one.
  ASSERT_GE(gain->text().size(), 9u) << gain->text();
  for (int i = 0; i < 2; ++i) {
    Node* row = rows->GetChild(i);
    for (const char* part : {"Number_Text", "Name_Text", "Explain_Text", "GainMoney_Text"}) {
      Text* t = Public::GetChild<Text>(row, part);
      // Parts that a row lacks or leaves empty are skipped, so only visible text is measured.
      if (t && !t->text().empty()) ExpectFits(t, std::string("settlement row ") + part);
    }
  }
  // The settlement row prints three decimals, while the rank strip prints two for the same weapon.
  EXPECT_EQ(Public::GetChild<Text>(rows->GetChild(0), "Explain_Text")->text(), "14000.000M");
}

}  // namespace
}  // namespace morvane
