/*
 * Looks through a loaded scene for the content the rounds depend on and describes whatever is
 * absent. CheckSceneContent drives the search and owns the list of messages; the helpers append to
 * that list and return nothing, so messages come out in the order of the checks. The skin and map
 * checks need the game manager and are skipped without it, while the settlement board is checked
 * either way. Nothing is stopped here: acting on a list that is not empty is left to the caller.
 */
#include "core/SceneCheck.h"

#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "framework/ObjectDatas.h"
#include "framework/Public.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UiController.h"
#include "units/_2_PlayerController.h"

namespace morvane {

namespace {

// Roots are searched in scene order and the first hit is returned, so a second component of the
// same type goes unnoticed.
template <class T>
T* FindInScene(Scene& scene) {
  for (auto& r : scene.roots())
    if (T* t = r->GetComponentInChildren<T>(true)) return t;
  return nullptr;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The settlement board fills eight rows: seven leaders and the player's own place.
constexpr int kSettlementRows = 8;

void CheckSkins(const _2_GameManager& gm, std::vector<std::string>& out) {
  if (gm.shop->unitGoodsGroup.empty())
    out.push_back("the shop has no unit skins (shop->unitGoodsGroup is empty)");
  if (gm.shop->weaponGoodsGroup.empty())
    out.push_back("the shop has no weapon skins (shop->weaponGoodsGroup is empty)");
  // An id is a position in objectDatas. With 5 entries, ids 0 to 4 are looked up, while -1 and 5
  // give nullptr, the same answer as an entry whose Obejct is empty.
  auto templateOf = [](const ObjectDatas& list, int32_t id) -> const Node* {
    if (id < 0 || static_cast<size_t>(id) >= list.objectDatas.size()) return nullptr;
    return list.objectDatas[static_cast<size_t>(id)].Obejct.Get();
  };
  for (const UnitGoods& g : gm.shop->unitGoodsGroup)
    if (!templateOf(*gm.UnitDatas, g.ID))
      out.push_back("unit skin " + Quoted(g.Name) + " has no template: UnitDatas has no entry " +
                    std::to_string(g.ID) + " with an Obejct");
  for (const WeaponGoods& g : gm.shop->weaponGoodsGroup)
    if (!templateOf(*gm.WeaponDatas, g.ID))
      out.push_back("weapon skin " + Quoted(g.Name) + " has no template: WeaponDatas has no entry " +
                    std::to_string(g.ID) + " with an Obejct");
}

void CheckMaps(const _2_GameManager& gm, std::vector<std::string>& out) {
  bool anyActive = false;
  for (const MapData& m : gm.Map.Maps) {
    if (!m.isActive) continue;
    // Set before the mode is tested, so an active map without a mode yields its own message and
    // not the one about having no active map as well.
    anyActive = true;
    ModeBase* mode = m.Mode.Get();
    if (!mode) {
      out.push_back("map " + Quoted(m.Name) + " has no round mode (Mode)");
      continue;
    }
    // The sky blends between the first two distances once the round reaches its first level.
    if (auto* d = dynamic_cast<_2_DefaultMode*>(mode); d && d->LevelDistance.size() < 2)
      out.push_back("map " + Quoted(m.Name) + ": LevelDistance needs at least two entries, has " +
                    std::to_string(d->LevelDistance.size()));
  }
  if (!anyActive) out.push_back("no active map (Map.Maps)");
}

void CheckSettlement(Scene& scene, std::vector<std::string>& out) {
  _2_UiController* ui = FindInScene<_2_UiController>(scene);
  if (!ui) {
    out.push_back("the interface controller (_2_UiController) is missing");
    return;
  }
  // Seven rows are reported, eight or more pass; a missing board gives one message, since its rows
  // cannot be counted.
  Node* rows = ui->node()->FindPath("EndPanel/Default_Settlement_Case/Rank_Case");
  if (!rows) {
    out.push_back("the settlement board EndPanel/Default_Settlement_Case/Rank_Case is missing");
  } else if (rows->childCount() < kSettlementRows) {
    out.push_back("the settlement board EndPanel/Default_Settlement_Case/Rank_Case needs " +
                  std::to_string(kSettlementRows) + " rows, has " + std::to_string(rows->childCount()));
  }
}

}  // namespace

std::vector<std::string> CheckSceneContent(Scene& scene) {
  std::vector<std::string> out;
  if (!FindInScene<Public>(scene)) out.push_back("the hub (Public) is missing");
  if (!FindInScene<_2_PlayerData>(scene)) out.push_back("the player data (_2_PlayerData) is missing");
  if (!FindInScene<_2_PlayerController>(scene))
    out.push_back("the player controller (_2_PlayerController) is missing");
  _2_GameManager* gm = FindInScene<_2_GameManager>(scene);
  if (!gm) {
    out.push_back("the game manager (_2_GameManager) is missing");
  } else {
    // Each opponent draws its colour from this list.
    if (gm->sundries.colorGroup.colorPacks.empty())
      out.push_back("the game manager's colour list (sundries.colorGroup.colorPacks) is empty");
    CheckSkins(*gm, out);
    CheckMaps(*gm, out);
  }
  CheckSettlement(scene, out);
  return out;
}

}  // namespace morvane
