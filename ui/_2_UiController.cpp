#include "ui/_2_UiController.h"

#include "engine/core/Math.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/CoinMath.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"

namespace morvane {

_2_UiController* _2_UiController::Instance = nullptr;
MORVANE_REGISTER_COMPONENT(_2_UiController);

void _2_UiController::OnCreated() {
  Instance = this;
}
void _2_UiController::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void _2_UiController::OnFirstFrame() {
  ResetVirtualMoney(PlayerDataBase::Money());
}

int64_t _2_UiController::MoneyDiffer() const {
  return PlayerDataBase::Money() - MoneyTarget;
}

void _2_UiController::ResetVirtualMoney(int64_t Money) {
  VirtualMoney = Money;
  // The counting steps spread MoneyDiffer over the arrivals starting from VirtualMoney; a target
  // left behind by an earlier presentation would make the display overshoot the real coins.
  MoneyTarget = Money;
}

void _2_UiController::ShowSaveNotice(bool failing) {
  ObjectPack* base = uiPanels.Get("BasePanel");
  Node* notice = base ? Public::GetChild(base->gameObject.Get(), kSaveNoticeNode) : nullptr;
  if (!notice) return;
  if (failing)
    if (Text* t = notice->GetComponent<Text>())
      t->SetText(ZorevevBase::GetText("SaveFailed", "Your progress could not be saved"));
  notice->SetActive(failing);
}

void _2_UiController::SetMoneyPerformance(int64_t SectionCount) {
  if (MoneySectionCount <= 0)
    MoneySectionCount = SectionCount;
  else
    MoneySectionCount += SectionCount;
}

void _2_UiController::MoneyPerformance(Text* text) {
  if (MoneySectionCount < 2)
    MoneyTarget = PlayerDataBase::Money();
  else
    MoneyTarget = AddCoins(VirtualMoney, MoneyDiffer() / MoneySectionCount);
  --MoneySectionCount;
  const int64_t start = VirtualMoney;
  Ref<_2_UiController> self = this;
  Ref<Text> label = text;
  Public::keepTimeDoing(0.25f, "MoneyPerformance", [self, label, start](float r) {
    _2_UiController* ui = self.Get();
    if (!ui) return;
    if (r <= 0) {
      ui->VirtualMoney = ui->MoneyTarget;  // exact even where a float cannot hold the value
    } else {
      float v = Lerp(static_cast<float>(ui->MoneyTarget), static_cast<float>(start), Clamp01(r * 4));
      ui->VirtualMoney = CoinsOf(v);  // near the top of the range a float rounds past it
    }
    if (Text* t = label.Get()) t->SetText(FormatN0(ui->VirtualMoney));
  });
}

void _2_UiController::Reflect(Reflector& r) {
  r.Field("uiPanels", uiPanels);
  r.Field("sundries", sundries);
}

}  // namespace morvane
