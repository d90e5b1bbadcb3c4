// The game manager's life cycle and state machine: start-up, Menu, Gaming, End, the continue offer
// and the settlement.
#include <climits>
#include <cmath>
#include <cstdio>

#include "ai/AiLogicBase.h"
#include "ai/_2_AiLogic.h"
#include "ai/_2_EnemyAiData.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/FileDataBase.h"
#include "framework/ObjectDatas.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/Goods.h"
#include "progression/SignInGroup.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "ui/_2_UiController.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "world/CameraControllerBase.h"
#include "world/ModeBase.h"

namespace morvane {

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

Node* UiRoot() {
  return _2_UiController::Instance ? _2_UiController::Instance->node() : nullptr;
}

void ShowOnlyPanels(std::vector<std::string> names) {
  if (Node* root = UiRoot()) Public::OpenOnlyChilds(root, names);
}

bool RewardedReady() {
  return AdsController::Instance && AdsController::Instance->isAvAdsReady;
}

bool IsEditorPlatform() {
  return ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor;
}

}  // namespace

// ---------------------------------------------------------------- base

void GameManager::OnCreated() {
  Instance = this;
  CameraControllerBase::BecomeMainCamera = [this](CameraControllerBase* camera, bool replace) {
    if (replace || !MainCamera) MainCamera = camera;
  };
}
void GameManager::OnDestroyed() {
  if (Instance != this) return;
  Instance = nullptr;
  CameraControllerBase::BecomeMainCamera = nullptr;
}

void GameManager::Reflect(Reflector& r) {
  r.Field("sundries", sundries);
  r.Field("Map", Map);
  r.Field("steper", steper);
  r.Field("isShake", isShake);
}

// ---------------------------------------------------------------- hooks

void _2_GameManager::OnCreated() {
  GameManager::OnCreated();
  Instance = this;
  _2_AiLogic::managerUnits = [this] { return &Units; };
  scene().time().SetTimeScale(1);
}

void _2_GameManager::OnDestroyed() {
  // The coin notice is static: a manager that has gone must not be called by the next scene's coins.
  for (HandlerToken t : moneyTokens_) PlayerDataBase::changeMoney.Unsubscribe(t);
  moneyTokens_.clear();
  if (Public::Instance) {
    Public::Instance->event_UnitAndUnit.Unsubscribe(eventToken_);
    Public::Instance->event_getSundries.Unsubscribe(lookupToken_);
  }
  if (Instance == this) {
    Instance = nullptr;
    _2_AiLogic::managerUnits = nullptr;
  }
  GameManager::OnDestroyed();
}

void _2_GameManager::WireSubsystems() {
  if (AdsController::Instance) AdsController::Instance->BestScore = &PlayerDataBase::BestScore;
  if (_2_PlayerData::Instance)
    _2_PlayerData::Instance->saveNoticeView = [](bool failing) {
      if (_2_UiController::Instance) _2_UiController::Instance->ShowSaveNotice(failing);
    };
}

void _2_GameManager::OnFirstFrame() {
  WireSubsystems();
  // 1. Interface scaling by device shape.
  if (Node* root = UiRoot()) {
    if (auto* scaler = root->GetComponent<CanvasScaler>()) {
      auto shape = ZorevevBase::Instance ? ZorevevBase::Instance->_aspectRatio() : AspectRatio::Auto;
      if (shape == AspectRatio::Pad) scaler->SetMatchWidthOrHeight(1);
      if (shape == AspectRatio::Phone) scaler->SetMatchWidthOrHeight(0);
    }
  }
  // 2. Phone shake is on by default on iPhones only (a saved choice overrides it once loaded).
  ChangeShakePhone(ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::IOS);
  // 3. The manager's handler runs before the mode's, which the map change adds later.
  if (Public::Instance) {
    eventToken_ = Public::Instance->event_UnitAndUnit.Subscribe(
        [this](const std::string& name, UnitBase* t, UnitBase* s, BoxedValue v) { Event(name, t, s, v); });
    lookupToken_ = Public::Instance->event_getSundries.Subscribe(
        [this](const std::string& c, const std::string& n) -> Node* { return Event(c, n); });
  }
  // 4, 5.
  FileDataBase::LoadUserNames();
  if (_2_PlayerData::Instance) _2_PlayerData::Instance->Load();
  ApplySavedOptions();
  // 6, 7. The shop's bookkeeping; the open tab and the upgrade buttons follow the coins.
  ShopWriteData(false);
  moneyTokens_.push_back(PlayerDataBase::changeMoney.Subscribe([this] { RefreshShop(); }));
  moneyTokens_.push_back(PlayerDataBase::changeMoney.Subscribe([this] { RefreshAttribute(); }));
  moneyTokens_.push_back(PlayerDataBase::changeMoney.Subscribe([this] { RefreshTimeAttribute(); }));
  // 8.
  RefreshMoney();
  // 9.
  RefreshShop(Shop::SkinType::WeaponSkin, true);
  RefreshShop(Shop::SkinType::UnitSkin, true);
  OpenShop(Shop::SkinType::UnitSkin, false);
  // 10. The chosen skins dress the player's first body (the starting ones when the record's
  // choice is no skin of this shop).
  SelectPlayerSkin(ChosenUnitGoods(), nullptr, true);
  SelectPlayerWeaponSkin(ChosenWeaponGoods(), nullptr, true);
  // 11, 12.
  ChangeGameState(GameState::Menu, "");
  RefreshAttribute();
  // 13. Tall screens move the coin box and the rank board down.
  const ScreenInfo& screen = scene().screen();
  if (screen.width > 0 && screen.height / screen.width >= 2 && _2_UiController::Instance) {
    auto moveDown = [](Node* panel, const char* name) {
      if (!panel) return;
      if (Node* n = Public::GetChild(panel, name)) {
        if (auto* rt = n->GetComponent<RectTransform>()) {
          Vec2 p = rt->anchoredPosition();
          rt->SetAnchoredPosition({p.x, p.y - 96});
        }
      }
    };
    moveDown(_2_UiController::Instance->uiPanels.Get("PublicPanel")
                 ? _2_UiController::Instance->uiPanels.Get("PublicPanel")->gameObject.Get()
                 : nullptr,
             "MoneyData_Case");
    moveDown(_2_UiController::Instance->uiPanels.Get("GamingPanel")
                 ? _2_UiController::Instance->uiPanels.Get("GamingPanel")->gameObject.Get()
                 : nullptr,
             "Rank_Case");
  }
}

void _2_GameManager::OnFrame() {
  // Frame counter.
  ++FpsNumber;
  FpsTime += scene().time().deltaTime();
  if (FpsTime > 1.0f) {
    if (auto* t = sundries.Get<Text>("Temporary", "Fps_Text")) t->SetText(std::to_string(FpsNumber));
    FpsNumber = 0;
    FpsTime = 0;
  }
  if (devKeysEnabled) DeveloperKeys();
  WorkingGameState();
}

void _2_GameManager::OnAfterFrame() {
  WeaponSizePerformance_1();
}

void _2_GameManager::OnPauseChanged(bool paused) {
  if (!paused && AdsController::Instance) AdsController::Instance->JudgeAvAdsReady();
}

void _2_GameManager::DeveloperKeys() {
  Input& in = scene().input();
  if (!in.hasKeyboard()) return;
  // Keys 1 to 4 put the player in one of the first unit skins with a weapon to match: 1 in place,
  // 2 to 4 at a place of the spawn circle.
  if (shop->unitGoodsGroup.size() >= 4 && WeaponDatas->objectDatas.size() >= 4) {
    if (in.GetKeyDown(Key::Alpha1))
      if (_2_UnitController* p = Player()) {
        _2_UnitController* n =
            UnitChangeModel(p, shop->unitGoodsGroup[1], false, false, true, true, true, true);
        if (n && _2_PlayerController::Instance) _2_PlayerController::Instance->Unit = n;
        if (n)
          if (const ObjectData* w = WeaponDatas->GetObjectData(0)) n->SetWeapon(*w, 1.0f, false);
      }
    const Key keys[] = {Key::Alpha2, Key::Alpha3, Key::Alpha4};
    for (int k = 0; k < 3; ++k) {
      if (!in.GetKeyDown(keys[k])) continue;
      _2_UnitController* n =
          ChangePlayerModel(shop->unitGoodsGroup[static_cast<size_t>(k + 1)], true, Vec3::Zero());
      if (!n) continue;
      UnitSetPosition(n, 4, k + 2);
      if (const ObjectData* w = WeaponDatas->GetObjectData(k + 1)) n->SetWeapon(*w, 1.0f, false);
    }
  }
  // N: a skin to try, whatever the round and the video.
  if (in.GetKeyDown(Key::N)) OfferTryOnceSkin();
  int64_t prices = int64_t{_2_PlayerData::AttributeTimeNeedPay()} + steper.GetSteper("UnitNextSkinPrice", 0) +
                   steper.GetSteper("WeaponNextSkinPrice", 0);
  if (in.GetKeyDown(Key::Equals)) {
    auto coins = static_cast<int64_t>(static_cast<float>(prices) * 0.5f * 0.1f);
    Node* from = _2_UiController::Instance
                     ? _2_UiController::Instance->uiPanels.Get("PublicPanel")
                           ? _2_UiController::Instance->uiPanels.Get("PublicPanel")->gameObject.Get()
                           : nullptr
                     : nullptr;
    GetMoney(coins, from, true);
  }
  if (in.GetKeyDown(Key::Minus)) PayMoney(55);
  _2_UnitController* p = Player();
  if (p && in.GetKeyDown(Key::Alpha7)) p->SetWeapon(p->WeaponSize + 5);
  if (p && in.GetKeyDown(Key::Alpha8)) p->SetWeapon(p->WeaponSize - 0.5f);
  if (in.GetKeyDown(Key::E) && !Units.empty())
    if (_2_UnitController* u = Units[0].Get(); u && u->HorseUnit) u->FallHorse();
  if (in.GetKeyDown(Key::F1)) PlayerDataBase::ResetData();
}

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
  RefreshRankBox();
}

void _2_GameManager::EnterMenu() {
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

// ---------------------------------------------------------------- end of a round

int32_t _2_GameManager::ScoreOfWeapon(float WeaponSize) {
  const double hundredths = static_cast<double>(WeaponSize) * 100.0;
  if (!(hundredths > 0)) return 0;  // NaN and shrunk blades score nothing
  if (hundredths >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(std::llround(hundredths));
}

void _2_GameManager::RaiseBestScore() {
  _2_UnitController* p = Player();
  DataBase* record = PlayerDataBase::_Data();
  if (!p || !record) return;
  const int32_t score = ScoreOfWeapon(p->WeaponSize);
  if (score <= record->BestScore) return;
  record->BestScore = score;
  if (PlayerDataBase::Instance) PlayerDataBase::Instance->Save();
  if (AdsController::Instance) AdsController::Instance->UpLoadRank();
}

void _2_GameManager::JudgeEndGameState(const std::string& Msg) {
  if (!canRelife || isRealEnd || (!RewardedReady() && !IsEditorPlatform())) {
    SettlementGame(Msg);
    return;
  }
  steper.AddSteper("isTurnToSettlement", 0, false);
  OpenReLifePanel();
}

void _2_GameManager::OpenReLifePanel() {
  canRelife = false;
  ShowOnlyPanels({"EndPanel", "BasePanel"});
  Node* endPanel = UiRoot() ? UiRoot()->Find("EndPanel") : nullptr;
  if (!endPanel) return;
  Node* relife = Public::OpenOnlyChilds(endPanel, {"Relife_Case", "Background_Image"});
  if (!relife) relife = endPanel->Find("Relife_Case");
  if (!relife) return;
  Ref<Image> strip = Public::GetChild<Image>(relife, "ProgressStrip_Image");
  NodeRef button = Public::GetChild(relife, "Continue_Button");
  Ref<Text> text = Public::GetChild<Text>(relife, "CountDownTime_Text");
  if (Node* b = button.Get()) b->SetActive(false);
  Public::keepTimeDoing(
      10.0f, "ReLifeCountDown",
      [strip, text](float r) {
        if (Image* s = strip.Get()) s->SetFillAmount(r / 10.0f);
        if (Text* t = text.Get()) t->SetText(std::to_string(static_cast<int>(r)));
      },
      [this, text] {
        if (steper.GetSteper("isTurnToSettlement", 0) == 0)
          if (ModeBase* mode = Map.mode()) mode->SettlementGame("");
        if (Text* t = text.Get()) t->SetText("0");
      });
  Public::WaitTimeToDo(1.5f, "", [button] {
    if (Node* b = button.Get()) b->SetActive(true);
  });
}

void _2_GameManager::ReLife() {
  steper.AddSteper("isTurnToSettlement", 1, false);
  AdsController* ads = AdsController::Instance;
  if (!ads) {
    // No one to ask for the reward: it is granted, as the controller would grant it at once.
    ChangeGameState(GameState::Gaming, "");
    return;
  }
  ads->AdsRewardCallBack = [this] { ChangeGameState(GameState::Gaming, ""); };
  ads->AdsStopCallBack = [this] {
    if (ModeBase* mode = Map.mode()) mode->SettlementGame("");
  };
  ads->SetGift("");
}

void _2_GameManager::SettlementGame(const std::string& Msg) {
  if (Public::Instance) Public::ClearClass("UiObject");
  if (ModeBase* mode = Map.mode()) mode->SettlementGame(Msg);
  if (Public::Instance) Public::StopIE("ReLifeCountDown", ToDoType::KeepTimeToDO);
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
  }
  if (ModeBase* mode = Map.mode()) mode->LifeGame();
}

}  // namespace morvane
