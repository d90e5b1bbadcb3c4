// The start of a round on the shipped scene: the menu copies the next round's riders and pieces
// ahead and reads the big scenery meshes for the slicer, the start takes the copies, and the rank
// board is laid out once the field is complete.
#include <gtest/gtest.h>

#include <map>

#include "engine/mesh/MeshSlicer.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ObjectDatas.h"
#include "game_fixture.h"
#include "progression/Goods.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class RoundStart : public GameFixture {
 protected:
  /// The rider template of each unit skin, by skin name.
  std::map<std::string, const Node*> SkinTemplates() {
    std::map<std::string, const Node*> out;
    for (const UnitGoods& s : gm().shop->unitGoodsGroup)
      if (ObjectData* d = gm().UnitDatas->GetObjectData(s.ID)) out[s.Name] = d->Obejct.Get();
    return out;
  }
  const Node* Prefab(const char* name) { return _2_UiController::Instance->sundries.Get("Prefab", name); }
};

TEST_F(RoundStart, TheMenuCopiesTheRidersAndPiecesAheadAndTheStartTakesThem) {
  StartGame();
  Frames(60);  // a second of menu: a few copies a frame
  const auto skins = SkinTemplates();
  ASSERT_FALSE(skins.empty());
  for (const auto& [name, tmpl] : skins) EXPECT_EQ(scene().PreparedCount(tmpl), 5u) << name;
  // Every opponent gets a strip; the player gets two (the second replaces the first).
  EXPECT_EQ(scene().PreparedCount(Prefab("RankStrip_Case")), 18u);

  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  std::map<std::string, size_t> drawn;
  for (auto& u : gm().Units)
    if (u.Get() != _2_PlayerController::Instance->Unit.Get())
      ++drawn[u->node()->GetComponent<_2_UnitUiData>()->UnitSkinName];
  size_t opponents = 0;
  for (const auto& [name, tmpl] : skins) {
    opponents += drawn[name];
    // A skin drawn more often than it was copied ahead is copied when it spawns.
    EXPECT_EQ(scene().PreparedCount(tmpl), 5u - std::min<size_t>(drawn[name], 5)) << name;
  }
  EXPECT_EQ(opponents, 16u);
  EXPECT_EQ(scene().PreparedCount(Prefab("RankStrip_Case")), 0u);
}

TEST_F(RoundStart, TheMenuReadsTheBigSceneryMeshesAheadOfTheirFirstCut) {
  StartGame();
  Frames(60);
  std::vector<MeshFilter*> filters;
  gm().sundries.Get("SceneObject", "Things")->GetComponentsInChildren<MeshFilter>(filters, false);
  size_t big = 0, read = 0, smallRead = 0;
  for (MeshFilter* f : filters) {
    const Mesh& m = *f->sharedMesh();
    const bool ahead = MeshSlicer::IsReadAhead(m);
    if (m.vertices.size() >= 600) {
      ++big;
      read += ahead ? 1 : 0;
    } else {
      smallRead += ahead ? 1 : 0;
    }
  }
  ASSERT_GT(big, 0u);
  EXPECT_EQ(read, big);  // every piece of scenery with a big mesh: its mesh is read
  EXPECT_EQ(smallRead, 0u);
}

TEST_F(RoundStart, TheRankBoardIsLaidOutOnceTheFieldIsCompleteEachStripInItsRanksPlace) {
  StartGame();
  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  ASSERT_EQ(gm().Ranks.size(), 17u);
  Seconds(0.5f);  // the strips' slide
  float above = 1e30f;
  for (size_t i = 0; i < gm().Ranks.size(); ++i) {
    _2_UnitUiData* d = gm().Ranks[i].Get();
    Node* strip = d->Ui.Get("Information", "RankStrip_Case");
    ASSERT_NE(strip, nullptr) << i;
    EXPECT_EQ(Public::GetChild<Text>(strip, "Score_Text")->text(), d->Score_string()) << i;
    const float y = strip->GetComponent<RectTransform>()->anchoredPosition().y;
    EXPECT_LT(y, above) << "rank " << i << " is not below rank " << i - 1;
    above = y;
  }
}

}  // namespace
}  // namespace morvane
