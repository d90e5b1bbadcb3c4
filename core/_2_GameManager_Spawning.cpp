// Spawning riders from the shop's unit skins, giving opponents their decision data, and replacing
// the player's body (the interface pieces a rider gets are made in _2_GameManager_Attachments.cpp).
#include <algorithm>

#include "ai/_2_EnemyAiData.h"
#include "core/RefLists.h"
#include "core/RoundAccess.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "legacy/_1_ViceUiController.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using round_access::Part;

namespace {

/// Spawns a rider's node from its template's pool, passing over the nodes of riders still in the
/// round: a felled or killed rider's node is inactive, which the pool takes for free, yet the round
/// still counts it (in Units, on the rank board). The pool's order is kept as it was.
Node* SpawnRiderNode(const std::vector<Ref<_2_UnitController>>& units, const ObjectData& model, Vec3 at,
                     Node* parent) {
  std::vector<NodeRef>* pool = nullptr;
  if (Public::Instance) {
    auto c = Public::Instance->Pool.find("Unit");
    if (c != Public::Instance->Pool.end())
      if (auto g = c->second.find(model.Name); g != c->second.end()) pool = &g->second;
  }
  auto inRound = [&units](const Node* n) {
    return n && std::any_of(units.begin(), units.end(),
                            [n](const Ref<_2_UnitController>& u) { return u.Get() && u->node() == n; });
  };
  std::vector<std::pair<size_t, NodeRef>> held;
  if (pool) {
    std::vector<NodeRef> free;
    for (size_t i = 0; i < pool->size(); ++i) {
      if (inRound((*pool)[i].Get()))
        held.emplace_back(i, (*pool)[i]);
      else
        free.push_back((*pool)[i]);
    }
    if (!held.empty()) *pool = std::move(free);
  }
  Node* node = Public::Creat("Unit", model.Name, model.Obejct.Get(), at, false, 1, parent);
  // A new node goes to the end of the list; the held ones go back to their places before it.
  for (auto& [index, ref] : held)
    pool->insert(pool->begin() + static_cast<ptrdiff_t>(std::min(index, pool->size())), ref);
  return node;
}

}  // namespace

bool _2_GameManager::PrepareRoundPieces() {
  // A rider is some forty-five nodes: this is four riders, or the interface pieces of a dozen, a
  // frame, a tenth of a millisecond or so, done in well under the menu's first half second.
  constexpr size_t kNodesPerFrame = 200;
  // Among sixteen opponents each of the eleven skins is drawn one and a half times on average and
  // each of the eight weapons twice, yet one skin may well come five times. Copies are made one of
  // each model at a time, so that a start before they are all done still finds most of them; a
  // skin or weapon drawn more often than this is copied when it spawns, as before.
  constexpr size_t kPerModel = 5;
  Scene& sc = scene();
  size_t budget = kNodesPerFrame;
  // Tops up pool + copies of one template to want; false once this frame's budget is spent.
  auto keep = [&](const char* className, const std::string& groupName, const Node* tmpl, size_t want) {
    if (!tmpl) return true;
    size_t have = Public::FreeInPool(className, groupName) + sc.PreparedCount(tmpl);
    for (; have < want; ++have) {
      if (budget == 0) return false;
      const size_t nodes = sc.PrepareInstance(tmpl);
      if (nodes == 0) return true;  // not a template: it is copied when it spawns
      budget -= std::min(budget, nodes);
    }
    return true;
  };
  auto* mode = dynamic_cast<_2_DefaultMode*>(Map.mode());
  const int32_t n = mode ? round_rules::OpponentCount(round_access::Device(), mode->EnemyCount) : 0;
  if (n <= 0) return true;
  const size_t riders = static_cast<size_t>(n);
  // The interface pieces first: every opponent gets each of them; the player gets two rank strips
  // (the round's start adds the player to the board twice, and the second strip replaces the first).
  Node* rankStrip = _2_UiController::Instance
                        ? _2_UiController::Instance->sundries.Get("Prefab", "RankStrip_Case")
                        : nullptr;
  _1_ViceUiController* vice = _1_ViceUiController::Instance;
  if (!keep("UiObject", "RankStrip_Case", rankStrip, riders + 2)) return false;
  for (const char* piece : {"AttackRange_Case", "DataCircle_Image"})
    if (!keep("UiObject", piece, sundries.Get("Prefab", piece), riders)) return false;
  for (const char* piece : {"Mark_Image", "NameData_Case"})
    if (!keep("UiObject", piece, vice ? vice->sundries.Get("Prefab", piece) : nullptr, riders)) return false;
  const size_t perModel = std::min(riders, kPerModel);
  for (size_t want = 1; want <= perModel; ++want) {
    for (const UnitGoods& skin : shop->unitGoodsGroup)
      if (ObjectData* model = UnitDatas->GetObjectData(skin.ID))
        if (!keep("Unit", model->Name, model->Obejct.Get(), want)) return false;
    for (const WeaponGoods& weapon : shop->weaponGoodsGroup)
      if (ObjectData* model = WeaponDatas->GetObjectData(weapon.ID))
        if (!keep("Weapon", model->Name, model->Obejct.Get(), want)) return false;
  }
  return budget == kNodesPerFrame;
}

void _2_GameManager::ReadSceneryAhead() {
  if (!sceneryListed_) {
    sceneryListed_ = true;
    sceneryToRead_.clear();
    Node* things = sundries.Get("SceneObject", "Things");
    if (!things) return;
    std::vector<MeshFilter*> filters;
    things->GetComponentsInChildren<MeshFilter>(filters, false);
    // Only the big ones: reading a mesh of up to several hundred vertices at its first cut costs a
    // fraction of a millisecond, and every reading kept is a copy of its mesh and more.
    constexpr size_t kBigMesh = 600;
    for (MeshFilter* f : filters)
      if (MeshRef m = f->sharedMesh();
          m && m->vertices.size() >= kBigMesh &&
          std::find(sceneryToRead_.begin(), sceneryToRead_.end(), m) == sceneryToRead_.end())
        sceneryToRead_.push_back(std::move(m));
    // The biggest cost most to read at their first cut; the slicer keeps only so many.
    std::stable_sort(sceneryToRead_.begin(), sceneryToRead_.end(), [](const MeshRef& a, const MeshRef& b) {
      return a->vertices.size() < b->vertices.size();
    });
    if (sceneryToRead_.size() > MeshSlicer::kReadAheadKept)
      sceneryToRead_.erase(sceneryToRead_.begin(), sceneryToRead_.end() - MeshSlicer::kReadAheadKept);
  }
  // One a frame, the biggest first: a big mesh takes about a millisecond.
  if (sceneryToRead_.empty()) return;
  MeshSlicer::ReadAhead(*sceneryToRead_.back());
  sceneryToRead_.pop_back();
}

_2_UnitController* _2_GameManager::CreatUnit(const UnitGoods& unitGoods, Vec3 Position, Rgba color,
                                             const std::string& Name, bool isAddRankUi, bool isAddDataCircle,
                                             bool isAddMark, bool isAddNameCase) {
  ObjectData* model = UnitDatas->GetObjectData(unitGoods.ID);
  if (!model) return nullptr;
  Node* node = SpawnRiderNode(Units, *model, Position, sundries.Get("SceneObject", "UnitsCase"));
  if (!node) return nullptr;
  if (unitGoods.skinMaterial)
    if (auto* skin = node->GetComponentInChildren<SkinnedMeshRenderer>())
      skin->SetSharedMaterial(unitGoods.skinMaterial);
  auto* unit = node->GetComponent<_2_UnitController>();
  if (!unit) unit = node->AddComponent<_2_UnitController>();
  AppendOnce(Units, unit);
  // A pooled node brings its old interface data back; the new rider's skin and colours replace it.
  _2_UnitUiData* data = UnitAddUiData(unit);
  data->UnitSkinName = unitGoods.Name;
  data->TeamColor = color;
  data->SelfColor = color;
  unit->Init(1, false, Vec3::Zero(), 0, 0.008f);
  UnitAddAttackRangeUi(unit);
  if (isAddRankUi) UnitAddRankUi(unit, Name, color);
  if (isAddDataCircle) UnitAddDataCircle(unit, color);
  if (isAddMark) UnitAddMark(unit, color);
  if (isAddNameCase) UnitAddNameUi(unit, Name, color);
  return unit;
}

_2_EnemyAiData* _2_GameManager::UnitEnemyAiInit(_2_UnitController* Unit) {
  if (!Unit) return nullptr;
  auto* ai = Unit->node()->GetComponent<_2_EnemyAiData>();
  if (!ai) ai = Unit->node()->AddComponent<_2_EnemyAiData>();
  ai->canAction = true;
  Random& rnd = scene().random();
  // Braced lists evaluate left to right, so the draws keep this order.
  ai->SetRates({NumberPack("Idle", rnd.Range(1, 6), 0), NumberPack("RandomWalk", rnd.Range(5, 8), 0),
                NumberPack("Follow", rnd.Range(1, 6), 0), NumberPack("Upgrade", rnd.Range(1, 12), 0)});
  AppendOnce(Enemys, ai);
  return ai;
}

_2_UnitUiData* _2_GameManager::UnitAddUiData(_2_UnitController* Unit) {
  auto* data = Unit->node()->GetComponent<_2_UnitUiData>();
  if (!data) data = Unit->node()->AddComponent<_2_UnitUiData>();
  return data;
}

_2_UnitController* _2_GameManager::ChangePlayerModel(const UnitGoods& unitGoods, bool isDestroy,
                                                     Vec3 posotion) {
  _2_PlayerController* controller = _2_PlayerController::Instance;
  if (!controller) return nullptr;
  _2_UnitController* Old = controller->Unit.Get();
  _2_UnitUiData* U = Old ? Old->node()->GetComponent<_2_UnitUiData>() : nullptr;
  if (U) U->Ui.ClearObjectGroups();
  const Vec3 at = isDestroy ? controller->node()->position() : posotion;
  const std::string playerName = PlayerDataBase::PlayerName();
  _2_UnitController* New = CreatUnit(unitGoods, at, Rgba::White(), playerName, false, true, true, true);
  if (!New) return nullptr;
  // A pooled body may have served an opponent in an earlier round and still carry its data.
  if (auto* ai = New->node()->GetComponent<_2_EnemyAiData>()) {
    EraseAll(Enemys, ai);
    scene().Destroy(ai);
  }
  if (!Map.MainMap.creatPoints.empty()) Map.SetWay(New->node(), true);
  if (isDestroy) {
    EraseAll(Units, Old);
    EraseAll(Ranks, U);
    if (New != Old && Old) {
      if (U) U->Ui.ClearObjectGroups();
      Old->node()->SetActive(false);
    }
  } else if (Old) {
    // The body left behind stays on the board as a dead rider.
    UnitAddRankUi(Old, "*" + (U ? U->UserName : std::string()), Rgba::Clear());
  }
  controller->Unit = New;
  New->Init(1, false, Vec3::Zero(), 0, 0.008f);
  if (Old) New->RewardSpeedBuff = Old->RewardSpeedBuff;
  // The chosen weapon, or the one being tried, which lasts the round.
  WeaponGoods* worn = shop->lastWeaponGoods && shop->lastWeaponGoods->isTryOn
                          ? shop->lastWeaponGoods
                          : shop->GetWeaponGood(_2_PlayerData::PlayerSelectWeaponName());
  if (WeaponGoods* g = worn)
    if (ObjectData* w = WeaponDatas->GetObjectData(g->ID))
      New->SetWeapon(*w, Old ? Old->WeaponSize : 1.0f, g->isRight);
  UnitAddUiData(New)->UserName = playerName;
  if (CameraControllerBase* cam = MainCamera.Get()) cam->Target = New->node();
  New->node()->SetRotation(Quat::Euler(0, 180, 0));
  if (!unitGoods.isTryOn)
    if (_2_Data* record = _2_PlayerData::_Data()) record->SelectUnitName = unitGoods.Name;
  if (_2_PlayerData::Instance) _2_PlayerData::Instance->Save();
  return New;
}

_2_UnitController* _2_GameManager::UnitChangeModel(_2_UnitController* Old, const UnitGoods& unitGoods,
                                                   bool isReLife, bool isAddAi, bool isAddRankUi,
                                                   bool isAddDataCircle, bool isAddMark, bool isAddNameCase) {
  if (!Old) return nullptr;
  // The pose is read before the node goes inactive, which stops its animator.
  float t = 0;
  std::string clip;
  if (Animator* an = Old->_An()) {
    t = an->GetCurrentAnimatorStateInfo(0).normalizedTime;
    auto clips = an->GetCurrentAnimatorClipInfo(0);
    if (!clips.empty() && clips[0].clip) clip = clips[0].clip->name;
  }
  Old->node()->SetActive(false);
  EraseAll(Units, Old);
  _2_UnitUiData* U = Old->node()->GetComponent<_2_UnitUiData>();
  EraseAll(Ranks, U);
  _2_UnitController* New =
      CreatUnit(unitGoods, Old->node()->position(), U ? U->SelfColor : Rgba::White(),
                U ? U->UserName : std::string(), isAddRankUi, isAddDataCircle, isAddMark, isAddNameCase);
  if (!New) return nullptr;
  if (isAddAi) UnitEnemyAiInit(New);
  if (isReLife) {
    New->Init(1, false, Vec3::Zero(), 0, 0);
  } else {
    New->Init(Old->Hp, Old->isHorse, Old->Direction, Old->Defence, Old->Score);
    if (Animator* an = New->_An(); an && !clip.empty()) an->Play(clip, 0, t);
  }
  New->node()->SetPosition(Old->node()->position());
  New->node()->SetRotation(Old->node()->rotation());
  if (_2_WeaponController* w = Old->Weapon.Get(); w && !w->node()->activeSelf()) New->LoseWeapon();
  if (New != Old && U) U->Ui.ClearObjectGroups();
  RefreshRankBox();
  return New;
}

void _2_GameManager::UnitSetPosition(_2_UnitController* Unit, int Count, int Index) {
  if (!Unit) return;
  Node* spawn = Map.MainMap.creatPoint.Get();
  if (!spawn) spawn = sundries.Get("SceneObject", "CenterPoint");
  if (!spawn) return;
  spawn->SetRotation(Quat::Euler(0, static_cast<float>(round_rules::CircleYaw(Count, Index)), 0));
  Unit->node()->SetPosition(spawn->position() + spawn->forward() * Map.MainMap.creatDistance);
  // The clearing zone goes just behind the rider and pushes scenery out of its way.
  if (Node* clear = sundries.Get("SceneObject", "ClearPlace"))
    clear->SetPosition(Unit->node()->position() - Vec3{0, 0, 2.3f});
}

void _2_GameManager::ChangePlayerWeaponModel(const WeaponGoods& unitGoods) {
  _2_UnitController* P = round_access::Player();
  if (!P) return;
  if (ObjectData* w = WeaponDatas->GetObjectData(unitGoods.ID))
    P->SetWeapon(*w, P->WeaponSize, unitGoods.isRight);
  if (!unitGoods.isTryOn)
    if (_2_Data* record = _2_PlayerData::_Data()) record->SelectWeaponName = unitGoods.Name;
}

}  // namespace morvane
