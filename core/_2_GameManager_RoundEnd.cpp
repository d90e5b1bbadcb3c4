// The end of a round: the score, the continue offer, the settlement.
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/ManagerPanels.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"

namespace morvane {

using manager_panels::IsEditorPlatform;
using manager_panels::RewardedReady;
using manager_panels::ShowOnlyPanels;
using round_access::UiRoot;

using round_access::Player;

// ---------------------------------------------------------------- end of a round

int32_t _2_GameManager::ScoreOfWeapon(float WeaponSize) {
  // Hundredths of the size, rounded to the nearest: 1.25 gives 125 and 1.234 gives 123.
  const double hundredths = static_cast<double>(WeaponSize) * 100.0;
  if (!(hundredths > 0)) return 0;  // NaN and shrunk blades score nothing
  // Tested before the cast, whose type holds nothing larger; an infinite size ends here too.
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
  // A continue needs canRelife still set, isRealEnd clear, and either a rewarded video ready or
  // the editor. OpenReLifePanel clears canRelife and EnterMenu sets it, so a second end before the
  // menu settles at once.
  if (!canRelife || isRealEnd || (!RewardedReady() && !IsEditorPlatform())) {
    SettlementGame(Msg);
    return;
  }
  // At 0 the countdown settles the round when it runs out; ReLife writes 1 to hold that off. The
  // reset has to come before the panel starts the countdown.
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
  // With 7.6 seconds left the strip is filled to 0.76 and the text, cut to a whole number, reads
  // 7.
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
  // Written before the video is asked for, so a countdown that runs out meanwhile does not settle
  // the round.
  steper.AddSteper("isTurnToSettlement", 1, false);
  AdsController* ads = AdsController::Instance;
  if (!ads) {
    // No one to ask for the reward: it is granted, as the controller would grant it at once.
    ChangeGameState(GameState::Gaming, "");
    return;
  }
  // Both callbacks are in place before SetGift is called. Once a round has begun isNewGame is
  // false, so the change to Gaming continues that round instead of starting a new one.
  ads->AdsRewardCallBack = [this] { ChangeGameState(GameState::Gaming, ""); };
  ads->AdsStopCallBack = [this] {
    if (ModeBase* mode = Map.mode()) mode->SettlementGame("");
  };
  ads->SetGift("");
}

void _2_GameManager::SettlementGame(const std::string& Msg) {
  if (Public::Instance) Public::ClearClass("UiObject");
  if (ModeBase* mode = Map.mode()) mode->SettlementGame(Msg);
  // The name must match the one OpenReLifePanel gives to keepTimeDoing, or the countdown would run
  // on after the settlement.
  if (Public::Instance) Public::StopIE("ReLifeCountDown", ToDoType::KeepTimeToDO);
}

}  // namespace morvane
