// The upgrades on the menu: Speed and Strong bought with coins, and Time, which lengthens every
// round and may be offered free once per visit to the menu.
#include <functional>
#include <string>

#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "ui/_2_UiController.h"
#include "units/ButtonContrroller.h"

namespace morvane {

namespace {

// Sells the menu's upgrades and redraws their buttons. A press arrives by a method name registered
// here; the purchase checks the saved level and the coins, raises the level and takes the price
// through PayMoney. The refresh methods keep no state of their own: they work out each button's
// look from the record, the coins and, for the time upgrade, the video's readiness, so they must
// run again when one of these changes. The counter "ShowAdsNow" ties the time purchase to its
// button, which both read by the same rule.
const bool kAttributesMethods = [] {
  auto& r = ComponentRegistry::Get();
  // UpperAttribute is overloaded, so the cast picks the version that takes the attribute's name as
  // text.
  r.AddMethod<_2_GameManager>("UpperAttribute", static_cast<void (_2_GameManager::*)(const std::string&)>(
                                                    &_2_GameManager::UpperAttribute));
  r.AddMethod<_2_GameManager>("AdsTimeAttributeUp", &_2_GameManager::AdsTimeAttributeUp);
  return true;
}();

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Rgba kYellow{1, 0.92f, 0.016f, 1};
// Full transparency hides an image while its node stays active, so a later refresh brings it back
// by colour alone.
constexpr Rgba kClear{1, 1, 1, 0};

// Null while the interface does not exist, so callers test the result before use.
ObjectGroup* RewardButtons() {
  _2_UiController* ui = _2_UiController::Instance;
  return ui ? ui->sundries.GetObjectGroup("RewardButtons") : nullptr;
}

// Visits parents before their children and leaves out the root itself. The callback must not add
// or remove children, because the loop is walking that list.
void ForSubtreeBelow(Node* root, const std::function<void(Node*)>& f) {
  if (!root) return;
  for (auto& c : root->children()) {
    f(c.get());
    ForSubtreeBelow(c.get(), f);
  }
}

void Tint(Node* n, Rgba c) {
  if (Text* t = n->GetComponent<Text>()) t->SetColor(c);
  if (Image* im = n->GetComponent<Image>()) im->SetColor(c);
}

// The value and, in small yellow type under it, what comes next (or " Max").
std::string TwoLines(const std::string& value, const std::string& next) {
  return value + "\n<color=#FFF45B><size=32>" + next + "</size></color>";
}

std::string Percent(float p) {
  return FormatFloat(p) + "%";
}

bool VideoReady() {
  return AdsController::Instance && AdsController::Instance->isAvAdsReady;
}

// The parts every upgrade button dresses alike: its pressable background, the level text and the
// price. False for a part the button dresses in its own way.
bool DressSharedPart(Node* n, Rgba tone, bool active, const std::string& levelText,
                     const std::string& price) {
  // Parts are recognised by node name alone, so renaming a node in the scene leaves it undressed
  // here.
  const std::string& name = n->name();
  if (name == "Background_Image") {
    if (auto* press = n->GetComponent<ButtonContrroller>()) press->isActive = active;
    Tint(n, tone);
  } else if (name == "Level_Text") {
    if (Text* t = n->GetComponent<Text>()) {
      t->SetColor(tone);
      t->SetText(levelText);
    }
  } else if (name == "PayMoney_Text") {
    if (Text* t = n->GetComponent<Text>()) {
      t->SetColor(active ? kYellow : kGrey);
      t->SetText(price);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Used both to light the button and to allow the purchase, so the two cannot disagree. The level
// is tested before the price, so no price is asked for beyond the last level; coins equal to the
// price are enough.
bool _2_GameManager::JudgeUpperAttribute(AttributeType type) {
  if (type != AttributeType::Speed && type != AttributeType::Strong) return false;
  if (_2_PlayerData::AttrbuteLevel(type) >= _2_PlayerData::kMaxAttributeLevel) return false;
  return PlayerDataBase::Money() >= _2_PlayerData::AttributeNeedPay(type);
}

// The text must match exactly: "speed" in lower case is logged as an error and buys nothing.
void _2_GameManager::UpperAttribute(const std::string& attributeType) {
  AttributeType type = AttributeType::None;
  if (attributeType == "Speed") type = AttributeType::Speed;
  if (attributeType == "Strong") type = AttributeType::Strong;
  if (type == AttributeType::None) {
    Log::Error("UpperAttribute: \"" + attributeType + "\" is not an attribute (Speed, Strong)");
    return;
  }
  UpperAttribute(type);
}

void _2_GameManager::UpperAttribute(AttributeType type) {
  if (!JudgeUpperAttribute(type)) return;
  // Read before the level rises, so the amount charged is the one JudgeUpperAttribute has just
  // compared with the coins.
  const int64_t price = _2_PlayerData::AttributeNeedPay(type);
  _2_PlayerData::UpperAttribute(type);
  PayMoney(price);
}

void _2_GameManager::RefreshAttribute() {
  ObjectGroup* buttons = RewardButtons();
  if (!buttons) return;
  for (ObjectPack& entry : buttons->objectPacks) {
    AttributeType type = AttributeType::None;
    if (entry.Name == "Speed_Button") type = AttributeType::Speed;
    if (entry.Name == "Strong_Button") type = AttributeType::Strong;
    Node* button = entry.gameObject.Get();
    // The group also holds buttons that are not level upgrades, such as the time button; those are
    // skipped here.
    if (type == AttributeType::None || !button) continue;
    const bool ok = JudgeUpperAttribute(type);
    const int level = _2_PlayerData::AttrbuteLevel(type);
    const bool max = level >= _2_PlayerData::kMaxAttributeLevel;
    const Rgba tone = ok ? kWhite : kGrey;
    if (Button* b = button->GetComponent<Button>()) b->SetInteractable(ok);
    // The level, and what the next one adds (each level adds the same step).
    const std::string levelText =
        TwoLines("Lv." + std::to_string(level),
                 max ? " Max" : "+" + Percent(_2_PlayerData::AttributeStepPercent(type)));
    // At the last level there is no next price, so the text is left empty.
    const std::string price = max ? "" : FormatN0(_2_PlayerData::AttributeNeedPay(type));
    // Capturing by reference is fine because the walk ends before this pass of the loop does.
    // Nodes that are neither shared parts nor in the list below keep their colour.
    ForSubtreeBelow(button, [&](Node* n) {
      if (DressSharedPart(n, tone, ok, levelText, price)) return;
      const std::string& name = n->name();
      if (name == "Title_Text" || name == "Up_Image" || name == "Coin_Image" || name == "Logo_Image")
        Tint(n, tone);
    });
  }
}

void _2_GameManager::AdsTimeAttributeUp() {
  _2_Data* record = _2_PlayerData::_Data();
  if (!record || record->AttributeTime >= _2_PlayerData::kMaxTimeLevel) return;
  // 0 puts the free video first, even for a player who could pay; -1 means it has been used;
  // another value offers it only when the coins fall short.
  const int32_t S = steper.GetSteper("ShowAdsNow", 0);
  const bool ready = VideoReady();
  const int64_t price = _2_PlayerData::AttributeTimeNeedPay();
  const bool afford = PlayerDataBase::Money() >= price;
  const bool offerNow = S == 0 && ready;
  // With a video ready, a price of 500 and 800 coins, counter 0 gives a free level and counter 1
  // charges 500. With 300 coins, counter 1 gives a free level and counter -1 gives nothing.
  const bool freeOffer = ready && (S == 0 || (S != -1 && !afford));
  // May run well after this method has returned, once a video pays out, so it fetches the record
  // again and repeats the level check. The manager must still exist at that point.
  auto grant = [this] {
    _2_Data* d = _2_PlayerData::_Data();
    if (!d || d->AttributeTime >= _2_PlayerData::kMaxTimeLevel) return;
    ++d->AttributeTime;
    if (_2_PlayerData::Instance) _2_PlayerData::Instance->Save();
    RefreshTimeAttribute();
  };
  if (afford && !offerNow) {
    // Coins go first: if the payment is refused, the level stays as it was.
    if (!PayMoney(price)) return;
    grant();
  } else if (freeOffer) {
    // The free level is this visit's one offer: taken, it is gone until the next visit.
    steper.AddSteper("ShowAdsNow", -1, false);
    // The counter is already -1 here, so the refresh inside the grant draws the button without the
    // free offer.
    GrantReward(grant);
  } else {
    return;  // neither paid nor offered: nothing to give
  }
  Log::Debug("Time level " + std::to_string(record->AttributeTime));
}

void _2_GameManager::RefreshTimeAttribute() {
  ObjectGroup* buttons = RewardButtons();
  ObjectPack* entry = buttons ? buttons->Get("AdsGetTime_Button") : nullptr;
  Node* button = entry ? entry->gameObject.Get() : nullptr;
  if (!button) return;
  const int32_t S = steper.GetSteper("ShowAdsNow", 0);
  const bool R = VideoReady();
  const bool afford = PlayerDataBase::Money() >= _2_PlayerData::AttributeTimeNeedPay();
  const bool max = _2_PlayerData::AttributeTime() >= 100.0f;
  // The same condition as freeOffer in AdsTimeAttributeUp; change both together, or the button
  // will promise something other than what a press does.
  const bool F = R && (S == 0 || (S != -1 && !afford));
  const bool active = afford || (R && S != -1);
  const Rgba tone = active ? kWhite : kGrey;
  button->SetActive(true);
  // A finished upgrade cannot be pressed, though it keeps the bright tone if the player could
  // still pay.
  if (Button* b = button->GetComponent<Button>()) b->SetInteractable(active && !max);
  _2_Data* record = _2_PlayerData::_Data();
  const int level = record ? record->AttributeTime : 0;
  const std::string second = ZorevevBase::GetText("Second", "s");
  const std::string levelText =
      TwoLines(FormatFloat(_2_PlayerData::AttributeTime()) + second,
               max ? " Max" : "+" + FormatFloat(_2_PlayerData::GetTimeIncrement(level + 1)) + second);
  const std::string price = max ? ""
                            : F ? ZorevevBase::GetText("WatchVedio", "Watch Video")
                                : FormatN0(_2_PlayerData::AttributeTimeNeedPay());
  // Names are tested before the general image case at the end, because the arrow, the video mark
  // and the coin are images too and need their own visibility.
  ForSubtreeBelow(button, [&](Node* n) {
    if (DressSharedPart(n, tone, active, levelText, price)) return;
    const std::string& name = n->name();
    if (name == "Title_Text") {
      Tint(n, tone);
    } else if (name == "Up_Image") {
      // The arrow is white at the maximum, hidden on a free level, and otherwise white or grey by
      // whether the price can be paid.
      Tint(n, max ? kWhite : F ? kClear : afford ? kWhite : kGrey);
    } else if (name == "Ads_Image") {
      Tint(n, !max && F ? kWhite : kClear);
    } else if (name == "Coin_Image") {
      // The coin stands beside a price: the video mark takes its place on a free level.
      Tint(n, max || F ? kClear : tone);
    } else if (n->GetComponent<Image>()) {
      Tint(n, tone);
    }
  });
}

// Does nothing when the group has no time button.
void _2_GameManager::RefreshRightEffect() {
  ObjectGroup* buttons = RewardButtons();
  if (buttons && buttons->Find("AdsGetTime_Button")) RefreshTimeAttribute();
}

}  // namespace morvane
