// The shop on screen: a sheet over the menu with two tabs, each a scrolled strip of skin buttons.
// Every button's picture is a window onto one texture that "Goods_Camera" draws: the skins'
// previews stand in a row in front of it, ten slots wide, and only the buttons in view get a slot;
// the others' previews are parked out of its sight. A second row of slots (the showcase row) serves
// the try-once dialog and the sign-in rewards.
#include <cmath>
#include <cstdlib>

#include "core/_2_GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/ObjectDatas.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/Goods.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "ui/_2_UiController.h"

namespace morvane {

namespace {

using SkinType = Shop::SkinType;
using GoodsType = Goods::GoodsType;

const bool kShopMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>(
      "OpenShop", static_cast<void (_2_GameManager::*)(const std::string&)>(&_2_GameManager::OpenShop));
  r.AddMethod<_2_GameManager>("ShowShopCase", &_2_GameManager::ShowShopCase);
  r.AddMethod<_2_GameManager>("HideShopCase", &_2_GameManager::HideShopCase);
  return true;
}();

// The strip's geometry, in the strip's own units: a button and the gap after it, and the first
// button's centre. The layout rules below (pages, the range in view, the scroll to a button) are
// written for a strip that shows kViewPitches of them, a pad's wider screen more.
constexpr float kPitch = 224;
constexpr float kFirstCentre = 128;
constexpr float kPageStart = 176;
constexpr int kSlots = 10;

bool IsPad() {
  return ZorevevBase::Instance && ZorevevBase::Instance->_aspectRatio() == AspectRatio::Pad;
}
float ViewPitches() {
  return IsPad() ? 6.5f : 5.0f;
}

const char* TabName(SkinType t) {
  return t == SkinType::UnitSkin ? "UnitSkin" : t == SkinType::WeaponSkin ? "WeaponSkin" : "";
}
const char* PageNumber(SkinType t) {
  return t == SkinType::UnitSkin ? "UnitSkinContenPage" : "WeaponSkinContenPage";
}

Node* MenuPanel() {
  _2_UiController* ui = _2_UiController::Instance;
  ObjectPack* p = ui ? ui->uiPanels.Get("MenuPanel") : nullptr;
  return p ? p->gameObject.Get() : nullptr;
}
Node* ShopCase() {
  return Public::GetChild(MenuPanel(), "Shop_Case");
}
Node* Tab(SkinType t) {
  Node* s = ShopCase();
  return s && t != SkinType::None ? s->Find(TabName(t)) : nullptr;
}
RectTransform* TabContent(SkinType t) {
  return Public::GetChild<RectTransform>(Tab(t), "Content");
}
GridLayoutGroup* TabGrid(SkinType t) {
  return Public::GetChild<GridLayoutGroup>(Tab(t), "SkinContent_Case");
}
ScrollRect* TabScroll(SkinType t) {
  return Public::GetChild<ScrollRect>(Tab(t), "Buttons_ScrollView");
}

RectTransform* ShopRect(Node* n) {
  return n ? n->GetComponent<RectTransform>() : nullptr;
}

// Every node of the subtree, the root and inactive ones included.
void ForSubtree(Node* root, const std::function<void(Node*)>& f) {
  if (!root) return;
  f(root);
  for (auto& c : root->children()) ForSubtree(c.get(), f);
}

// Each record of a tab's list with its list position.
template <class F>
void ForEachGoods(Shop& shop, SkinType t, F&& f) {
  if (t == SkinType::UnitSkin)
    for (size_t i = 0; i < shop.unitGoodsGroup.size(); ++i) f(static_cast<Goods&>(shop.unitGoodsGroup[i]), i);
  if (t == SkinType::WeaponSkin)
    for (size_t i = 0; i < shop.weaponGoodsGroup.size(); ++i)
      f(static_cast<Goods&>(shop.weaponGoodsGroup[i]), i);
}
size_t ListSize(const Shop& shop, SkinType t) {
  return t == SkinType::UnitSkin     ? shop.unitGoodsGroup.size()
         : t == SkinType::WeaponSkin ? shop.weaponGoodsGroup.size()
                                     : 0;
}

Camera* GoodsCamera(_2_GameManager& gm) {
  return gm.sundries.Get<Camera>("SceneObject", "Goods_Camera");
}
Vec3 CameraCentre(_2_GameManager& gm) {
  Camera* c = GoodsCamera(gm);
  return c ? c->node()->position() : Vec3::Zero();
}

// A preview is a display: the copy of a skin's template keeps only what draws it, on the layer
// that "Goods_Camera" alone sees. Made once per template, kept among the scene's templates.
bool KeepsForPreview(const Component* c) {
  return dynamic_cast<const MeshFilter*>(c) || dynamic_cast<const MeshRenderer*>(c) ||
         dynamic_cast<const SkinnedMeshRenderer*>(c) || dynamic_cast<const SpriteRenderer*>(c) ||
         dynamic_cast<const Animator*>(c);
}

Node* PreviewTemplate(Scene& scene, const ObjectData* data, SkinType t) {
  if (!data || !data->Obejct.Get()) return nullptr;
  const std::string name = std::string("Preview_") + TabName(t) + "_" + data->Name;
  if (Node* done = scene.FindTemplate(name)) return done;
  std::unique_ptr<Node> copy = scene.CloneDetached(data->Obejct.Get());
  const int ui = Layers::NameToLayer("UI");
  copy->VisitPreOrder([ui](Node* n) {
    n->SetLayer(ui);
    std::vector<Component*> drop;
    for (auto& c : n->components())
      if (!KeepsForPreview(c.get())) drop.push_back(c.get());
    for (Component* c : drop) n->RemoveComponent(c);
  });
  if (t == SkinType::UnitSkin) return scene.AddTemplate(name, std::move(copy));
  // The turntable spins a weapon about its length, which its pivot's z stands for; our weapon
  // models lie along +x, so a quarter turn puts them on it with the grip at the pivot.
  std::unique_ptr<Node> pivot = scene.NewTemplateRoot(name);
  pivot->SetLayer(ui);
  pivot->SetLocalScale(copy->localScale());
  copy->SetLocalScale(Vec3::One());
  copy->SetLocalRotation(Quat::Euler(0, -90, 0));
  pivot->AddChild(std::move(copy));
  return scene.AddTemplate(name, std::move(pivot));
}

// Glides the strip so that the button of rank index stands near the middle of the view.
void ScrollTo(SkinType t, int index) {
  RectTransform* content = TabContent(t);
  GridLayoutGroup* grid = TabGrid(t);
  if (!content || !grid) return;
  const float pitch = grid->cellSize().x + grid->spacing().x;
  const float k = IsPad() ? 2.75f : 2.0f;
  const float lo = ViewPitches() * pitch - content->rect().width;
  float x = -pitch * (static_cast<float>(index) - k) - static_cast<float>(grid->padding().left);
  x = std::min(std::max(x, lo), 0.0f);  // a strip narrower than the view stays at its start
  const Vec2 target{x, content->anchoredPosition().y};
  Ref<ScrollRect> scroll = TabScroll(t);
  if (scroll) scroll->StopMovement();
  Ref<RectTransform> ref = content;
  Public::keepTrueDoing("MoveShopContent", [ref, scroll, target] {
    RectTransform* c = ref.Get();
    if (!c || (scroll && scroll->dragging())) return false;  // a finger on the strip takes over
    const Vec2 now = c->anchoredPosition();
    if (Vec2::Distance(now, target) <= 5) return false;
    c->SetAnchoredPosition(Vec2::Lerp(now, target, 0.2f));
    return true;
  });
}

// A weapon's preview turns about its length while it is in the scene.
void SpinWeapon(const Goods& goods) {
  NodeRef ref = goods.Model;
  Public::keepTrueDoing("WeaponShopAnime" + goods.Name, [ref] {
    Node* m = ref.Get();
    if (!m || !m->activeInHierarchy()) return false;
    m->SetLocalRotation(m->localRotation() * Quat::Euler(0, 0, 2));
    return true;
  });
}

void PressGoods(_2_GameManager& gm, Goods* goods, SkinType t) {
  if (!goods || goods->isLock) return;
  gm.PressVoice();
  if (!goods->isGain) {
    if (t == SkinType::UnitSkin)
      gm.BuyPlayerSkin(static_cast<UnitGoods*>(goods));
    else
      gm.BuyPlayerWeaponSkin(static_cast<WeaponGoods*>(goods));
    return;
  }
  if (t == SkinType::UnitSkin)
    gm.SelectPlayerSkin(static_cast<UnitGoods*>(goods), gm.shop->lastUnitGoods, !goods->isTryOn);
  else
    gm.SelectPlayerWeaponSkin(static_cast<WeaponGoods*>(goods), gm.shop->lastWeaponGoods, !goods->isTryOn);
  ScrollTo(t, goods->ActiveIndex);
}

// The tab fills the sheet's width and shows the strip's designed number of button pitches: the
// strip keeps its own units and the tab is scaled to the screen.
void FitTab(SkinType t) {
  RectTransform* tab = ShopRect(Tab(t));
  RectTransform* sheet = ShopRect(ShopCase());
  if (!tab || !sheet) return;
  const float width = ViewPitches() * kPitch;
  tab->SetSizeDelta({width, tab->sizeDelta().y});
  const float s = sheet->rect().width > 0 ? sheet->rect().width / width : 1.0f;
  tab->node()->SetLocalScale({s, s, 1});
}

// The strip page a tab's previews were laid out for last; -3 (none yet) when the scene has none.
NumberPack& PageOf(_2_GameManager& gm, SkinType t) {
  if (NumberPack* p = gm.sundries.numberGroup.Get(PageNumber(t))) return *p;
  return gm.sundries.numberGroup.Add(PageNumber(t), -3, 0, false);
}

void LayOutPreviews(_2_GameManager& gm, SkinType t, bool isClear) {
  RectTransform* content = TabContent(t);
  if (!content) return;
  const float x = content->anchoredPosition().x;
  NumberPack& page = PageOf(gm, t);
  if (!isClear) {
    if (x > 0) return;
    // Redone only once the strip has moved more than a pitch away from the page laid out last.
    if (std::fabs(x + kPitch * static_cast<float>(page.intNumber) + kPageStart) <= kPitch) return;
  }
  page.intNumber = static_cast<int32_t>((-kPageStart - std::trunc(x)) / kPitch);
  const float limit = IsPad() ? 1856.0f : 1184.0f;
  const Vec3 centre = CameraCentre(gm);
  bool stop = false;
  ForEachGoods(*gm.shop, t, [&](Goods& g, size_t i) {
    Button* b = g.button.Get();
    if (stop || !b) {
      stop = true;
      return;
    }
    RectTransform* rt = ShopRect(b->node());
    const float ax = rt ? rt->anchoredPosition().x : 0;
    RawImage* picture = Public::GetChild<RawImage>(b->node(), "Model_Image");
    Node* model = g.Model.Get();
    if (isClear || ax >= limit - x || ax <= -kFirstCentre - x) {
      if (model)
        model->SetPosition(
            _2_GameManager::ShopModelSetPosition(centre, static_cast<int>(i), false, t, GoodsType::Default));
      g.isShow = false;
      if (picture) picture->SetEnabled(false);
    } else if (g.isActive) {
      if (model)
        model->SetPosition(
            _2_GameManager::ShopModelSetPosition(centre, g.ActiveIndex, true, t, GoodsType::Default));
      g.isShow = true;
      if (picture) picture->SetEnabled(true);
    }
  });
}

}  // namespace

// ---------------------------------------------------------------- slots

Vec3 _2_GameManager::ShopModelSetPosition(Vec3 Center, int Index, bool isShow, Shop::SkinType skinType,
                                          Goods::GoodsType goodsType) {
  const bool unit = skinType == SkinType::UnitSkin;
  if (!unit && skinType != SkinType::WeaponSkin) return Vec3::Zero();
  const int gt = static_cast<int>(goodsType);
  if (gt < 0 || gt > 3) return Vec3::Zero();
  const int column = ((Index % kSlots) + kSlots) % kSlots;
  if (!isShow) {
    const Vec3 base = Center + (unit ? Vec3{-8.9f, -10, 0} : Vec3{-9.6f, 8.4f, 0});
    const float step = unit ? -2.5f : 2.5f;
    return base + Vec3{2.0f * static_cast<float>(column), static_cast<float>(Index / kSlots) * step, 0};
  }
  const Vec3 offset = unit ? Vec3{-8.9f, -2.5f, 3} : Vec3{-9.6f, -2.1f, 2};
  const float lift = goodsType == GoodsType::Default ? 0.0f : 2.5f;
  return Center + offset + Vec3{2.0f * static_cast<float>(column), lift, 0};
}

RectF _2_GameManager::GetUvRectBySkin(int Index, Shop::SkinType skinType, Goods::GoodsType goodsType) {
  if (skinType != SkinType::UnitSkin && skinType != SkinType::WeaponSkin) return {0, 0, 0, 0};
  const int column = ((Index % kSlots) + kSlots) % kSlots;
  return {static_cast<float>(column) * 0.1f, goodsType == GoodsType::Default ? 0.0f : 0.5f, 0.1f, 0.4f};
}

// ---------------------------------------------------------------- tabs

void _2_GameManager::OpenShop(Shop::SkinType shopType, bool isReal) {
  if (shopType != SkinType::UnitSkin && shopType != SkinType::WeaponSkin) return;
  if (shop->shopType == shopType && !isReal) return;
  RefreshShop(shopType, true);
  if (Node* sheet = ShopCase()) {
    Public::OpenOnlyChilds(sheet, {TabName(shopType), "ShopPublic_Case"});
    // The tab buttons: the open one bright, the other dimmed.
    for (SkinType t : {SkinType::UnitSkin, SkinType::WeaponSkin})
      if (auto* img = Public::GetChild<Image>(sheet, std::string(TabName(t)) + "_Button"))
        img->SetColor(t == shopType ? Rgba::White() : Rgba{0.55f, 0.6f, 0.7f, 1});
  }
  if (RectTransform* content = TabContent(shopType)) content->SetAnchoredPosition({0, 0});
  shop->shopType = shopType;
}

void _2_GameManager::OpenShop(const std::string& shopType) {
  const SkinType t = shopType == "UnitSkin"     ? SkinType::UnitSkin
                     : shopType == "WeaponSkin" ? SkinType::WeaponSkin
                                                : SkinType::None;
  if (t == SkinType::None) {
    Log::Warning("OpenShop: no shop tab \"" + shopType + "\"");
    return;
  }
  OpenShop(t, false);
}

void _2_GameManager::RefreshShop(Shop::SkinType shopType, bool isReSetPos) {
  if (shopType != SkinType::UnitSkin && shopType != SkinType::WeaponSkin) return;
  if (Public::Instance) Public::ClearClass(std::string("Shop") + TabName(shopType));
  ShopWriteData(false);
  PageOf(*this, SkinType::UnitSkin).intNumber = -3;
  PageOf(*this, SkinType::WeaponSkin).intNumber = -3;
  if (shopType == SkinType::UnitSkin)
    ButtonsWeaponModelPerformance(true);
  else
    ButtonsUnitModelPerformance(true);
  FitTab(shopType);
  GridLayoutGroup* grid = TabGrid(shopType);
  RectTransform* content = TabContent(shopType);
  std::vector<std::pair<Button*, Goods*>> made;
  if (ListSize(*shop, shopType) > 0 && grid && content) {
    if (isReSetPos) content->SetAnchoredPosition({0, 0});
    for (auto& child : grid->node()->children()) child->SetActive(false);
    int counted = 0;
    ForEachGoods(*shop, shopType, [&](Goods& g, size_t i) {
      Button* b = CreatGoods(grid->node(), shopType, &g, static_cast<int>(i));
      if (!b) return;
      made.emplace_back(b, &g);
      if (!g.isActive) return;
      SetButtonSatePerformance(b, &g);
      ++counted;
    });
    if (shopType == SkinType::UnitSkin)
      ButtonsUnitModelPerformance(false);
    else
      ButtonsWeaponModelPerformance(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(ShopRect(grid->node()));
    const float width = (grid->cellSize().x + grid->spacing().x) * static_cast<float>(counted) +
                        static_cast<float>(grid->padding().left + grid->padding().right);
    content->SetSizeDelta({width, content->sizeDelta().y});
  }
  for (auto& [b, g] : made) b->node()->SetActive(g->isActive);
}

void _2_GameManager::RefreshShop() {
  ShopWriteData(false);
  const SkinType t = shop->shopType;
  if (t != SkinType::UnitSkin && t != SkinType::WeaponSkin) return;
  ForEachGoods(*shop, t, [this](Goods& g, size_t) {
    Button* b = g.button.Get();
    if (!b) return;
    if (g.Type == GoodsType::SignIn) b->node()->SetActive(g.isActive);
    if (g.isActive) SetButtonSatePerformance(b, &g);
  });
  if (t == SkinType::UnitSkin)
    ButtonsUnitModelPerformance(false);
  else
    ButtonsWeaponModelPerformance(false);
}

// ---------------------------------------------------------------- buttons

Button* _2_GameManager::CreatGoods(Node* ShopCase, Shop::SkinType shopType, Goods* goods, int Index) {
  if (!goods || !ShopCase) return nullptr;
  Node* node = Public::Creat(TabName(shopType), "Button", sundries.Get("Prefab", "Goods_Button"),
                             Vec3::Zero(), false, 1, ShopCase);
  if (!node) return nullptr;
  if (RectTransform* rt = ShopRect(node))
    rt->SetAnchoredPosition({static_cast<float>(Index) * kPitch + kFirstCentre, 0});
  Button* button = node->GetComponent<Button>();
  if (!button) return nullptr;
  goods->button = button;
  button->onClick.RemoveAllListeners();
  Camera* camera = GoodsCamera(*this);
  if (auto* picture = Public::GetChild<RawImage>(node, "Model_Image")) {
    picture->SetTexture(camera ? camera->targetTexture : nullptr);
    picture->SetUvRect(GetUvRectBySkin(goods->ActiveIndex, shopType, GoodsType::Default));
  }

  // The preview, from its pool: a rebuild finds the one it made before.
  const bool unit = shopType == SkinType::UnitSkin;
  const ObjectData* data = unit ? UnitDatas->GetObjectData(goods->ID) : WeaponDatas->GetObjectData(goods->ID);
  Node* source = PreviewTemplate(scene(), data, shopType);
  Node* model = nullptr;
  if (source && camera) {
    const Vec3 at =
        ShopModelSetPosition(camera->node()->position(), Index, false, shopType, GoodsType::Default);
    model = Public::Creat(std::string("Shop") + TabName(shopType), goods->Name, source, at, false,
                          unit ? 0.8f : 0, camera->node()->parent());
  }
  goods->Model = model;
  if (model) {
    model->SetActive(true);
    if (unit) {
      model->SetRotation(Quat::Euler(0, 180, 0));
      if (auto* g = static_cast<UnitGoods*>(goods); g->skinMaterial)
        if (auto* skin = model->GetComponentInChildren<SkinnedMeshRenderer>(true))
          skin->SetSharedMaterial(g->skinMaterial);
      model->VisitPreOrder([](Node* n) {
        if (n->name() == "Weapon") n->SetActive(false);
      });
      if (auto* an = model->GetComponent<Animator>()) an->Play("Dance");
    } else {
      model->SetLocalScale(source->localScale() * 0.9f);
      model->SetRotation(Quat::Euler(-45, 90, 90));
      SpinWeapon(*goods);
    }
  }

  button->onClick.AddListener([this, goods, shopType] { PressGoods(*this, goods, shopType); });
  return button;
}

void _2_GameManager::SetButtonSatePerformance(Button* button, Goods* goods) {
  if (!button || !goods) return;
  static const char* const kLevels[] = {"Grey_0", "Green_0", "SkyBlue_0", "Pink_0", "Orange_0"};
  Rgba level =
      goods->Level >= 0 && goods->Level < 5 ? sundries.GetColor(kLevels[goods->Level]) : Rgba::White();
  const bool lock = goods->isLock;
  ForSubtree(button->node(), [lock, level](Node* n) {
    const Rgba picture = lock ? Rgba{0.3f, 0.3f, 0.3f, 1} : Rgba::White();
    if (auto* img = n->GetComponent<Image>()) img->SetColor(picture);
    if (auto* raw = n->GetComponent<RawImage>()) raw->SetColor(picture);
    if (auto* text = n->GetComponent<Text>()) text->SetColor(lock ? Rgba::Clear() : Rgba::White());
    if (n->name() == "Lock_Image") {
      n->SetActive(lock);
      if (auto* img = n->GetComponent<Image>()) img->SetColor(lock ? Rgba::White() : Rgba::Clear());
    } else if (n->name() == "Level_Image") {
      if (auto* img = n->GetComponent<Image>())
        img->SetColor({level.r, level.g, level.b, lock ? 0.5f : 1.0f});
    }
  });
  Node* root = button->node();
  Node* use = Public::GetChild(root, "Use_Image");
  Node* pay = Public::GetChild(root, "PayMoney_Case");
  if (goods->isGain) {
    if (use) use->SetActive(true);
    if (pay) pay->SetActive(false);
    // The skin worn shows "Using", a tried one included; the other owned ones offer "Select".
    const bool worn = goods == shop->lastUnitGoods || goods == shop->lastWeaponGoods;
    if (auto* text = Public::GetChild<Text>(use, "Text"))
      text->SetText(worn ? ZorevevBase::GetText("Skin_Button_Used", "Using")
                         : ZorevevBase::GetText("Skin_Button_Select", "Select"));
    if (worn)
      if (auto* img = use ? use->GetComponent<Image>() : nullptr) img->SetColor(Rgba::Clear());
    return;
  }
  if (use) use->SetActive(false);
  if (pay) pay->SetActive(!goods->isLock);
  if (auto* price = Public::GetChild<Text>(root, "PayMoney_Text")) {
    price->SetText(FormatN0(goods->PriceMoney));
    price->SetColor(PlayerDataBase::Money() < goods->PriceMoney ? Rgba{0.8f, 0.06f, 0.06f, 1}
                                                                : Rgba::White());
    if (auto* coin = ShopRect(Public::GetChild(pay, "Coin_Image")))
      coin->SetAnchoredPosition({static_cast<float>(Public::GetTextWidth(price) / 2 + 32), 0});
  }
}

void _2_GameManager::ButtonsUnitModelPerformance(bool isClear) {
  LayOutPreviews(*this, SkinType::UnitSkin, isClear);
}

void _2_GameManager::ButtonsWeaponModelPerformance(bool isClear) {
  LayOutPreviews(*this, SkinType::WeaponSkin, isClear);
}

void _2_GameManager::SelectImageSetPos(Shop::SkinType skinType, const Goods* goods) {
  if (!goods || !Public::Instance) return;
  Ref<RectTransform> frame = Public::GetChild<RectTransform>(Tab(skinType), "Select_Image");
  Ref<Button> button = goods->button;
  if (!frame || !button) return;
  // After the grid has placed the button. One action per tab: the weapon's frame must not be
  // replaced by the rider's when both are worn in one go.
  Public::WaitTimeToDo(0.001f, std::string("Select_ImageSetPos/") + TabName(skinType), [frame, button] {
    RectTransform* f = frame.Get();
    RectTransform* b = button ? ShopRect(button->node()) : nullptr;
    if (f && b) f->SetAnchoredPosition({b->anchoredPosition().x, f->anchoredPosition().y});
  });
}

// ---------------------------------------------------------------- the sheet

void _2_GameManager::ShowShopCase() {
  Node* sheet = ShopCase();
  if (!sheet) return;
  sheet->SetActive(true);
  sheet->SetAsLastSibling();  // over every other control of the menu, whatever the scene's order
  const SkinType t = shop->shopType == SkinType::None ? SkinType::UnitSkin : shop->shopType;
  OpenShop(t, false);
  FitTab(t);
  const Goods* worn = t == SkinType::UnitSkin ? static_cast<const Goods*>(shop->lastUnitGoods)
                                              : static_cast<const Goods*>(shop->lastWeaponGoods);
  if (worn) ScrollTo(t, worn->ActiveIndex);
  // The strip has no change notice of its own: while the sheet is up, the previews follow it.
  Public::keepTrueDoing("ShopPreviewFollow", [this] {
    Node* s = ShopCase();
    if (!s || !s->activeInHierarchy()) return false;
    if (shop->shopType == SkinType::UnitSkin) ButtonsUnitModelPerformance(false);
    if (shop->shopType == SkinType::WeaponSkin) ButtonsWeaponModelPerformance(false);
    return true;
  });
}

void _2_GameManager::HideShopPreviews() {
  if (!Public::Instance) return;
  Public::ClearClass("ShopUnitSkin");
  Public::ClearClass("ShopWeaponSkin");
  for (UnitGoods& g : shop->unitGoodsGroup) g.isShow = false;
  for (WeaponGoods& g : shop->weaponGoodsGroup) g.isShow = false;
}

void _2_GameManager::HideShopCase() {
  if (Node* sheet = ShopCase()) sheet->SetActive(false);
}

void _2_GameManager::ShowShopNotice(const std::string& key, const std::string& fallback) {
  Text* text = Public::GetChild<Text>(ShopCase(), "ShopNotice_Text");
  if (!text || !Public::Instance) return;
  text->node()->SetActive(true);
  text->SetText(ZorevevBase::GetText(key, fallback));
  Rgba c = text->color();
  c.a = 1;
  text->SetColor(c);
  Ref<Text> ref = text;
  Public::StopIE("ShopNotice_Fade", ToDoType::KeepTimeToDO);
  Public::WaitTimeToDo(1.6f, "ShopNotice", [ref] {
    Public::keepTimeDoing(
        0.4f, "ShopNotice_Fade",
        [ref](float r) {
          if (Text* t = ref.Get()) {
            Rgba k = t->color();
            k.a = Clamp01(r / 0.4f);
            t->SetColor(k);
          }
        },
        [ref] {
          if (Text* t = ref.Get()) t->node()->SetActive(false);
        });
  });
}

// ---------------------------------------------------------------- the dialogs' pictures

void _2_GameManager::ShowSkinPreview(RawImage* picture, Goods* goods, Shop::SkinType skinType, int index,
                                     Goods::GoodsType row) {
  if (!goods) return;
  if (goods->isShow) {
    index = goods->ActiveIndex;
    row = GoodsType::Default;
  }
  if (Node* m = goods->Model.Get()) {
    m->SetPosition(ShopModelSetPosition(CameraCentre(*this), index, true, skinType, row));
    if (!m->activeSelf()) {  // put away during the last round
      m->SetActive(true);
      if (skinType == SkinType::WeaponSkin) SpinWeapon(*goods);
    }
  }
  if (!picture) return;
  Camera* camera = GoodsCamera(*this);
  picture->SetTexture(camera ? camera->targetTexture : nullptr);
  picture->SetUvRect(GetUvRectBySkin(index, skinType, row));
}

// ---------------------------------------------------------------- the try-once dialog

void _2_GameManager::ShowTryOnceSkin(Goods* goods, Shop::SkinType skinType) {
  if (!goods) return;
  // The open tab's previews are laid out afresh, the other tab's parked: the skin shows in its
  // shop slot when it is in view there, else in the first showcase slot.
  if (shop->shopType != SkinType::None) PageOf(*this, shop->shopType).intNumber = -3;
  if (shop->shopType == SkinType::UnitSkin) {
    ButtonsUnitModelPerformance(false);
    ButtonsWeaponModelPerformance(true);
  } else if (shop->shopType == SkinType::WeaponSkin) {
    ButtonsWeaponModelPerformance(false);
    ButtonsUnitModelPerformance(true);
  } else {
    ButtonsUnitModelPerformance(true);
    ButtonsWeaponModelPerformance(true);
  }
  ObjectPack* panel =
      _2_UiController::Instance ? _2_UiController::Instance->uiPanels.Get("DialogBoxPanel") : nullptr;
  Node* box = Public::GetChild(panel ? panel->gameObject.Get() : nullptr, "TryOnceSkin_Case");
  if (box) box->SetAsLastSibling();  // over the backdrop, wherever the scene put it
  Ref<RawImage> picture = Public::GetChild<RawImage>(box, "Goods_RawImage");
  Public::WaitTimeToDo(0.1f, "TryOnceSkinPreview", [this, picture, goods, skinType] {
    ShowSkinPreview(picture.Get(), goods, skinType, 0, GoodsType::AdsAward);
  });
  if (ScrollRect* s = TabScroll(skinType)) s->StopMovement();
  shop->TryOnGoods = goods;
  shop->TryOnShopGoodsType = skinType;
}

}  // namespace morvane
