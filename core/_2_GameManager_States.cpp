// The game manager's state machine: Menu, Gaming and End, and what each state does every frame.
#include <climits>
#include <cmath>
#include <cstdio>

#include "ai/_2_AiLogic.h"
#include "ai/_2_EnemyAiData.h"
#include "core/ManagerPanels.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using manager_panels::RewardedReady;
using manager_panels::ShowOnlyPanels;

GameManager* GameManager::Instance = nullptr;
_2_GameManager* _2_GameManager::Instance = nullptr;
bool _2_GameManager::devKeysEnabled = false;

MORVANE_REGISTER_COMPONENT(_2_GameManager);

using round_access::Player;
using round_access::SetPlayerControl;

namespace {

const bool kStatesMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>("StartGame", &_2_GameManager::StartGame);
  r.AddMethod<_2_GameManager>("TurnToMenu", &_2_GameManager::TurnToMenu);
  r.AddMethod<_2_GameManager>("ReLife", &_2_GameManager::ReLife);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------- state machine

void _2_GameManager::ChangeGameState(GameState next, const std::string& Msg) {
  if (next == gameState) return;
  ChangeGameCommon();
  // The panels have gone, and with them any dialog: none waits to pop up over another screen.
  DropDialogBoxes();
  switch (next) {
    case GameState::Menu:
      EnterMenu();
      break;
    case GameState::Gaming:
      EnterGaming();
      break;
    case GameState::End:
      EnterEnd(Msg);
      break;
    default:
      break;
  }
  GameState from = gameState;
  gameState = next;
  stateChanged.Invoke(from, next, Msg);
}

void _2_GameManager::StartGame() {
  ChangeGameState(GameState::Gaming, "");
}
void _2_GameManager::TurnToMenu() {
  ChangeGameState(GameState::Menu, "");
}

void _2_GameManager::ChangeGameCommon() {
  if (!_2_UiController::Instance) return;
  for (auto& p : _2_UiController::Instance->uiPanels.objectPacks)
    if (Node* n = p.gameObject.Get()) n->SetActive(false);
}

void _2_GameManager::ClearScene() {
  if (!Public::Instance) return;
  Public::DestroyClass("Flagment");
  Public::ClearClass("Thing");
}

void _2_GameManager::SetCameraStand(float Distance) {
  if (CameraControllerBase* c = MainCamera.Get()) c->SetSizeMultiple(Distance);
}

Node* _2_GameManager::Event(const std::string& Class, const std::string& Name) {
  return sundries.Get(Class, Name);
}

void _2_GameManager::EnterEnd(const std::string& Msg) {
  RaiseBestScore();
  if (AdsController::Instance) {
    if (AdsController::Instance->TAinstance) AdsController::Instance->TAinstance->SwitchBanner(false);
    AdsController::Instance->JudgeAvAdsReady();
  }
  if (ModeBase* mode = Map.mode()) mode->EndGame([] {});
  std::string reason = Msg;
  Public::WaitTimeToDo(2.0f, "RealEnd", [this, reason] { JudgeEndGameState(reason); });
}

void _2_GameManager::EnterGaming() {
  steper.AddSteper("Round", 1, true);
  ShowOnlyPanels({"GamingPanel", "BasePanel"});
  _2_UnitController* player = Player();
  if (player) {
    bool listed = false;
    for (auto& u : Units) listed = listed || u.Get() == player;
    if (!listed) Units.push_back(player);
  }
  if (Node* cam = sundries.Get("SceneObject", "Goods_Camera"))
    if (auto* c = cam->GetComponent<Camera>()) c->SetEnabled(false);
  HideShopPreviews();
  SetPlayerControl(true);
  if (player) SetCameraStand(player->WeaponSize * 0.5f + 1.2f - 0.5f);
  // The board's strips are laid out once, below, when the whole field is on it.
  holdRankStrips_ = true;
  if (isNewGame) {
    if (Public::Instance) Public::ClearGroup("UiObject", "RankStrip_Case");
    Ranks.clear();
    if (ModeBase* mode = Map.mode()) mode->StartGame();
    isNewGame = false;
  } else {
    if (ModeBase* mode = Map.mode()) mode->ContinueGame();
  }
  // Speed: the body that plays (the menu's, or the fresh one a continue brings) walks faster by
  // the upgrade. Bodies are pooled and go to opponents later, so each gets its own speed back
  // when the round is over (entering the menu).
  if (_2_UnitController* p = Player()) {
    bool raised = false;
    for (auto& [body, speed] : raisedSpeed_) raised = raised || body.Get() == p;
    if (!raised) {
      raisedSpeed_.emplace_back(p, p->Speed);
      p->Speed *= _2_PlayerData::AttributeEffect(AttributeType::Speed);
    }
  }
  if (player) UnitAddRankUi(player, "", Rgba(0, 0, 0, 0));
  if (ModeBase* mode = Map.mode()) mode->InGame();
  holdRankStrips_ = false;
  RefreshRankBox();
}

void _2_GameManager::EnterMenu() {
  menuEnteredFrame_ = scene().time().frameCount();
  sceneryListed_ = false;
  Random& rnd = scene().random();
  if (Node* cam = sundries.Get("SceneObject", "Goods_Camera"))
    if (auto* c = cam->GetComponent<Camera>()) c->SetEnabled(true);
  steper.AddSteper("ShowAdsNow", rnd.Range(0, 3), false);
  if (AdsController::Instance) AdsController::Instance->JudgeAvAdsReady();
  if (_2_UnitController* p = Player()) p->RewardSpeedBuff = 1;
  for (size_t i = 0; i < Units.size(); ++i)
    if (_2_UnitController* u = Units[i].Get(); u && u->HorseUnit) u->FallHorse();
  for (auto& [body, speed] : raisedSpeed_)
    if (_2_UnitController* u = body.Get()) u->Speed = speed;
  raisedSpeed_.clear();
  ThingsCount = 0;
  ClearScene();
  isRealEnd = false;
  canRelife = true;
  isNewGame = true;
  SetCameraStand(1);
  // Music: a random track from the start.
  if (!Bgms.empty()) {
    if (AudioSource* bgm = BgmSource.Get()) {
      bgm->clip = Bgms[rnd.Range(0, static_cast<int>(Bgms.size()))];
      bgm->Play();
    }
  }
  ShowOnlyPanels({"MenuPanel", "PublicPanel", "BasePanel"});
  if (Node* panel = sundries.Get("SceneObject", "UiModelPanel")) panel->SetActive(true);
  // 9, 10. The strip closed, every try-on ended, the shop's sheet closed and its tab rebuilt, the
  // offers dressed, and the day's sign-in.
  CloseOptionStrip(true);
  ShopWriteData(true);
  HideShopCase();
  RefreshShop(shop->shopType, true);
  RefreshAdsAttribute();
  RefreshRightEffect();
  OfferDailySignIn();
  // Hint pointers: at most one, on one Menu entry in five.
  if (_2_UiController::Instance) {
    Node* hand0 = _2_UiController::Instance->sundries.Get("SceneObject", "Hand_0");
    Node* hand1 = _2_UiController::Instance->sundries.Get("SceneObject", "Hand_1");
    if (hand0) hand0->SetActive(false);
    if (hand1) hand1->SetActive(false);
    bool ready = RewardedReady();
    int64_t money = PlayerDataBase::Instance ? PlayerDataBase::Instance->Data->Money : 0;
    if ((ready || money >= _2_PlayerData::AttributeTimeNeedPay()) && rnd.Range(0, 5) == 0) {
      int d = ready ? rnd.Range(0, 2) : 1;
      if (Node* h = d == 0 ? hand0 : hand1) h->SetActive(true);
    }
  }
  // 12. Every third round, while a video is ready, a skin to try for one round.
  if (RewardedReady() && steper.FindSteper("Round") && steper.GetSteper("Round", 0) % 3 == 0)
    OfferTryOnceSkin();
  // The map and its mode.
  if (MapData* m = Map.GetActiveMap()) {
    MapData chosen = *m;
    ChangeMap(chosen);
  }
  if (ModeBase* mode = Map.mode()) mode->InitGame();
  if (Public::Instance) Public::ClearClass("Unit");
  Units.clear();
  Ranks.clear();
  Enemys.clear();
  // A fresh body in the chosen skins: the last round's body went back to the pool with the rest.
  ReapplySelectedSkins();
  if (_2_UnitController* p = Player()) {
    p->Init(1, false, {0, 0, 0}, 0, 0.008f);
    RefreshPlayerName();
    // Strong: the round starts with a longer blade (the showcase shows it already).
    const float size = _2_PlayerData::AttributeEffect(AttributeType::Strong);
    WeaponGoods* g = shop->GetWeaponGood(_2_PlayerData::PlayerSelectWeaponName());
    if (g) {
      if (const ObjectData* w = WeaponDatas->GetObjectData(g->ID)) p->SetWeapon(*w, size, g->isRight);
    } else if (const ObjectData* w = WeaponDatas->GetObjectData(0)) {
      p->SetWeapon(*w, size, false);
    }
  }
  SetPlayerControl(false);
}

// ---------------------------------------------------------------- per frame

void _2_GameManager::WorkingGameState() {
  if (gameState == GameState::Gaming || gameState == GameState::End) {
    // Index loop over the current length: a unit's upkeep may add units.
    for (size_t i = 0; i < Units.size(); ++i) {
      _2_UnitController* u = Units[i].Get();
      if (!u || u->Hp < 0) continue;
      UpdateUnitAttachments(u);
      u->Life();
    }
    if (AiLogicBase::Instance)
      for (size_t i = 0; i < Enemys.size(); ++i)
        if (_2_EnemyAiData* e = Enemys[i].Get()) AiLogicBase::Instance->AiLogic(e);
  }
  if (gameState == GameState::Menu) {
    if (scene().input().GetPointerUp(Input::kPrimary) && _2_UiController::Instance) {
      for (const char* h : {"Hand_0", "Hand_1"})
        if (Node* n = _2_UiController::Instance->sundries.Get("SceneObject", h)) n->SetActive(false);
    }
    if (_2_UnitController* p = Player()) {
      UpdateMenuAttachments();
      p->Life();
    }
    // Not in the frame that entered the menu, which has the menu's own set-up to do, nor in the
    // next two, whose physics takes in the scenery that set-up made.
    if (scene().time().frameCount() > menuEnteredFrame_ + 2 && PrepareRoundPieces()) ReadSceneryAhead();
  }
  if (ModeBase* mode = Map.mode()) mode->LifeGame();
}

}  // namespace morvane
