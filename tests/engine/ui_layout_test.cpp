#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui_fixture.h"

namespace morvane {
namespace {

using LayoutTest = UiFixture;

// The canvas is 540 x 960 at scale 1, so world positions are screen pixels.
TEST_F(LayoutTest, AnchorsAndPivotPlaceTheRectangleInScreenPixels) {
  struct Case {
    const char* name;
    Vec2 aMin, aMax, pivot, pos, size;
    Vec2 world;  // pivot position in screen pixels
    RectF rect;  // local rectangle
  };
  const Case cases[] = {
      {"centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {100, 50},
       {280, 500},
       {-50, -25, 100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 80}, {530, 950}, {-100, -80, 100, 80}},
      {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {123, 456}, {10, 10}, {123, 456}, {0, 0, 10, 10}},
      {"stretch with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       {270, 480},
       {-260, -460, 520, 920}},
      {"stretch, top pivot",
       {0, 0},
       {1, 1},
       {0.5f, 1},
       {0, -5},
       {0, -100},
       {270, 955},
       {-270, -860, 540, 860}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96}, {270, 960}, {-270, -96, 540, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = Ui(c.name, nullptr, c.aMin, c.aMax, c.pivot, c.pos, c.size);
    ExpectVec(n->position(), c.world);
    EXPECT_EQ(Rt(n)->rect(), c.rect);
    ExpectVec(Rt(n)->anchoredPosition(), c.pos);
    Vec3 corners[4];
    Rt(n)->GetWorldCorners(corners);
    ExpectVec(corners[0], {c.world.x + c.rect.x, c.world.y + c.rect.y});
    ExpectVec(corners[2], {c.world.x + c.rect.xMax(), c.world.y + c.rect.yMax()});
  }
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangleAndKeepTheirAnchoredPosition) {
  Node* panel = Box("Panel", nullptr, {0, 0}, {200, 100});
  Node* corner = Ui("Corner", panel, {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {20, 20});
  Node* fill = Ui("Fill", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
  ExpectVec(corner->position(), {270 + 100 - 5, 480 - 50 + 5});
  Rt(panel)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  // Plain node reads see the new placement without touching the children.
  ExpectVec(corner->position(), {270 + 150 - 5, 480 - 50 + 5});
  ExpectVec(Rt(corner)->anchoredPosition(), {-5, 5});
  EXPECT_EQ(Rt(fill)->rect().width, 290);
  // A screen resize re-fits the canvas on the next frame, and the tree follows.
  scene.screen().width = 600;
  scene.Frame(kDt);
  ExpectVec(panel->position(), {300, 480});
  ExpectVec(corner->position(), {300 + 150 - 5, 480 - 50 + 5});
}

TEST_F(LayoutTest, MovingTheNodeMovesTheAnchoredPosition) {
  Node* panel = Ui("Panel", nullptr, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100});
  Node* coin = Box("Coin", panel, {0, 0}, {32, 32});
  coin->SetPosition({100, 800, 0});
  ExpectVec(Rt(coin)->anchoredPosition(), {100 - (20 + 100), 800 - (960 - 30 - 50)});
  // Reparenting that keeps the world placement re-derives it against the new parent.
  Node* other = Box("Other", nullptr, {0, 0}, {50, 50});
  coin->SetParent(other, true);
  ExpectVec(coin->position(), {100, 800});
  ExpectVec(Rt(coin)->anchoredPosition(), {100 - 270, 800 - 480});
  // Setting the anchored position moves the node again.
  Rt(coin)->SetAnchoredPosition({0, 10});
  ExpectVec(coin->position(), {270, 490});
}

TEST_F(LayoutTest, PlacementsFollowChangesAboveThemThatNoSetterOfTheirOwnReports) {
  // A stretched chain: the label's width derives from every rectangle above it, and reads of it
  // must see changes made anywhere up the chain.
  Node* wide = Box("Wide", nullptr, {0, 0}, {400, 100});
  Node* narrow = Box("Narrow", nullptr, {0, 0}, {200, 100});
  Node* row = Ui("Row", wide, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0});
  Node* holder = scene.CreateNode("Holder", row);  // no rectangle yet
  Node* label = Ui("Label", holder, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, 0});
  EXPECT_EQ(Rt(label)->rect().width, -10);  // nothing to stretch over: the size delta alone

  auto* holderRt = holder->AddComponent<RectTransform>();
  holderRt->SetAnchorMin({0, 0});
  holderRt->SetAnchorMax({1, 1});
  holderRt->SetSizeDelta({0, 0});
  EXPECT_EQ(Rt(label)->rect().width, 380 - 10);

  row->SetParent(narrow, false);  // two levels up: nothing below is told
  EXPECT_EQ(Rt(label)->rect().width, 180 - 10);
  ExpectVec(label->position(), {270, 480});

  row->SetLocalPosition({30, 0, 0});  // the row moves: the label's rectangle does not change
  EXPECT_EQ(Rt(label)->rect().width, 180 - 10);
  ExpectVec(Rt(row)->anchoredPosition(), {30, 0});
  ExpectVec(label->position(), {300, 480});

  EXPECT_EQ(Rt(label)->rect().width, 180 - 10);
  scene.Destroy(holderRt);  // lookups skip it at once
  EXPECT_EQ(Rt(label)->rect().width, -10);
  scene.Frame(kDt);
  EXPECT_EQ(Rt(label)->rect().width, -10);
}

TEST_F(LayoutTest, ScreenPointsAreAnchoredPositionsOfAnUnscaledBottomLeftLayer) {
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({720, 1280});
  ASSERT_NEAR(canvas->scaleFactor(), 0.75f, 1e-5f);
  // The layer undoes the canvas scale and pins its pivot to the screen's bottom-left corner.
  Node* layer = Ui("Layer", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {540, 960});
  layer->SetLocalScale(Vec3::One() / canvas->scaleFactor());
  Node* stick = Ui("Stick", layer, {0, 0}, {0, 0}, {0.5f, 0.5f}, {123, 456}, {100, 100});
  ExpectVec(stick->position(), {123, 456});
  stick->SetPosition({40, 50, 0});
  ExpectVec(Rt(stick)->anchoredPosition(), {40, 50});
}

TEST_F(LayoutTest, CanvasScalerMatchesWidthOrHeightOnALogScale) {
  // A tall phone against a 720 x 1280 reference: the width ratio is 1.5, the height ratio 1.875.
  scene.screen().width = 1080;
  scene.screen().height = 2400;
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({720, 1280});
  struct Case {
    ScreenMatchMode mode;
    float match;
    float scale;
  };
  const Case cases[] = {
      {ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
      {ScreenMatchMode::MatchWidthOrHeight, 1, 1.875f},
      {ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.5f * 1.875f)},
      {ScreenMatchMode::Expand, 0, 1.5f},
      {ScreenMatchMode::Shrink, 0, 1.875f},
  };
  for (const Case& c : cases) {
    scaler->SetScreenMatchMode(c.mode);
    scaler->SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // Children work in reference units; the root still covers the screen in pixels.
    RectF r = Rt(canvasNode)->rect();
    EXPECT_NEAR(r.width * c.scale, 1080, 1e-2f);
    EXPECT_NEAR(r.height * c.scale, 2400, 1e-2f);
    ExpectVec(canvasNode->position(), {540, 1200});
  }
  // Matching the width, the canvas is 720 reference units wide and a full-width strip spans it.
  scaler->SetScreenMatchMode(ScreenMatchMode::MatchWidthOrHeight);
  scaler->SetMatchWidthOrHeight(0);
  Node* strip = Ui("Strip", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, -96}, {0, 100});
  EXPECT_NEAR(Rt(strip)->rect().width, 720, 1e-3f);
  ExpectVec(strip->position(), {540, 2400 - 96 * 1.5f}, 1e-2f);
}

TEST_F(LayoutTest, LoadedScenesAndTemplateCopiesKeepTheirAnchoredPlacement) {
  const char* templates = R"({"templates": [
    {"name": "Tag", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
      "pivot": [0, 0], "anchoredPosition": [7, 9], "sizeDelta": [40, 20]}]}]})";
  const char* sceneJson = R"({"nodes": [
    {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [
       {"name": "Top", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
         "pivot": [0.5, 1], "anchoredPosition": [0, -10], "sizeDelta": [-20, 100]}],
        "children": [{"template": "Tag", "name": "Copy"}]}]}]})";
  SceneLoader loader(scene);
  loader.AddTemplateJson(templates, "templates.json");
  loader.AddSceneJson(sceneJson, "scene.json");
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  Node* top = scene.FindPath("Hud/Top");
  ASSERT_TRUE(top);
  ExpectVec(top->position(), {270, 950});
  EXPECT_EQ(Rt(top)->rect(), (RectF{-260, -100, 520, 100}));
  Node* copy = scene.FindPath("Hud/Top/Copy");
  ASSERT_TRUE(copy);
  ExpectVec(copy->position(), {10 + 7, 850 + 9});
  // A copy under a parent keeps the template's anchored position ...
  Node* second = scene.Instantiate(scene.FindTemplate("Tag"), top);
  ExpectVec(Rt(second)->anchoredPosition(), {7, 9});
  ExpectVec(second->position(), {17, 859});
  // ... and one placed at a world position stays there.
  Node* placed = scene.Instantiate(scene.FindTemplate("Tag"), {100, 900, 0}, Quat::Identity(), top);
  ExpectVec(placed->position(), {100, 900});
  ExpectVec(Rt(placed)->anchoredPosition(), {90, 50});
}

class GridTest : public UiFixture {
 protected:
  GridTest() {
    gridNode = Ui("Grid", nullptr, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {340, 200});
    grid = gridNode->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    grid->SetPadding({5, 7, 3, 9});
    for (int i = 0; i < 7; ++i) Box(("Cell" + std::to_string(i)).c_str(), gridNode, {999, 999}, {1, 1});
    gridNode->GetChild(3)->SetActive(false);  // inactive children take no cell
  }
  // Upper-left corner of the cell a child occupies, relative to the grid's upper-left corner.
  Vec2 CellOf(int child) {
    RectTransform* rt = Rt(gridNode->GetChild(child));
    Vec2 p = rt->anchoredPosition();
    return {p.x - 50, p.y + 25};
  }
  Node* gridNode = nullptr;
  GridLayoutGroup* grid = nullptr;
};

TEST_F(GridTest, PlacesActiveChildrenInCellsForEachCornerAndAxis) {
  struct Case {
    const char* name;
    GridCorner corner;
    GridAxis axis;
    Vec2 cell[6];  // of the active children 0, 1, 2, 4, 5, 6
  };
  const float x0 = 5, x1 = 115, x2 = 225, y0 = -3, y1 = -58;
  const Case cases[] = {
      {"rows from the upper left",
       GridCorner::UpperLeft,
       GridAxis::Horizontal,
       {{x0, y0}, {x1, y0}, {x2, y0}, {x0, y1}, {x1, y1}, {x2, y1}}},
      {"rows from the upper right",
       GridCorner::UpperRight,
       GridAxis::Horizontal,
       {{x2, y0}, {x1, y0}, {x0, y0}, {x2, y1}, {x1, y1}, {x0, y1}}},
      {"columns from the upper left",
       GridCorner::UpperLeft,
       GridAxis::Vertical,
       {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x2, y0}, {x2, y1}}},
  };
  grid->SetConstraint(GridConstraint::FixedColumnCount);
  grid->SetConstraintCount(3);
  const int active[6] = {0, 1, 2, 4, 5, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid->SetStartCorner(c.corner);
    grid->SetStartAxis(c.axis);
    if (c.axis == GridAxis::Vertical)
      grid->SetConstraint(GridConstraint::FixedRowCount), grid->SetConstraintCount(2);
    LayoutRebuilder::ForceRebuildLayoutImmediate(Rt(gridNode));
    for (int i = 0; i < 6; ++i) ExpectVec(CellOf(active[i]), c.cell[i]);
    EXPECT_EQ(Rt(gridNode->GetChild(0))->sizeDelta(), (Vec2{100, 50}));
  }
  // Three columns by two rows, padding included.
  ExpectVec(grid->preferredSize(), {5 + 7 + 3 * 110 - 10, 3 + 9 + 2 * 55 - 5});
}

TEST_F(GridTest, FlexibleGridFitsTheWidthAndRelaysWhenChildrenChange) {
  // 340 wide: (340 - 12 + 10) / 110 gives three cells per row.
  scene.Frame(kDt);
  ExpectVec(CellOf(6), {225, -58});
  ExpectVec(grid->preferredSize(), {5 + 7 + 3 * 110 - 10, 3 + 9 + 2 * 55 - 5});
  // Showing a child takes effect in the next layout pass (before input and drawing), not at once.
  gridNode->GetChild(3)->SetActive(true);
  ExpectVec(CellOf(6), {225, -58});
  scene.Frame(kDt);
  ExpectVec(CellOf(3), {5, -58});
  ExpectVec(CellOf(6), {5, -113});
  // Centred alignment spreads the spare width on both sides.
  grid->SetChildAlignment(TextAnchor::UpperCenter);
  LayoutRebuilder::ForceRebuildLayoutImmediate(Rt(gridNode));
  ExpectVec(CellOf(0), {5 + (340 - 12 - 320) * 0.5f, -3});
}

}  // namespace
}  // namespace morvane
