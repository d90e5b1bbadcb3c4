// The round mode's flow: menu set-up, spawning the field, the continue drop, the clock and sky each
// frame, the end pose and the run to a mount (the settlement screen has a file of its own).
#include "core/_2_DefaultMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/EnemyAiData.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FileDataBase.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "world/CameraControllerBase.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_DefaultMode);

using namespace round_rules;
using round_access::Player;
using round_access::SetPlayerControl;

namespace {

/// Turns n about the axis through pivot by degrees, position and rotation alike.
void RotateAround(Node* n, Vec3 pivot, Vec3 axis, float degrees) {
  // The offset from the pivot is turned and added back, so the distance to it stays the same: half
  // a turn about the vertical takes an offset of (2, 0, 0) to (-2, 0, 0). Multiplying q from the
  // left turns the node about the world's axis rather than its own.
  Quat q = Quat::AngleAxis(degrees, axis);
  n->SetPosition(pivot + q * (n->position() - pivot));
  n->SetRotation(q * n->rotation());
}

}  // namespace

_2_GameManager* _2_DefaultMode::_gameManager() const {
  // Gives nullptr when gameManager is null or of another type; the methods of this class test the
  // result before using it.
  return dynamic_cast<_2_GameManager*>(gameManager);
}

void _2_DefaultMode::Reflect(Reflector& r) {
  r.Field("EnemyCount", EnemyCount);
  r.Field("_countDownTime", _countDownTime);
  r.Field("Level", Level);
  r.Field("LevelDistance", LevelDistance);
  r.Field("SkyBoxMaterial", SkyBoxMaterial);
}

// ---------------------------------------------------------------- menu

void _2_DefaultMode::InitGame() {
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  // Cleared before CreatScene runs: OnInitCreat adds bodies to this group, and clearing it
  // afterwards would drop those just registered.
  if (ObjectGroup* universe = gm->sundries.GetObjectGroup("Universe")) universe->Clear();
  Level = 0;
  // The menu shows the sky of level 0, not the space a last round may have left (the world fades
  // into the sky as it turns to space, which would leave the menu's camera a patch of ground).
  if (SkyBoxMaterial) SkyBoxMaterial->SetFloat("_Blend", 0);
  // Title art in the interface language.
  SystemLanguage lang = ZorevevBase::Instance ? ZorevevBase::Instance->_language() : SystemLanguage::English;
  bool chinese = lang == SystemLanguage::Chinese || lang == SystemLanguage::ChineseSimplified ||
                 lang == SystemLanguage::ChineseTraditional;
  // Simplified and Traditional Chinese share one set of sprites; other languages, and a missing
  // ZorevevBase, get the English one.
  const std::string L = chinese ? "Chinese" : "English";
  Node* menu = round_access::UiPanel("MenuPanel");
  auto putSprite = [&](const std::string& spriteName, const char* imageName) {
    SpriteRef s = gm->sundries.spriteTeam.Get(L, spriteName);
    if (!s || !menu) return;
    if (auto* img = Public::GetChild<Image>(menu, imageName)) img->SetSprite(s);
  };
  putSprite("TitleBackGround_" + gm->Map.MainMap.Name, "TitleBackGround_Image");
  putSprite("Title", "Title_Image");
  CreatScene();
}

void _2_DefaultMode::CreatScene() {
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  for (const ThingData& d : gm->Map.MainMap.ThingsData) {
    // The layer is found by the level's number as text, so Level 3 looks for the layer named "3".
    // OnKill reads the number back from that name. When no layer is found the things are still
    // created and keep the layer they have.
    const int layer = Layers::NameToLayer(std::to_string(d.Level));
    for (Node* thing : gm->CreatThings(d)) {
      if (!thing || layer < 0) continue;
      thing->VisitPreOrder([layer](Node* n) {
        if (n->activeInHierarchy()) n->SetLayer(layer);
      });
    }
  }
}

// ---------------------------------------------------------------- a round

void _2_DefaultMode::StartGame() {
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  Random& rnd = scene().random();
  if (auto* vice = round_access::UiSceneObject<Text>("ViceCountDownTime_Text")) vice->SetText("");
  _countDownTime = _2_PlayerData::AttributeTime();

  const DeviceClass device = round_access::Device();
  const int32_t n = OpponentCount(device, EnemyCount);
  _2_UnitController* P = Player();
  MapData& map = gm->Map.MainMap;
  std::vector<Rgba> usedColors;
  for (int32_t b = 0; b < n; ++b) {
    Node* spawn = map.creatPoint.Get();
    // One spawn node serves the whole field: it is turned for each opponent and its forward
    // direction times creatDistance gives the place, measured from the world's origin and not from
    // the node.
    if (spawn) spawn->SetRotation(Quat::Euler(0, SpawnYaw(b, EnemyCount, n), 0));
    Rgba color = DrawSpawnColor(gm->sundries.colorGroup.colorPacks, usedColors, rnd);
    Vec3 position;
    if (b == 0) {
      // The first opponent starts near the player so the round opens with a fight in view.
      position = (P ? P->node()->position() : Vec3::Zero()) + Public::GetRandomPos(4, 8, false);
    } else {
      position = (spawn ? spawn->forward() : Vec3::Forward()) * map.creatDistance;
    }
    // Colour, name, skin and weapon use the scene's one generator in this order. Moving a draw
    // gives the same seed a different field, which would spoil a comparison of two runs.
    const auto& names = FileDataBase::UserNames;
    std::string name = names.empty()
                           ? std::string()
                           : names[static_cast<size_t>(rnd.Range(0, static_cast<int>(names.size())))];
    auto& skins = gm->shop->unitGoodsGroup;
    // Both goods lists are indexed without a test for emptiness; CheckSceneContent reports a scene
    // where one is empty.
    int32_t skin = DrawSkinIndex(device, static_cast<int32_t>(skins.size()), rnd);
    _2_UnitController* unit =
        gm->CreatUnit(skins[static_cast<size_t>(skin)], position, color, name, true, true, true, true);
    if (!unit) continue;  // a skin without a template (the scene check at load refuses such scenes)
    auto& weapons = gm->shop->weaponGoodsGroup;
    const WeaponGoods& w = weapons[static_cast<size_t>(rnd.Range(0, static_cast<int>(weapons.size())))];
    gm->Map.SetWay(unit->node(), false);
    gm->UnitEnemyAiInit(unit);
    unit->Init(1, false, Vec3::Zero(), 0, 0.008f);
    if (ObjectData* wd = gm->WeaponDatas->GetObjectData(w.ID)) unit->SetWeapon(*wd, 1.0f, w.isRight);
    // The index tells apart two opponents that drew the same name: "Fox" as numbers 2 and 5 gives
    // "Fox2" and "Fox5".
    unit->node()->SetName(name + std::to_string(b));
    unit->node()->SetRotation(Quat::Euler(0, 180, 0));
  }
  if (P) gm->UnitAddRankUi(P, "", Rgba::Clear());
}

void _2_DefaultMode::ContinueGame() {
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  // The chosen skin, or the one being tried: a try lasts the whole round.
  UnitGoods* skin = gm->shop->lastUnitGoods && gm->shop->lastUnitGoods->isTryOn
                        ? gm->shop->lastUnitGoods
                        : gm->shop->GetUnitGood(_2_PlayerData::PlayerSelectUnitName());
  if (!skin) return;
  _2_UnitController* P = gm->ChangePlayerModel(*skin, false, Vec3::Zero());
  if (!P) return;
  Vec2 c = scene().random().insideUnitCircle() * 10.0f;
  P->node()->SetPosition({c.x, 0, c.y});
  P->Init(1, false, Vec3::Zero(), 0, 0.008f);
  SetPlayerControl(false);
  P->SetWeapon();
  P->Invincible(3);
  // The player drops back in from high above its landing point.
  Vec3 p = P->node()->position();
  Vec3 high{p.x, P->BodySize * 12.0f, p.z};
  Ref<_2_UnitController> ref = P;
  // r is the time left and runs from 1 down to 0, so the player starts at high and reaches the
  // ground at 0; at r = 0.5 it is halfway. x and z are read anew at each step, which keeps
  // sideways movement made during the drop.
  Public::keepTimeDoing(1.0f, "", [ref, high](float r) {
    _2_UnitController* u = ref.Get();
    if (!u) return;
    Vec3 cur = u->node()->position();
    u->node()->SetPosition(Vec3::Lerp({cur.x, 0, cur.z}, high, r));
    SetPlayerControl(true);
  });
}

void _2_DefaultMode::LifeGame() {
  if (!GameManager::Instance) return;
  const GameState state = GameManager::Instance->_gameState();
  if (state != GameState::Gaming && state != GameState::End) return;
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  const float dt = scene().time().deltaTime();

  // Tested before the frame's time is taken off, so the end comes one frame after the clock
  // crosses zero: 0.01 s less a frame of 0.02 s leaves -0.01, and the next call ends the round.
  // isRealEnd lets this happen once, although LifeGame keeps running in the End state.
  if (_countDownTime <= 0) {
    if (!gm->isRealEnd) {
      gm->isRealEnd = true;
      gm->ChangeGameState(GameState::End, "TimeOver");
    }
    _countDownTime = 0;
  } else if (state == GameState::Gaming) {
    _countDownTime -= dt;
    if (auto digit = BigCountDown(_countDownTime)) {
      if (auto* vice = round_access::UiSceneObject<Text>("ViceCountDownTime_Text")) {
        vice->SetText(digit->text);
        vice->SetFontSize(digit->fontSize);
      }
    }
  }
  if (auto* clock = round_access::UiSceneObject<Text>("CountDownTime_Text"))
    // The last frame of a round may overshoot below zero; the clock never shows "0:-1".
    clock->SetText(ClockText(std::max(_countDownTime, 0.0f)));

  CameraControllerBase* cam = gm->MainCamera.Get();
  const float s = cam ? cam->SizeMultiple : 1.0f;
  if (auto blend = SkyBlend(Level, LevelDistance, s))
    if (SkyBoxMaterial) SkyBoxMaterial->SetFloat("_Blend", *blend);
  if (Level == 0) return;
  SpinUniverse(dt);
}

void _2_DefaultMode::SpinUniverse(float dt) {
  _2_GameManager* gm = _gameManager();
  ObjectGroup* universe = gm ? gm->sundries.GetObjectGroup("Universe") : nullptr;
  if (!universe) return;
  Node* sun = nullptr;
  if (ObjectPack* p = universe->Get("Sun")) sun = p->gameObject.Get();
  if (!sun) return;
  const Vec3 pivot = sun->position();
  for (ObjectPack& p : universe->objectPacks) {
    if (p.Name == "Sun") continue;
    Node* body = p.gameObject.Get();
    UnitBase* unit = body ? body->GetComponent<UnitBase>() : nullptr;
    if (!unit) continue;
    // Direction.y serves as the angular speed in degrees per second: 30 with a frame of 0.02 s
    // turns the body by 0.6 degrees. The axis points down, so positive values turn it the opposite
    // way from a turn about up.
    RotateAround(body, pivot, {0, -1, 0}, dt * unit->Direction.y);
  }
}

void _2_DefaultMode::EndGame(std::function<void()> voidEvent) {
  (void)voidEvent;
  _2_UnitController* P = Player();
  // OnFall sets Hp to 0 and OnDead to -1, so a player who is down gets no closing pose.
  if (!P || P->Hp <= 0) return;
  P->_canAction(false);
  SetPlayerControl(false);
  P->FallHorse();
  Ref<_2_UnitController> ref = P;
  Public::WaitTimeToDo(0.1f, "", [ref] {
    if (_2_UnitController* u = ref.Get())
      if (Animator* an = u->_An()) an->Play("Dance");
  });
}

// ---------------------------------------------------------------- running to a mount

void _2_DefaultMode::FollowUnitAndRide(_2_UnitController* TargetUnit, _2_UnitController* SourceUnit,
                                       const std::string& Sign) {
  (void)Sign;
  _2_GameManager* gm = _gameManager();
  // TargetUnit may be null: the first step then finds no active target, stops the source and gives
  // it back its freedom to act.
  if (!gm || !SourceUnit || gm->isRealEnd) return;
  if (Animator* an = SourceUnit->_An()) {
    an->Play("WalkToAttack");
    an->SetBool("Defence", false);
  }
  const std::string key = std::to_string(SourceUnit->ID()) + "RunToNextHorse";
  // The entry doubles as the run's permit: as soon as it can no longer be found, the step below
  // ends the run. The source's ID keeps the runs of different units apart.
  SourceUnit->steper.AddSteper(key, 0, false);
  Ref<_2_UnitController> source = SourceUnit;
  Ref<_2_UnitController> target = TargetUnit;
  Ref<_2_DefaultMode> self = this;
  Public::keepTrueDoing(key, [source, target, key, self]() -> bool {
    _2_UnitController* S = source.Get();
    if (!S || !S->node()->activeInHierarchy()) return false;
    _2_UnitController* T = target.Get();
    const bool targetActive = T && T->node()->activeInHierarchy();
    if (targetActive && !S->isHorse && S->steper.FindSteper(key)) {
      Vec3 to = T->node()->position() - S->node()->position();
      if (to.Magnitude() > 0.5f) {
        Vec3 u = Public::GetUnitDirection(to);
        // Move takes the ground direction in x and y, so the world's z goes into the second place.
        S->Move({u.x, u.z, 0}, S->RealSpeed() * 5.0f, true);
        return true;
      }
    }
    // Arrived, the target is gone, or the run was cancelled.
    S->_isRealMove(false);
    if (targetActive) {
      if (auto* ai = T->node()->GetComponent<EnemyAiData>()) {
        ai->canAction = false;
        ai->SetRates({NumberPack("Idlw", 1, 0), NumberPack("RandomWalk", 1, 0)});
      }
      _2_DefaultMode* mode = self.Get();
      _2_GameManager* manager = mode ? mode->_gameManager() : nullptr;
      // A target that has a Keeper by the time the run ends is not taken over; the source just
      // stops.
      if (!T->Keeper && manager)
        manager->GetSlave(S, T);
      else
        S->StopMove();
    }
    S->StopMove();
    // Reached however the run ended, except when the source itself is gone or inactive, so a unit
    // is not left unable to act by a failed run.
    S->_canAction(true);
    return false;
  });
}

}  // namespace morvane
