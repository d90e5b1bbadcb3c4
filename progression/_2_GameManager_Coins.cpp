// Coins in and out: the saved count changes at once, the coin display catches up with flying
// coins or a falling "-" label. Also the rewarded actions behind the interface's reward buttons.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/CoinMath.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "ui/_2_UiController.h"
#include "units/ButtonContrroller.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {

// Moves coins in and out of the saved count and plays the matching display effects. GetMoney and
// PayMoney change the count first and animate afterwards, so an interrupted effect costs the
// player nothing. The rewarded actions pass a closure to GrantReward, which leaves it with the ads
// controller and pays it at most once. RefreshAdsAttribute picks the offer on show and writes the
// counters "LengthUpOffer" and "AdsGetMonyValue", which AdsLengthen and AdsGetMoney later read and
// spend, so it has to run before those offers can pay.
const bool kCoinsMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>("AdsGetReward", &_2_GameManager::AdsGetReward);
  r.AddMethod<_2_GameManager>("AdsGetMoney", &_2_GameManager::AdsGetMoney);
  r.AddMethod<_2_GameManager>("AdsLengthen", &_2_GameManager::AdsLengthen);
  r.AddMethod<_2_GameManager>("AdsSpeedUp", &_2_GameManager::AdsSpeedUp);
  return true;
}();

// The coin flight's speeds and distances are in the units of an interface laid out in camera
// space, ten of them to the screen's height; our interface's world units are screen pixels.
constexpr float kCoinUnitsPerScreenHeight = 10;

// On a screen 1080 pixels high one coin unit is 108 pixels. A height of zero falls back to 1,
// which keeps speeds and distances from collapsing to nothing.
float PixelsPerCoinUnit(Scene& scene) {
  const int h = scene.screen().height;
  return h > 0 ? static_cast<float>(h) / kCoinUnitsPerScreenHeight : 1.0f;
}

// Null when there is no player controller or its unit has gone, so rewards check it at the moment
// they pay.
_2_UnitController* Player() {
  return _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
}

Node* PublicPanelChild(const std::string& name) {
  _2_UiController* ui = _2_UiController::Instance;
  if (!ui) return nullptr;
  ObjectPack* panel = ui->uiPanels.Get("PublicPanel");
  return panel ? Public::GetChild(panel->gameObject.Get(), name) : nullptr;
}

Node* MoneyDataCase() {
  return PublicPanelChild("MoneyData_Case");
}

Text* MoneyText() {
  return Public::GetChild<Text>(MoneyDataCase(), "Text", std::string("MoneyData_Case"));
}

// Falls back to the origin when the coin display cannot be found.
Vec3 MoneyDataCasePosition() {
  Node* n = MoneyDataCase();
  return n ? n->position() : Vec3();
}

RectTransform* Rect(Node* n) {
  return n ? n->GetComponent<RectTransform>() : nullptr;
}

// Every node of the subtree, the root and inactive ones included.
void ForSubtree(Node* root, const std::function<void(Node*)>& f) {
  // An empty root is accepted because the fade below passes a label that may have been destroyed
  // in the meantime.
  if (!root) return;
  f(root);
  for (auto& c : root->children()) ForSubtree(c.get(), f);
}

// One flying coin: a short burst along a random drift, then a curve that turns towards the target.
void LaunchCoin(Scene& scene, Vec3 from, Vec3 TargetPosition) {
  _2_UiController* ui = _2_UiController::Instance;
  if (!ui) return;
  Random& rnd = scene.random();
  const float size = rnd.Range(0.8f, 1.0f);
  Node* coin = Public::Creat("UiPerformance", "Coin", ui->sundries.Get("Prefab", "Coin_Image"), from, false,
                             size, ui->sundries.Get("SceneObject", "MoneyPerformance_Case"));
  if (!coin) return;
  const float dx = rnd.Range(-1.0f, 1.0f);
  const float dy = rnd.Range(-1.0f, 1.0f);
  const float spread = rnd.Range(0.05f, 1.0f);
  // The spread shortens the random direction, so coins leave the point at different distances as
  // well as angles.
  const Vec3 launch(dx * spread, dy * spread, 0);
  const float unit = PixelsPerCoinUnit(scene);
  const float speed = rnd.Range(6.0f, 7.0f) * unit;
  const float turnStart = rnd.Range(0.1f, 0.2f);

  // State shared by the two stages of one flight. The node is held by reference object, so a coin
  // destroyed on the way is noticed instead of touched.
  struct Flight {
    NodeRef coin;
    Vec3 drift, launch;
    float turn;
  };
  // Shared ownership, because the callbacks are copied and must all see the same changing drift
  // and turn.
  auto f = std::make_shared<Flight>(Flight{coin, launch * unit, launch * unit, turnStart});
  Scene* sc = &scene;
  auto step = [sc, f, speed](Node* c) {
    // The drift gives the direction and also caps the step. At 700 pixels a second and 60 frames a
    // second a coin moves about 11.7 pixels per frame, or less if its drift is shorter than that.
    c->SetPosition(
        Vec3::MoveTowards(c->position(), c->position() + f->drift, speed * sc->time().deltaTime()));
  };
  // The first 0.1 seconds follow the launch drift unchanged; the homing stage starts from the end
  // callback.
  Public::keepTimeDoing(
      0.1f, "",
      [f, step](float) {
        if (Node* c = f->coin.Get()) step(c);
      },
      [sc, f, step, TargetPosition, turnStart, unit] {
        Public::keepTrueDoing("", [sc, f, step, TargetPosition, turnStart, unit] {
          // Returns true while the coin flies and false once it has arrived or gone.
          Node* c = f->coin.Get();
          if (!c) return false;
          // A quarter of a unit counts as arrival, 27 pixels on a 1080-pixel screen, since a coin
          // moving in steps would seldom land exactly on the target.
          if (Vec3::Distance(c->position(), TargetPosition) <= 0.25f * unit) {
            c->SetActive(false);
            // Each arriving coin moves the displayed number on; the saved count was changed before
            // the flight began.
            if (_2_UiController* u = _2_UiController::Instance) u->MoneyPerformance(MoneyText());
            return false;
          }
          f->turn -= sc->time().deltaTime();
          Vec3 toward = (TargetPosition - c->position()).Normalized() * unit;
          // The blend runs from pure launch to pure homing. With turnStart 0.2, after 0.05 seconds
          // turn is 0.15 and the launch drift still weighs 0.75; after 0.2 seconds the clamp holds
          // it at zero and the coin heads straight in.
          f->drift = Vec3::Lerp(toward, f->launch, Clamp01(f->turn / turnStart));
          step(c);
          return true;
        });
      });
}

}  // namespace

// The coins are saved whether or not the effect plays now.
void _2_GameManager::GetMoney(int64_t Money, NodeRef Point, bool canPerformance) {
  PlayerDataBase::Money(AddCoins(PlayerDataBase::Money(), Money));
  if (canPerformance) {
    GetMoneyPerformance(Money, Point, MoneyDataCasePosition());
    return;
  }
  // Kept for later in a single slot, so a second deferred income replaces the first one's effect,
  // though not its coins. The target position is looked up when the action runs, not here.
  PerformanceAction = [this, Money, Point] { GetMoneyPerformance(Money, Point, MoneyDataCasePosition()); };
}

// Returns false with nothing changed when the price is refused; paying the exact balance is
// allowed. Inside the body the name PayMoney means the amount, not this method.
bool _2_GameManager::PayMoney(int64_t PayMoney) {
  // A negative price would be income in disguise.
  if (PayMoney < 0 || PlayerDataBase::Money() < PayMoney) return false;
  PlayerDataBase::Money(PlayerDataBase::Money() - PayMoney);
  PayMoneyPerformance(PayMoney);
  return true;
}

// One coin flies for each 20 coins earned, rounded up and at most 20: an income of 45 shows 3 and
// an income of 1000 shows 20.
void _2_GameManager::GetMoneyPerformance(int64_t Money, NodeRef Point, Vec3 TargetPosition) {
  _2_UiController* ui = _2_UiController::Instance;
  if (!ui) return;
  // Capped before the conversion: a float beyond int's range has no int value.
  const int count = static_cast<int>(std::min(20.0f, std::ceil(static_cast<float>(Money) / 20.0f)));
  if (!Point) {
    // Nowhere to fly from: show the total at once rather than leave the display behind.
    RefreshMoney();
    ui->ResetVirtualMoney(PlayerDataBase::Money());
    return;
  }
  // The interface learns the number of coins before the first is launched, as each arrival reports
  // back to it.
  ui->SetMoneyPerformance(count);
  // Small groups are spaced wider so that they do not end at once: 3 coins start about 0.042
  // seconds apart, 5 or more start 0.025 apart, and 20 coins are all under way after 0.475
  // seconds.
  const float interval = count < 6 ? (5.0f / static_cast<float>(count)) * 0.025f : 0.025f;
  Scene* sc = &scene();
  for (int i = 0; i < count; ++i) {
    Public::WaitTimeToDo(static_cast<float>(i) * interval, "", [sc, Point, TargetPosition] {
      // The point is read at launch: a coin from a point that has gone starts at the target.
      Node* p = Point.Get();
      LaunchCoin(*sc, p ? p->position() : TargetPosition, TargetPosition);
    });
  }
}

void _2_GameManager::PayMoneyPerformance(int64_t PayMoney) {
  // Unlike income, a payment shows the new total immediately; only the label is animated.
  RefreshMoney();
  if (_2_UiController::Instance) _2_UiController::Instance->ResetVirtualMoney(PlayerDataBase::Money());
  NodeRef label = PublicPanelChild("PayMoney_Case");
  Node* labelNode = label.Get();
  RectTransform* box = Rect(MoneyDataCase());
  if (!labelNode || !box) return;
  labelNode->SetActive(true);
  // Ends the wait and the fade left by an earlier payment, which would otherwise hide the label
  // while it shows the new amount.
  Public::StopIE("PayMoneyPerformance_Waiting", ToDoType::WaitTimeToDo);
  Public::StopIE("PayMoneyPerformance_Alpha", ToDoType::KeepTimeToDO);
  const std::string amount = "-" + std::to_string(PayMoney);
  // The fade at the end scales these alphas down, so each payment has to restore them: full for
  // text, half for images.
  ForSubtree(labelNode, [&amount](Node* n) {
    if (Text* t = n->GetComponent<Text>()) {
      Rgba c = t->color();
      c.a = 1;
      t->SetColor(c);
      t->SetText(amount);
    }
    if (Image* im = n->GetComponent<Image>()) {
      Rgba c = im->color();
      c.a = 0.5f;
      im->SetColor(c);
    }
  });
  const Vec2 start = box->anchoredPosition();
  // One and a half heights of the coin display below it: 90 units down for a display 60 high.
  const Vec2 target = start + Vec2(0, -1.5f * box->rect().height);
  if (RectTransform* rt = Rect(labelNode)) rt->SetAnchoredPosition(start);
  // Three stages, each started by the end of the one before: a slide of 0.25 seconds, a rest of
  // 0.4 and a fade of 0.4. They hold the label as a NodeRef and look it up each time, because it
  // may disappear in between.
  Public::keepTimeDoing(
      0.25f, "PayMoneyPerformance",
      [label, start, target](float r) {
        if (RectTransform* rt = Rect(label.Get()))
          rt->SetAnchoredPosition(Vec2::Lerp(target, start, r / 0.35f));
      },
      [label] {
        Public::WaitTimeToDo(0.4f, "PayMoneyPerformance_Waiting", [label] {
          Public::keepTimeDoing(
              0.4f, "PayMoneyPerformance_Alpha",
              [label](float r) {
                const float k = Clamp01(r / 0.35f);
                ForSubtree(label.Get(), [k](Node* n) {
                  // The casts give both pointers the common base type the list needs; a node
                  // lacking one of the components yields null and is skipped.
                  for (Graphic* g : {static_cast<Graphic*>(n->GetComponent<Text>()),
                                     static_cast<Graphic*>(n->GetComponent<Image>())}) {
                    if (!g) continue;
                    Rgba c = g->color();
                    // Scales the current alpha, not the original one, so the factors compound: two
                    // calls with 0.5 leave a quarter.
                    c.a *= k;
                    g->SetColor(c);
                  }
                });
              },
              [label] {
                if (Node* n = label.Get()) n->SetActive(false);
              });
        });
      });
}

void _2_GameManager::RefreshMoney() {
  if (Text* t = MoneyText()) t->SetText(FormatN0(PlayerDataBase::Money()));
}

// The controller holds one callback, so a new reward replaces an earlier one that has not been
// paid. In the editor it is paid on the spot; elsewhere SetGift is called and payment waits for
// the callback.
void _2_GameManager::GrantReward(std::function<void()> reward) {
  AdsController* ads = AdsController::Instance;
  if (!ads) {
    Log::Warning("rewarded action without an ads controller: not granted");
    return;
  }
  // One reward, one payment: handing the same reward over again (AdsGetReward) pays nothing.
  auto paid = std::make_shared<bool>(false);
  // Copies of this callback share the one flag, so paying through a copy also marks the original
  // as paid.
  ads->AdsRewardCallBack = [paid, reward = std::move(reward)] {
    // The flag is set before the reward runs, so a reward that leads back here cannot pay itself
    // twice.
    if (*paid) return;
    *paid = true;
    if (reward) reward();
  };
  if (ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor)
    ads->AdsRewardCallBack();
  else
    ads->SetGift("");
}

// Works on a copy of the callback, so the running reward stays intact even if it stores a new one
// in the controller.
void _2_GameManager::AdsGetReward() {
  AdsController* ads = AdsController::Instance;
  if (!ads || !ads->AdsRewardCallBack) return;
  // The reward set last, if it has not been paid yet (a host that did not grant it at once).
  auto reward = ads->AdsRewardCallBack;
  if (ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor)
    reward();
  else
    ads->SetGift("");
}

// An amount of 0 means "pay what the counter holds"; another value is paid as given and leaves the
// counter alone.
void _2_GameManager::AdsGetMoney(int Money) {
  GrantReward([this, Money] {
    // The counter is the offer on screen (the menu's coin button, the settlement's bigger
    // payout): paid, it is spent until the screen offers again.
    const int64_t amount = Money != 0 ? Money : steper.GetSteper("AdsGetMonyValue", 0);
    if (Money == 0) steper.AddSteper("AdsGetMonyValue", 0, false);
    // A counter already spent reads 0 and ends here, with no coins and no effect.
    if (amount <= 0) return;
    NodeRef point;
    if (EventSystem* es = EventSystem::current()) point = es->currentSelectedGameObject();
    // Coins fly from the selected interface object, normally the button just pressed; with nothing
    // selected they start at the coin button's logo.
    if (!point && _2_UiController::Instance) {
      if (ObjectGroup* g = _2_UiController::Instance->sundries.GetObjectGroup("RewardButtons"))
        if (ObjectPack* b = g->Get("AdsGetMoney_Button"))
          point = Public::GetChild(b->gameObject.Get(), "Logo_Image");
    }
    GetMoney(amount, point, true);
  });
}

// The multiple applies to the present size, so repeats add up: 1.5 taken twice would make the
// weapon 2.25 times as long.
void _2_GameManager::AdsLengthen(float Multiple) {
  // Once per offer: the menu opens it when it offers the longer weapon.
  if (steper.GetSteper("LengthUpOffer", 0) != 1) return;
  steper.AddSteper("LengthUpOffer", 0, false);
  GrantReward([Multiple] {
    if (_2_UnitController* p = Player()) p->SetWeapon(p->WeaponSize * Multiple);
  });
}

void _2_GameManager::AdsSpeedUp(float Multiple) {
  // A factor, not a step: taking it again changes nothing.
  GrantReward([Multiple] {
    if (_2_UnitController* p = Player()) p->RewardSpeedBuff = Multiple;
  });
}

void _2_GameManager::RefreshAdsAttribute() {
  _2_UiController* ui = _2_UiController::Instance;
  const bool ready = AdsController::Instance && AdsController::Instance->isAvAdsReady;
  // Without a ready video the draw leaves out the coin button, the last of the three. This relies
  // on Range excluding its upper bound, since index 3 would lie past the names.
  const int choice = scene().random().Range(0, ready ? 3 : 2);
  static const char* const kOffers[] = {"LengthUp_Button", "SpeedUp_Button", "AdsGetMoney_Button"};
  const std::string offered = kOffers[choice];
  // Written on each refresh, so a length offer that was not taken closes as soon as another one is
  // drawn.
  steper.AddSteper("LengthUpOffer", offered == "LengthUp_Button" && ready ? 1 : 0, false);
  ObjectGroup* buttons = ui ? ui->sundries.GetObjectGroup("RewardButtons") : nullptr;
  if (!buttons) return;
  const Rgba tone = ready ? Rgba::White() : Rgba{0.5f, 0.5f, 0.5f, 1};
  for (ObjectPack& entry : buttons->objectPacks) {
    Node* button = entry.gameObject.Get();
    if (!button) continue;
    const bool isOffered = entry.Name == offered;
    if (entry.Name == "LengthUp_Button" || entry.Name == "SpeedUp_Button") {
      button->SetActive(isOffered);
      if (!isOffered) continue;
      if (Button* b = button->GetComponent<Button>()) b->SetInteractable(ready);
      // The greyed background is found by prefixing the entry's name, as in "InLengthUp_Button",
      // so sprite names must follow the button names.
      const SpriteRef background =
          ui->sundries.GetSprite("AttributeButtons", ready ? entry.Name : "In" + entry.Name);
      ForSubtree(button, [&](Node* n) {
        const std::string& name = n->name();
        if (name == "Title_Text" || name == "PayMoney_Text") {
          if (Text* t = n->GetComponent<Text>()) t->SetColor(tone);
        } else if (name == "Up_Image" || name == "Coin_Image" || name == "Logo_Image" ||
                   name == "Ads_Image") {
          if (Image* im = n->GetComponent<Image>()) im->SetColor(tone);
        } else if (name == "Background_Image") {
          if (auto* press = n->GetComponent<ButtonContrroller>()) press->isActive = ready;
          if (Image* im = n->GetComponent<Image>()) {
            im->SetSprite(background);
            im->SetColor(tone);
          }
        }
      });
    } else if (entry.Name == "AdsGetMoney_Button") {
      button->SetActive(isOffered);
      if (!isOffered) continue;
      // The payout is a fifth of the next time level and the next two skins together: prices of
      // 500, 1500 and 1000 sum to 3000, a tenth is 300, and doubled that gives 600.
      const float prices = static_cast<float>(
          AddCoins(AddCoins(_2_PlayerData::AttributeTimeNeedPay(), steper.GetSteper("UnitNextSkinPrice", 0)),
                   steper.GetSteper("WeaponNextSkinPrice", 0)));
      const int32_t value = CoinsAsInt32(MultiplyCoins(2, CoinsOf(0.1f * prices)));
      // Stored so that AdsGetMoney pays exactly the number the label shows.
      steper.AddSteper("AdsGetMonyValue", value, false);
      ForSubtree(button, [value](Node* n) {
        if (n->name() != "PayMoney_Text") return;
        if (Text* t = n->GetComponent<Text>()) t->SetText("+" + FormatN0(value));
      });
    }
  }
}

}  // namespace morvane
