// Wearing skins: the player's body and blade take the chosen look, and the shop's buttons (when
// the shop has made them) show which skin is in use.
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {

// A skin button's "Use_Image" and the caption under it: white "Select" when the skin is free to
// choose, clear "Using" when it is worn.
void DressButton(const Goods* goods, bool inUse) {
  if (!goods) return;
  Button* b = goods->button.Get();
  Node* use = b ? Public::GetChild(b->node(), "Use_Image") : nullptr;
  if (!use) return;
  if (auto* img = use->GetComponent<Image>()) img->SetColor(inUse ? Rgba::Clear() : Rgba::White());
  if (auto* text = Public::GetChild<Text>(use, "Text"))
    text->SetText(inUse ? ZorevevBase::GetText("Skin_Button_Used", "Using")
                        : ZorevevBase::GetText("Skin_Button_Select", "Select"));
}

}  // namespace

void _2_GameManager::SelectPlayerSkin(UnitGoods* unitGoods, UnitGoods* lastGoods, bool isWriteSelect) {
  if (!unitGoods) return;
  if (lastGoods && !lastGoods->Name.empty()) DressButton(lastGoods, false);
  ChangePlayerModel(*unitGoods, true, Vec3::Zero());
  if (isWriteSelect) shop.seletdUnitGoods = unitGoods;
  shop.lastUnitGoods = unitGoods;
  if (_2_UnitController* p = round_access::Player())
    if (Animator* an = p->_An()) an->Play("Defence");
  DressButton(unitGoods, true);
}

void _2_GameManager::SelectPlayerWeaponSkin(WeaponGoods* weaponGoods, WeaponGoods* lastGoods,
                                            bool isWriteSelect) {
  if (!weaponGoods) return;
  if (lastGoods && !lastGoods->Name.empty()) DressButton(lastGoods, false);
  ChangePlayerWeaponModel(*weaponGoods);
  if (isWriteSelect) shop.seletdWeaponGoods = weaponGoods;
  shop.lastWeaponGoods = weaponGoods;
  DressButton(weaponGoods, true);
}

void _2_GameManager::ReapplySelectedSkins() {
  if (WeaponGoods* w = shop.seletdWeaponGoods) SelectPlayerWeaponSkin(w, shop.lastWeaponGoods, !w->isTryOn);
  if (UnitGoods* u = shop.seletdUnitGoods) SelectPlayerSkin(u, shop.lastUnitGoods, !u->isTryOn);
}

}  // namespace morvane
