// The daily sign-in: once per calendar day the menu offers the next reward of a weekly ladder in a
// dialog that shows the whole week. The saved day count says where the player is on the ladder;
// the saved date says when the dialog was last offered.
#include <string>

#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UiController.h"

namespace morvane {

namespace {

// Offers, draws and pays the daily reward. OfferDailySignIn compares the saved date with today,
// opens the dialog and sets the offer counter; the refresh methods draw the week from the saved
// day count; SignIn pays the current day, closes the offer and moves the count on. The day count
// alone fixes the position: divided by 7 it gives the week, and the remainder gives the day. It
// rises only on a claim, so a missed or unclaimed day does not skip a reward.
const bool kSignInMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>("SignIn", &_2_GameManager::SignIn);
  return true;
}();

constexpr const char* kDialog = "DailySignIn_Case";
// 1 while an offered day's reward waits to be claimed: one offer, one claim.
constexpr const char* kOfferOpen = "SignInOffer";

// Null when the interface or the panel is missing.
Node* Panel(const char* name) {
  _2_UiController* ui = _2_UiController::Instance;
  ObjectPack* p = ui ? ui->uiPanels.Get(name) : nullptr;
  return p ? p->gameObject.Get() : nullptr;
}

Node* SignInSlots() {
  Node* dialog = Public::GetChild(Panel("DialogBoxPanel"), kDialog);
  return Public::GetChild(dialog, "Content_Case", std::string("Viewport_Case"));
}

// Accepts null, so callers can pass the result of a child lookup directly. Whichever of the three
// components the node has gets the colour.
void Colour(Node* n, Rgba c) {
  if (!n) return;
  if (Image* im = n->GetComponent<Image>()) im->SetColor(c);
  if (RawImage* raw = n->GetComponent<RawImage>()) raw->SetColor(c);
  if (Text* t = n->GetComponent<Text>()) t->SetColor(c);
}

// "Day 3" in the interface language.
std::string DayLabel(int index) {
  // Index 2 gives "Day 3". A translation without the placeholder gets the number added at its end.
  std::string format = ZorevevBase::GetText("SignIn_Day", "Day {0}");
  const std::string number = std::to_string(index + 1);
  const size_t at = format.find("{0}");
  return at == std::string::npos ? format + " " + number : format.replace(at, 3, number);
}

}  // namespace

void _2_GameManager::OfferDailySignIn() {
  DataBase* record = PlayerDataBase::_Data();
  if (!record) return;
  const std::string today = PlayerDataBase::TodayText();
  const std::optional<int64_t> todayDay = PlayerDataBase::GetDayCount(today);
  // Empty when the saved text cannot be read as a date.
  const std::optional<int64_t> lastDay = PlayerDataBase::GetDayCount(record->Date);
  const int64_t weeks = static_cast<int64_t>(signInGroups.size());
  // A stored date that is no date at all (hand-edited, damaged) offers as a first start does.
  const bool laterDay = todayDay && (!lastDay || *todayDay > *lastDay);
  // The day must be strictly later, so a clock set back offers nothing. With two weeks configured,
  // counts 0 to 13 have a reward and 14 ends the ladder.
  if (!laterDay || record->SignInDays / 7 >= weeks) return;
  // If the dialog does not open, the date and the counter stay untouched, so the offer can be
  // tried again the same day.
  if (!OpenDialogBox(kDialog, 0.01f, [this] {
        DataBase* d = PlayerDataBase::_Data();
        RefreshSignIn(d ? d->SignInDays : 0);
      }))
    return;
  Log::Debug("签到");
  steper.AddSteper(kOfferOpen, 1, false);
  record->Date = today;
}

void _2_GameManager::RefreshSignIn(int SignInDate) {
  (void)SignInDate;
  DataBase* record = PlayerDataBase::_Data();
  if (!record) return;
  // A count of 9 means week 1, day 2, both counted from zero: the third reward of the second week.
  RefreshSignIn(record->SignInDays / 7, record->SignInDays % 7);
}

void _2_GameManager::RefreshSignIn(int WeekIndex, int SignInDate) {
  if (WeekIndex < 0 || WeekIndex >= static_cast<int>(signInGroups.size())) return;
  Node* slots = SignInSlots();
  if (!slots) return;
  const std::vector<SignInReward>& week = signInGroups[static_cast<size_t>(WeekIndex)].signInRewards;
  for (size_t i = 0; i < week.size(); ++i) {
    // If the dialog has fewer slots than the week has rewards, drawing stops at the last slot.
    Node* slot = static_cast<int>(i) < slots->childCount() ? slots->GetChild(static_cast<int>(i)) : nullptr;
    if (!slot) break;
    const int index = static_cast<int>(i);
    // With SignInDate 2, slots 0 and 1 are "Before", slot 2 is "Now" and the rest are "Future".
    const char* state = index < SignInDate ? "Before" : index == SignInDate ? "Now" : "Future";
    RefreshSignInReward(index, slot, week[i], state);
  }
}

// RewardType is the slot's state in time here ("Before", "Now" or "Future"); the kind of reward
// comes from signInRewardData.
void _2_GameManager::RefreshSignInReward(int Index, NodeRef RewardCase, const SignInReward& signInRewardData,
                                         const std::string& RewardType) {
  Node* slot = RewardCase.Get();
  if (!slot) return;
  Public::OpenOnlyChilds(slot, {"Black_Image", "Daily_Text"});
  const bool before = RewardType == "Before", now = RewardType == "Now";
  const Rgba label = sundries.GetColor(now ? "Orange_0" : "Grey_0");
  const Rgba white = Rgba::White();
  SpriteRef coin = sundries.GetSprite("DialogBoxPanel", before ? "Coins_InActive" : "Coins_Active");
  Node* daily = Public::GetChild(slot, "Daily_Text");
  Colour(daily, label);
  if (Text* t = daily ? daily->GetComponent<Text>() : nullptr) t->SetText(DayLabel(Index));
  if (Image* own = slot->GetComponent<Image>()) own->SetColor(white);
  // The cover is opaque only for future days; otherwise it stays in place but is fully
  // transparent.
  Colour(Public::GetChild(slot, "Black_Image"), RewardType == "Future" ? white : Rgba{1, 1, 1, 0});
  // Claimed days show their skin preview faded to 0.6.
  Colour(Public::GetChild(slot, "Model_Image"), before ? Rgba{1, 1, 1, 0.6f} : white);

  using Kind = SignInReward::RewardType;
  if (signInRewardData.rewardType == Kind::Money) {
    Public::OpenOnlyChilds(slot, {"Money_Text", "Reward_Image", "Daily_Text", "Black_Image"});
    if (Image* im = Public::GetChild<Image>(slot, "Reward_Image")) im->SetSprite(coin);
    if (Node* money = Public::GetChild(slot, "Money_Text")) {
      Colour(money, label);
      if (Text* t = money->GetComponent<Text>()) t->SetText("+" + std::to_string(signInRewardData.Money));
    }
    return;
  }
  const bool unit = signInRewardData.rewardType == Kind::UnitSkin;
  // A preview that moves into the dialog must not be carried off by the shop list's scrolling.
  if (Node* menu = Panel("MenuPanel"))
    if (auto* list = Public::GetChild<ScrollRect>(menu, "Buttons_ScrollView",
                                                  std::string(unit ? "UnitSkin" : "WeaponSkin")))
      list->StopMovement();
  Public::OpenOnlyChilds(slot, {"SkinCase_Image", "Daily_Text", "Black_Image"});
  // A negative GoodsID turns into a huge number here, so the sign is tested separately before the
  // index is used.
  const size_t id = static_cast<size_t>(signInRewardData.GoodsID);
  Goods* goods = nullptr;
  if (unit && signInRewardData.GoodsID >= 0 && id < shop->unitGoodsGroup.size())
    goods = &shop->unitGoodsGroup[id];
  if (!unit && signInRewardData.GoodsID >= 0 && id < shop->weaponGoodsGroup.size())
    goods = &shop->weaponGoodsGroup[id];
  // A position outside the shop list reaches this call as a null goods pointer. The shop itself
  // must already be set.
  ShowSkinPreview(Public::GetChild<RawImage>(slot, "Model_Image"), goods,
                  unit ? Shop::SkinType::UnitSkin : Shop::SkinType::WeaponSkin, Index,
                  Goods::GoodsType::SignIn);
}

void _2_GameManager::SignIn() {
  DataBase* record = PlayerDataBase::_Data();
  _2_Data* game = _2_PlayerData::_Data();
  if (!record || !game) return;
  // One claim per offer: a second press while the dialog is still open takes nothing more.
  if (steper.GetSteper(kOfferOpen, 0) != 1) return;
  const int week = record->SignInDays / 7, day = record->SignInDays % 7;
  // These range checks come before the offer is closed, so a day without a configured reward does
  // not use it up.
  if (week >= static_cast<int>(signInGroups.size())) return;
  const std::vector<SignInReward>& rewards = signInGroups[static_cast<size_t>(week)].signInRewards;
  if (day >= static_cast<int>(rewards.size())) return;
  // Closed before anything is paid, so a repeated press during the payment finds no offer.
  steper.AddSteper(kOfferOpen, 0, false);
  const SignInReward& reward = rewards[static_cast<size_t>(day)];
  Node* slots = SignInSlots();
  // The slot is where the coins fly from; without one, GetMoney shows the new total with no
  // flight.
  NodeRef slot = slots && day < slots->childCount() ? slots->GetChild(day) : nullptr;
  using Kind = SignInReward::RewardType;
  // Starts true for coin days and turns true for a skin that cannot be given. The Money field
  // therefore matters on skin days too, and pays 1000 unless configured otherwise.
  bool payCoins = reward.rewardType == Kind::Money;
  if (!payCoins) {
    const bool unit = reward.rewardType == Kind::UnitSkin;
    const size_t id = static_cast<size_t>(reward.GoodsID);
    const Goods* goods = nullptr;
    if (unit && reward.GoodsID >= 0 && id < shop->unitGoodsGroup.size()) goods = &shop->unitGoodsGroup[id];
    if (!unit && reward.GoodsID >= 0 && id < shop->weaponGoodsGroup.size())
      goods = &shop->weaponGoodsGroup[id];
    if (!goods) {
      Log::Warning("sign-in: day " + std::to_string(record->SignInDays) + " names no skin of the shop; " +
                   "its coins are paid instead");
      payCoins = true;
    } else if (_2_PlayerData::isGainSkin(goods->Name, unit ? "Unit" : "Weapon")) {
      payCoins = true;  // owned already: a second copy would be worth nothing
    } else {
      (unit ? game->GainUnitSkinName : game->GainWeaponSkinName).push_back(goods->Name);
    }
  }
  // Raised before the shop opens and before the save below, so both already see the day as
  // claimed.
  ++record->SignInDays;
  // A new skin shows at once as owned, on its own tab.
  if (!payCoins)
    OpenShop(reward.rewardType == Kind::UnitSkin ? Shop::SkinType::UnitSkin : Shop::SkinType::WeaponSkin,
             true);
  if (payCoins) {
    GetMoney(reward.Money, slot, true);  // the payment saves the day count with the coins
  } else if (_2_PlayerData::Instance) {
    // No coins are paid on this path, so the new skin and the day count need their own save.
    _2_PlayerData::Instance->Save();
  }
  // Redrawn last, because the coin balance and the next skin prices these buttons depend on may
  // just have changed.
  RefreshAdsAttribute();
  RefreshTimeAttribute();
}

}  // namespace morvane
