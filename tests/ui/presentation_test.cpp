// How the HUD reads on screen, on the shipped scene: shadows under team-coloured texts, the stick
// shown only under a finger, edge markers that point, the gauge label beside the blade and the
// player's own name on the rank board.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/game_fixture.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "legacy/_1_ViceUiController.h"
#include "progression/PlayerDataBase.h"
#include "ui/EdgeMarkerView.h"
#include "ui/StickView.h"
#include "ui/TextShadow.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class Presentation : public GameFixture {
 protected:
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  void StartRound() {
    StartGame();
    Tap(Ui("MenuPanel/Start_Button"));
    ASSERT_EQ(gm()._gameState(), GameState::Gaming);
    Frames(1);
  }
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
  static _2_UnitUiData* Data(UnitBase* u) { return u->node()->GetComponent<_2_UnitUiData>(); }
  Camera* Cam() { return GameManager::Instance->MainCamera->_theCamera(); }
  std::vector<Graphic*> StickImages() {
    std::vector<Graphic*> out;
    scene().FindPath("StickUi")->GetComponentsInChildren<Graphic>(out, true);
    return out;
  }
  // A text under a node of the game's interface, with a shadow.
  Text* ShadowedText(Node* parent, Rgba colour) {
    Node* n = scene().CreateNode("Label", parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta({120, 30});
    rt->SetAnchoredPosition({40, 20});
    auto* t = n->AddComponent<Text>();
    t->SetText("Name");
    t->SetFontSize(20);
    t->SetColor(colour);
    n->AddComponent<TextShadow>()->Offset = {2, -2};
    return t;
  }
};

TEST_F(Presentation, AShadowSitsJustBehindItsTextAndFollowsIt) {
  StartGame();
  Node* parent = Ui("BasePanel");
  Text* t = ShadowedText(parent, Rgba(1, 0.5f, 0.2f, 1));
  Frames(1);
  Node* s = t->node()->GetComponent<TextShadow>()->shadow();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->parent(), parent);
  EXPECT_EQ(s->GetSiblingIndex(), t->node()->GetSiblingIndex() - 1);  // drawn first, so underneath
  EXPECT_EQ(Public::GetChild<Text>(parent, "Label"), t);              // lookups by name find the text
  auto* st = s->GetComponent<Text>();
  EXPECT_EQ(st->text(), "Name");
  EXPECT_EQ(st->fontSize(), 20);
  EXPECT_EQ(s->GetComponent<RectTransform>()->anchoredPosition(), Vec2(42, 18));
  EXPECT_LT(st->color().r + st->color().g + st->color().b, 0.1f);  // dark under a light text

  // The game changes the text, hides the tag by making it transparent, shrinks it with distance.
  t->SetText("Other");
  t->SetColor(Rgba::Clear());
  t->node()->SetLocalScale({0.5f, 0.5f, 0.5f});
  Frames(1);
  EXPECT_EQ(st->text(), "Other");
  EXPECT_EQ(st->color().a, 0);
  EXPECT_EQ(s->GetComponent<RectTransform>()->anchoredPosition(), Vec2(41, 19));
  EXPECT_EQ(s->localScale(), Vec3(0.5f, 0.5f, 0.5f));
  t->node()->SetLocalRotation(Quat::Euler(0, 0, 10));
  Frames(1);
  EXPECT_EQ(s->localRotation(), Quat::Euler(0, 0, 10));
  // A frame that changes nothing leaves the shadow unmoved, even as its placement is read.
  (void)s->position();
  const uint32_t unmoved = s->transformVersion();
  Frames(1);
  EXPECT_EQ(s->transformVersion(), unmoved);

  // A dark team colour gets a light shadow.
  t->SetColor(Rgba(0.1f, 0.05f, 0.2f, 1));
  Frames(1);
  EXPECT_GT(st->color().r + st->color().g + st->color().b, 2.5f);
  EXPECT_GT(st->color().a, 0.5f);

  // Pooled away and back, moved to another parent, then gone.
  t->node()->SetActive(false);
  EXPECT_FALSE(s->activeSelf());
  Node* other = Ui("PublicPanel");
  t->node()->SetParent(other, false);
  t->node()->SetActive(true);
  Frames(1);
  EXPECT_TRUE(s->activeSelf());
  EXPECT_EQ(s->parent(), other);
  EXPECT_EQ(s->GetSiblingIndex(), t->node()->GetSiblingIndex() - 1);
  NodeRef shadowRef = s;
  scene().Destroy(t->node());
  Frames(1);
  EXPECT_FALSE(shadowRef);
}

TEST_F(Presentation, ThePlayersRowOnTheBoardShowsThePlayersNameAndEveryNameHasAShadow) {
  StartRound();
  _2_UnitUiData* mine = Data(Player());
  ASSERT_NE(mine, nullptr);
  Node* strip = mine->Ui.Get("Information", "RankStrip_Case");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(Public::GetChild<Text>(strip, "UserName_Text")->text(), PlayerDataBase::PlayerName());
  ASSERT_GE(gm().Ranks.size(), 2u);
  for (auto& r : gm().Ranks) {
    Node* s = r->Ui.Get("Information", "RankStrip_Case");
    for (const char* part : {"UserName_Text", "Score_Text"}) {
      auto* shade = Public::GetChild<TextShadow>(s, part);
      ASSERT_NE(shade, nullptr) << part;
      ASSERT_NE(shade->shadow(), nullptr) << part;
      EXPECT_EQ(shade->shadow()->GetComponent<Text>()->text(), Public::GetChild<Text>(s, part)->text());
    }
  }
}

TEST_F(Presentation, TheStickShowsOnlyUnderAFingerAndIsCentredOnIt) {
  StartGame();
  Frames(2);
  for (Graphic* g : StickImages()) EXPECT_FALSE(g->enabled());  // the menu: no quarter ring in the corner
  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  Frames(2);
  for (Graphic* g : StickImages()) EXPECT_FALSE(g->enabled());
  const Vec2 finger{300, 400};
  scene().input().InjectPointerDown(Input::kPrimary, finger);
  Frames(1);
  scene().input().InjectPointerMove(finger + Vec2(30, 0));
  Frames(1);
  for (Graphic* g : StickImages()) EXPECT_TRUE(g->enabled());
  auto* ring = scene().FindPath("StickUi/HandleBase")->GetComponent<RectTransform>();
  Vec3 c[4];
  ring->GetWorldCorners(c);
  EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, finger.x, 0.5f);
  EXPECT_NEAR((c[0].y + c[2].y) * 0.5f, finger.y, 0.5f);
  scene().input().InjectPointerUp(Input::kPrimary, finger + Vec2(30, 0));
  Frames(1);
  for (Graphic* g : StickImages()) EXPECT_FALSE(g->enabled());
}

TEST_F(Presentation, EdgeMarkersPointAtRivalsOutOfViewAndVanishWithThem) {
  StartRound();
  _2_UnitController* P = Player();
  int checked = 0;
  for (auto& u : gm().Units) {
    _2_UnitController* r = u.Get();
    if (!r || r == P) continue;
    Node* mark = Data(r)->Ui.Get("Information", "Mark_Image");
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->GetComponent<EdgeMarkerView>(), nullptr);
    // Far to the player's right, out of view: the disc shows and its tip points right.
    r->node()->SetPosition(P->node()->position() + Vec3(400, 0, 0));
    Frames(1);
    const Vec3 vp = Cam()->WorldToViewportPoint(r->node()->position());
    ASSERT_GT(vp.x, 1);
    EXPECT_NEAR(mark->GetComponent<Graphic>()->color().a, 0.8f, 1e-4f);
    Node* tip = Public::GetChild(mark, "Tip");
    Node* rim = Public::GetChild(mark, "Rim");
    EXPECT_GT(tip->GetComponent<Graphic>()->color().a, 0.9f);
    EXPECT_GT(rim->GetComponent<Graphic>()->color().a, 0.9f);
    const Vec3 tipAt = tip->position(), discAt = mark->position();
    EXPECT_GT(tipAt.x - discAt.x, 10);
    EXPECT_LT(std::abs(tipAt.y - discAt.y), tipAt.x - discAt.x);
    // Back in view: the marker and all its parts are invisible.
    r->node()->SetPosition(P->node()->position() + Vec3(1, 0, 0));
    Frames(1);
    EXPECT_EQ(mark->GetComponent<Graphic>()->color().a, 0);
    EXPECT_EQ(tip->GetComponent<Graphic>()->color().a, 0);
    EXPECT_EQ(rim->GetComponent<Graphic>()->color().a, 0);
    if (++checked == 2) break;
  }
  EXPECT_EQ(checked, 2);
}

TEST_F(Presentation, TheGaugeLabelStaysOffTheBladeWhicheverWayItPoints) {
  StartGame();
  _2_UnitController* p = Player();
  Node* label = Public::GetChild(_1_ViceUiController::Instance->node(), "WeaponSize_Text");
  auto* rt = label->GetComponent<RectTransform>();
  for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 45.0f}) {
    p->node()->SetRotation(Quat::Euler(0, yaw, 0));
    Frames(2);
    const Vec3 w3 = Cam()->WorldToScreenPoint(p->Weapon->node()->position());
    const Vec3 t3 = Cam()->WorldToScreenPoint(p->Joints.Get("WeaponTop")->gameObject->position());
    Vec3 c[4];
    rt->GetWorldCorners(c);
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    ASSERT_GT(x1 - x0, 10);
    for (int i = 0; i <= 20; ++i) {
      const float k = i / 20.0f;
      const float x = w3.x + (t3.x - w3.x) * k, y = w3.y + (t3.y - w3.y) * k;
      EXPECT_FALSE(x > x0 && x < x1 && y > y0 && y < y1) << "yaw " << yaw << " at " << k;
    }
  }
}

}  // namespace
}  // namespace morvane
