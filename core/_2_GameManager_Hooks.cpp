// The manager's hooks: creation, the first frame's start-up (wiring, saved options, the shop, the
// first Menu), the frame counter and the developer keys.
#include <climits>
#include <cmath>
#include <cstdio>

#include "ai/_2_AiLogic.h"
#include "core/ManagerPanels.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/FileDataBase.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using round_access::UiRoot;

using round_access::Player;

namespace manager_panels {

void ShowOnlyPanels(std::vector<std::string> names) {
  if (Node* root = UiRoot()) Public::OpenOnlyChilds(root, names);
}

bool RewardedReady() {
  return AdsController::Instance && AdsController::Instance->isAvAdsReady;
}

bool IsEditorPlatform() {
  return ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor;
}

}  // namespace manager_panels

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

}  // namespace morvane
