// The round mode's settlement screen with its staged reveal.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/RoundAccess.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/ui/Text.h"
#include "framework/ZorevevBase.h"
#include "progression/CoinMath.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "ui/_2_UnitUiData.h"

namespace morvane {

using namespace round_rules;
using round_access::Player;
using round_access::SetPlayerControl;

namespace {

// Runs the end-of-round screen: it shows the settlement board, fills one row per planned rank,
// pays the player and then reveals everything in stages. PlanSettlement turns the manager's Ranks
// into rows, and both the texts and the payout follow that plan. The coins are booked at once
// through GetMoney, while timed callbacks later open the rows, run the manager's PerformanceAction
// and finally open the buttons. Those callbacks hold node and mode references instead of rank
// entries, because Ranks is emptied before the first of them is due.
bool AdsAcceptAllowed() {
  bool ready = AdsController::Instance && AdsController::Instance->isAvAdsReady;
  bool editor = ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor;
  return ready && !editor;
}

}  // namespace

// ---------------------------------------------------------------- settlement

void _2_DefaultMode::SettlementGame(std::string Msg) {
  _2_GameManager* gm = _gameManager();
  if (!gm) return;
  Public::ClearClass("UiObject");
  Node* root = round_access::UiRoot();
  if (!root) return;
  Public::OpenOnlyChilds(root, {"EndPanel", "PublicPanel", "BasePanel"});
  Node* endPanel = round_access::UiPanel("EndPanel");
  if (!endPanel) return;
  Public::OpenOnlyChilds(endPanel, {"Default_Settlement_Case", "Background_Image"});
  Node* board = Public::GetChild(endPanel, "Default_Settlement_Case");
  if (!board) return;
  if (auto* title = Public::GetChild<Text>(board, "Title_Text"))
    title->SetText(ZorevevBase::GetText(Msg, "Game Over"));

  _2_UnitController* P = Player();
  std::vector<bool> isPlayer;
  // One flag per entry, in the order of Ranks, so that row.entry can index Ranks later. A null
  // entry, or a missing player, counts as not the player.
  for (auto& entry : gm->Ranks) isPlayer.push_back(entry && P && entry->Unit.Get() == P);
  const SettlementPlan plan = PlanSettlement(isPlayer);

  Node* rankCase = Public::GetChild(board, "Rank_Case");
  // Last early return: past this point the payout and the clearing of Ranks run, whereas a missing
  // text or image below only skips its own part.
  if (!rankCase) return;
  // Zero width hides every strip, including those beyond the plan's count, which no callback opens
  // again.
  for (int i = 0; i < rankCase->childCount(); ++i) rankCase->GetChild(i)->SetLocalScale({0, 1, 1});
  auto rowNode = [rankCase](int32_t i) -> Node* {
    return i < rankCase->childCount() ? rankCase->GetChild(i) : nullptr;
  };

  const std::string metre = ZorevevBase::GetText("Metre", "M");
  for (const SettlementRow& row : plan.rows) {
    Node* rn = rowNode(row.row);
    // The strip index and the rank entry are separate numbers in the plan; swapping them would put
    // a rider's name on another strip.
    _2_UnitUiData* entry = gm->Ranks[static_cast<size_t>(row.entry)].Get();
    if (!rn || !entry) continue;
    if (auto* name = Public::GetChild<Text>(rn, "Name_Text")) {
      name->SetColor(row.isPlayer ? Rgba{1, 0.9215686f, 0.0156863f, 1} : Rgba::White());
      name->SetText(entry->UserName);
    }
    // An empty number leaves the strip's existing text in place.
    if (!row.numberText.empty())
      if (auto* number = Public::GetChild<Text>(rn, "Number_Text")) number->SetText(row.numberText);
    if (auto* explain = Public::GetChild<Text>(rn, "Explain_Text")) {
      char buf[48];
      // Three decimals, so a score of 12.34 reads "12.340" followed by the metre text.
      std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(entry->Score()));
      explain->SetText(buf + metre);
    }
  }

  // The payout grows with what the next purchases cost, so a round always buys a share of one.
  const int64_t S = static_cast<int64_t>(_2_PlayerData::AttributeTimeNeedPay()) +
                    static_cast<int64_t>(gm->steper.GetSteper("UnitNextSkinPrice", 0)) +
                    static_cast<int64_t>(gm->steper.GetSteper("WeaponNextSkinPrice", 0));
  const float m = PayoutFactor(plan.PlayerRank, scene().random());
  // S is summed in 64 bits, so three large prices cannot overflow before the factor applies.
  const int64_t C = Payout(S, m);
  const int64_t tripled = MultiplyCoins(C, 3);
  // AdsGetMoney reads this counter when it is called with 0. A zero product leaves the counter
  // untouched.
  if (tripled != 0) gm->steper.AddSteper("AdsGetMonyValue", CoinsAsInt32(tripled), false);
  for (int32_t i = 0; i < plan.RankCaseCount; ++i) {
    Node* rn = rowNode(i);
    Node* gain = rn ? Public::GetChild(rn, "GainMoney_Text") : nullptr;
    if (!gain) continue;
    gain->SetActive(i == plan.PlayerRank);
    if (i == plan.PlayerRank)
      if (auto* t = gain->GetComponent<Text>()) t->SetText(std::to_string(C));
  }
  Node* playerRow = rowNode(plan.PlayerRank);
  // The false holds back the coin flight until PerformanceAction runs, which the reveal does once
  // the player's strip is open.
  gm->GetMoney(C, playerRow ? Public::GetChild(playerRow, "Coin_Image") : nullptr, false);

  // Staged reveal: the rows open one after another, then the controls.
  const int32_t count = plan.RankCaseCount;
  const int32_t playerRank = plan.PlayerRank;
  std::vector<NodeRef> rows;
  // Missing strips are stored as null so that positions still match playerRank.
  for (int32_t i = 0; i < count; ++i) rows.push_back(rowNode(i));
  Ref<_2_DefaultMode> self = this;
  Public::WaitTimeToDo(0.5f, "RankCasePerformance", [rows, playerRank, self] {
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
      NodeRef row = rows[static_cast<size_t>(i)];
      const std::string suffix = std::to_string(i);
      Public::WaitTimeToDo(static_cast<float>(i) * 0.1f, "RankStripPerformance_0" + suffix,
                           [row, i, suffix, playerRank, self] {
                             Public::keepTimeDoing(
                                 0.2f, "RankStripPerformance_1" + suffix,
                                 [row](float r) {
                                   if (Node* n = row.Get()) n->SetLocalScale(RowScale(r));
                                 },
                                 [i, playerRank, self] {
                                   if (i != playerRank) return;
                                   _2_DefaultMode* mode = self.Get();
                                   _2_GameManager* manager = mode ? mode->_gameManager() : nullptr;
                                   if (manager && manager->PerformanceAction) manager->PerformanceAction();
                                 });
                           });
    }
  });

  Node* buttons = Public::GetChild(board, "Buttons_Case");
  if (buttons) {
    for (int k = 0; k < buttons->childCount(); ++k) buttons->GetChild(k)->SetLocalScale(Vec3::Zero());
    NodeRef buttonsRef = buttons;
    // The last strip finishes at count * 0.1 + 0.6 s, and the buttons follow 0.2 s later. With 5
    // rows that is 1.1 s and 1.3 s.
    const float wait = static_cast<float>(count) * 0.1f + 0.3f + 0.5f;
    Public::WaitTimeToDo(wait, "ButtonsCasePerformance", [buttonsRef] {
      Node* case_ = buttonsRef.Get();
      if (!case_) return;
      // Checked when the buttons open, so an ad that became ready during the reveal still counts.
      const bool adsAllowed = AdsAcceptAllowed();
      for (int k = 0; k < case_->childCount(); ++k) {
        NodeRef child = case_->GetChild(k);
        // A hidden control keeps its slot, so the ones after it open at their usual time.
        if (child->name() == "AdsAccept_Button" && !adsAllowed) continue;
        const std::string suffix = std::to_string(k);
        Public::WaitTimeToDo(
            static_cast<float>(k) * 0.35f, "ButtonsCasePerformance_0" + suffix, [child, suffix] {
              Public::keepTimeDoing(0.2f, "ButtonsCasePerformance_1" + suffix, [child](float r) {
                if (Node* n = child.Get()) n->SetLocalScale(ButtonScale(r));
              });
            });
      }
    });
  }
  gm->Ranks.clear();
}

}  // namespace morvane
