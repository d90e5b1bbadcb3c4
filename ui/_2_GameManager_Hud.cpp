// The round's heads-up display: the rank board, the jumping bonus numbers and the gauge along the
// player's weapon.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/_2_GameManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "legacy/_1_ViceUiController.h"
#include "progression/NumberFormat.h"
#include "ui/TextShadow.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

namespace {

// Null before the controller exists or while it holds no unit; PlayerWeaponNode and the gauge both
// allow for that.
_2_UnitController* Player() {
  return _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
}

Node* PlayerWeaponNode(_2_UnitController* player) {
  _2_WeaponController* w = player ? player->Weapon.Get() : nullptr;
  return w ? w->node() : nullptr;
}

// The screen point of a world position through the manager's main camera; (0, 0, 0) without one.
Vec3 ScreenPoint(Vec3 world) {
  CameraControllerBase* controller =
      GameManager::Instance ? GameManager::Instance->MainCamera.Get() : nullptr;
  Camera* cam = controller ? controller->_theCamera() : nullptr;
  return cam ? cam->WorldToScreenPoint(world) : Vec3();
}

RectTransform* Rect(Node* n) {
  return n ? n->GetComponent<RectTransform>() : nullptr;
}

// A rank entry's score; an entry whose data has gone sorts last.
float RankScore(const Ref<_2_UnitUiData>& entry) {
  _2_UnitUiData* d = entry.Get();
  return d ? d->Score() : -1e30f;
}

}  // namespace

// Sorts Ranks by score, highest first, then writes the scores on the strips and slides each strip
// to the row of its new index.
void _2_GameManager::RefreshRankBox() {
  const size_t n = Ranks.size();
  if (n < 2) return;
  // An exchange sort, not a stable one: the order of equal scores is part of how the board looks.
  // Each entry's score is read once (the sort compares each pair, and nothing changes meanwhile).
  static std::vector<float> scores;
  scores.clear();
  for (size_t i = 0; i < n; ++i) scores.push_back(RankScore(Ranks[i]));
  // Equal scores are not swapped with each other, yet can still change order: A 5, B 5, C 9
  // becomes C, B, A, because C trades places with A.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (Ranks[j].Get() != Ranks[i].Get() && scores[j] > scores[i]) {
        std::swap(Ranks[i], Ranks[j]);
        // The scores move along with their entries, or later comparisons would use another entry's
        // value.
        std::swap(scores[i], scores[j]);
      }
  // While the strips are held, Ranks is already in its new order; just the texts and positions on
  // screen stay as they were.
  if (holdRankStrips_) return;

  for (size_t i = 0; i < n; ++i) {
    _2_UnitUiData* data = Ranks[i].Get();
    if (!data) continue;
    Node* strip = data->Ui.Get("Information", "RankStrip_Case");
    RectTransform* rt = Rect(strip);
    if (!rt) continue;
    if (Text* score = Public::GetChild<Text>(strip, "Score_Text")) score->SetText(data->Score_string());
    const Vec2 start = rt->anchoredPosition();
    // Row i hangs i strip heights below the top: with a height of 40, index 2 goes to y = -80.
    const Vec2 goal(0, -static_cast<float>(i) * rt->rect().height);
    const int id = data->Unit ? data->Unit->ID() : data->GetInstanceID();
    Ref<RectTransform> slide = rt;
    // The action's name carries the unit's id, so that strips slide independently. r is the time
    // left: 0.5 gives the start, 0 the goal.
    Public::keepTimeDoing(0.5f, std::to_string(id) + "RankRefresh", [slide, start, goal](float r) {
      if (RectTransform* s = slide.Get()) s->SetAnchoredPosition(Vec2::Lerp(goal, start, r / 0.5f));
    });
  }
}

// Scores and nodes are queued in pairs. Step 0 means no run is under way, so this one starts at
// once; at step 1 the value waits for the follow-up that the current run schedules.
void _2_GameManager::AddBonusScore(float Score, NodeRef TargetWay) {
  BonusScores.push_back(Score);
  BonuseScoreTransforms.push_back(TargetWay);
  if (steper.GetSteper("BonusScorePerformance", 0) == 0) BonusScorePerformance();
}

// Takes one score and its node off the queues, throws the number up as a text, and schedules the
// look at the next one.
void _2_GameManager::BonusScorePerformance() {
  Random& rnd = scene().random();
  Vec2 jumpOrigin;
  if (!BonuseScoreTransforms.empty() && BonuseScoreTransforms.front()) {
    Vec3 p = ScreenPoint(BonuseScoreTransforms.front()->position());
    jumpOrigin = {p.x, p.y};
  } else {
    // The kill's node has gone: the number jumps near the player's weapon instead.
    Node* weapon = PlayerWeaponNode(Player());
    Vec3 p = weapon ? ScreenPoint(weapon->position()) : Vec3();
    const int ox = rnd.Range(-48, 48);
    const int oy = rnd.Range(-16, 16);
    jumpOrigin = {p.x + static_cast<float>(ox), p.y + static_cast<float>(oy)};
  }

  Ref<Text> text;
  if (!BonusScores.empty()) {
    steper.AddSteper("BonusScorePerformance", 1, false);
    _1_ViceUiController* vice = _1_ViceUiController::Instance;
    Node* n = vice ? Public::Creat("Information", "BonusScore_Text",
                                   vice->sundries.Get("Prefab", "BonusScore_Text"), Vec3(1, 1, 1), false, 1,
                                   vice->sundries.Get("SceneObject", "BonusScore_Case"))
                   : nullptr;
    text = n ? n->GetComponent<Text>() : nullptr;
    if (Text* t = text.Get()) {
      t->SetText("+" + FormatF2(BonusScores.front()));
      t->SetColor(Rgba::White());
      t->SetFontSize(rnd.Range(24, 48));
    }
    BonusScores.erase(BonusScores.begin());
  }
  // Dropped together with its score, even when the node has gone, so that the next score meets its
  // own node.
  if (!BonuseScoreTransforms.empty()) BonuseScoreTransforms.erase(BonuseScoreTransforms.begin());
  if (!text) return;

  Scene* sc = &scene();
  const Rgba fadeFrom = sundries.GetColor("SkyBlue_0");
  // The delay, under 0.2 seconds or so, keeps numbers queued together from jumping in unison. The
  // text is held by Ref and looked up again, as it may have gone by then.
  Public::WaitTimeToDo(rnd.Range(0.0f, 0.2f), "", [sc, text, jumpOrigin, fadeFrom] {
    RectTransform* rt = text ? text->rectTransform() : nullptr;
    if (!rt) return;
    // An origin of exactly (0, 0), which ScreenPoint gives without a camera, means no known place:
    // the text jumps from where it stands.
    const Vec2 origin = jumpOrigin.Magnitude() > 0 ? jumpOrigin : rt->anchoredPosition();
    const float jump = sc->random().Range(0.2f, 0.3f);
    Ref<RectTransform> place = rt;
    Public::keepTimeDoing(
        jump, "",
        [place, origin, jump](float r) {
          // t is the time since the jump began. The height over the origin is 16 at t = 0, peaks
          // at 80 at t = 0.1 and is 16 again at t = 0.2; a jump of 0.3 seconds ends 176 below.
          const float t = jump - r;
          const float a = 10 * t - 0.5f;
          if (RectTransform* p = place.Get())
            p->SetAnchoredPosition({origin.x, origin.y + 640 * t - 64 * a * a + 32});
        },
        [text, fadeFrom] {
          // Started from the jump's end action, so the fade follows the landing. r falls from 1 to
          // 0, taking the colour from fadeFrom to clear.
          Public::keepTimeDoing(
              1.0f, "",
              [text, fadeFrom](float r) {
                if (Text* t = text.Get()) t->SetColor(Rgba::Lerp(Rgba::Clear(), fadeFrom, r));
              },
              [text] {
                if (Text* t = text.Get()) t->node()->SetActive(false);
              });
        });
  });

  // The rest of the queue at once, each value with its own text and delay.
  Public::WaitTimeToDo(0, "", [this] {
    // With two scores added in a row, the first runs at once and the second is found here; the run
    // after it finds the queue empty and returns the step to 0, so that a later AddBonusScore
    // starts afresh.
    if (BonusScores.empty()) steper.AddSteper("BonusScorePerformance", 0, false);
    if (steper.GetSteper("BonusScorePerformance", 0) == 1) BonusScorePerformance();
  });
}

// Lays the bar parallel to the weapon on screen, from the weapon's node to its "WeaponTop" joint,
// with the size written beside it.
void _2_GameManager::WeaponSizePerformance_1() {
  _1_ViceUiController* vice = _1_ViceUiController::Instance;
  _2_UnitController* player = Player();
  if (!vice || !player) return;
  Node* gauge = Public::GetChild(vice->node(), "WeaponSize_Case");
  Node* bar = Public::GetChild(gauge, "WeaponSize_Image");
  Node* label = Public::GetChild(gauge, "WeaponSize_Text");
  if (!bar || !label) return;
  if (player->isHorse) {
    bar->SetActive(false);
    label->SetActive(false);
    return;
  }
  bar->SetActive(true);
  label->SetActive(true);
  Node* weapon = PlayerWeaponNode(player);
  if (!weapon) return;
  const Vec3 ws = ScreenPoint(weapon->position());
  const Vec2 w(ws.x, ws.y);
  if (Text* t = label->GetComponent<Text>()) t->SetText(FormatF2(player->WeaponSize) + "M");
  ObjectPack* topJoint = player->Joints.Get("WeaponTop");
  Node* top = topJoint ? topJoint->gameObject.Get() : nullptr;
  RectTransform* barRect = Rect(bar);
  if (!top || !barRect) return;
  const Vec3 ts = ScreenPoint(top->position());
  const Vec2 d(ts.x - ws.x, ts.y - ws.y);
  // The weapon's direction turned a quarter clockwise, 32 long. For d = (0, 100) it is (32, 0):
  // the bar stands to the right of an upright weapon and is 100 tall.
  const Vec2 side = Vec2(d.y, -d.x).Normalized() * 32.0f;
  barRect->SetAnchoredPosition(w + side);
  // With both points on the same spot there is no direction, so the bar keeps its last turn.
  if (d.Magnitude() > 0) bar->SetUp(Vec3(d.x, d.y, 0));
  barRect->SetSizeDelta({barRect->sizeDelta().x, d.Magnitude()});
  if (RectTransform* lr = Rect(label)) {
    // The label's point lies beside the weapon; the text is laid out on the far side of that point
    // so that it never covers the blade, whichever way the blade points.
    const Vec2 away = side.Normalized();
    // With away = (1, 0) the pivot is (0, 0.5) and the text runs to the right of its point; with
    // (-1, 0) it is (1, 0.5) and the text runs to the left.
    lr->SetPivot({0.5f - 0.5f * away.x, 0.5f - 0.5f * away.y});
    if (Text* t = label->GetComponent<Text>()) lr->SetSizeDelta({t->preferredWidth() + 8, lr->sizeDelta().y});
    lr->SetAnchoredPosition(barRect->anchoredPosition() + d * 0.5f);
  }
  // The shadow otherwise follows in its own OnAfterFrame; syncing here, after the last change to
  // the label, gives it this text and place at once.
  if (auto* shade = label->GetComponent<TextShadow>()) shade->Sync();
}

}  // namespace morvane
