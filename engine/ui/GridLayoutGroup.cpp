/*
 * Places child rectangles in equal cells and avoids repeating the work while its inputs stay the
 * same. SetLayout records a signature of those inputs, works out how many cells are used, then
 * turns each child's index into a column and row and those into insets from the parent's left and
 * top edges. SetLayoutIfDirty compares a fresh signature with the recorded one, so any new setting
 * that affects placement must also go into Signature. Enabling registers the group with UiSystem
 * and lays it out at once.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(GridLayoutGroup);

void RectOffset::Reflect(Reflector& r) {
  r.Field("left", left);
  r.Field("right", right);
  r.Field("top", top);
  r.Field("bottom", bottom);
}

std::vector<RectTransform*> GridLayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  if (!node()) return out;
  for (int i = 0; i < node()->childCount(); ++i) {
    Node* c = node()->GetChild(i);
    // activeSelf looks at the child alone, so a grid under an inactive ancestor still counts its
    // children. A child waiting to be destroyed is still in the list and must not take a cell.
    if (!c->activeSelf() || c->IsDestroyPending()) continue;
    if (auto* rt = c->GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

Vec2 GridLayoutGroup::preferredSize() const {
  int n = static_cast<int>(rectChildren().size());
  int columns = 1;
  if (constraint_ == GridConstraint::FixedColumnCount) {
    columns = constraintCount_;
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    // The small subtraction keeps a quotient just above a whole number from rounding up: 6
    // children in 3 rows give ceil(1.999) = 2 columns, 7 give ceil(2.332) = 3.
    columns = static_cast<int>(std::ceil(n / static_cast<float>(constraintCount_) - 0.001f));
  } else {
    columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  int rows = 1;
  if (constraint_ == GridConstraint::FixedColumnCount) {
    rows = static_cast<int>(std::ceil(n / static_cast<float>(constraintCount_) - 0.001f));
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    rows = constraintCount_;
  } else {
    auto* rt = node() ? node()->GetComponent<RectTransform>() : nullptr;
    float width = rt ? rt->rect().width : 0;
    // Rows come from the current width, not from the column count above. One spacing is added
    // because the last cell has none after it: width 320, cells of 100 and spacing 10 without
    // padding give floor(330.001 / 110) = 3 per row.
    int perRow =
        std::max(1, static_cast<int>(std::floor((width - padding_.horizontal() + spacing_.x + 0.001f) /
                                                (cellSize_.x + spacing_.x))));
    rows = static_cast<int>(std::ceil(n / static_cast<float>(perRow)));
  }
  // Each cell is counted with a spacing, then the one after the last is taken off: 3 columns of
  // 100 with spacing 10 need 330 - 10 = 320.
  return {padding_.horizontal() + (cellSize_.x + spacing_.x) * columns - spacing_.x,
          padding_.vertical() + (cellSize_.y + spacing_.y) * rows - spacing_.y};
}

void GridLayoutGroup::SetLayout() {
  auto* self = node() ? node()->GetComponent<RectTransform>() : nullptr;
  if (!self) return;
  std::vector<RectTransform*> kids = rectChildren();
  // Recorded before the empty check, so a grid without children also counts as laid out and is not
  // redone on every check.
  laidOut_ = Signature();
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  RectF rect = self->rect();
  int cellsX = 1, cellsY = 1;
  if (constraint_ == GridConstraint::FixedColumnCount) {
    cellsX = constraintCount_;
    // Integer division rounded up: 7 children in 3 columns make 2 + 1 = 3 rows. Up to 3 children
    // keep the single row set above.
    if (n > cellsX) cellsY = n / cellsX + (n % cellsX > 0 ? 1 : 0);
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    cellsY = constraintCount_;
    if (n > cellsY) cellsX = n / cellsY + (n % cellsY > 0 ? 1 : 0);
  } else {
    // A step of zero or less can't fill the width and could divide by zero, so the line is treated
    // as endless; the clamp to the child count below brings the number back down.
    cellsX =
        cellSize_.x + spacing_.x <= 0
            ? INT_MAX
            : std::max(
                  1, static_cast<int>(std::floor((rect.width - padding_.horizontal() + spacing_.x + 0.001f) /
                                                 (cellSize_.x + spacing_.x))));
    cellsY =
        cellSize_.y + spacing_.y <= 0
            ? INT_MAX
            : std::max(1,
                       static_cast<int>(std::floor((rect.height - padding_.vertical() + spacing_.y + 0.001f) /
                                                   (cellSize_.y + spacing_.y))));
  }
  // The corner's value holds both directions: the remainder is 1 for the right side, the quotient
  // 1 for the lower side. LowerLeft is 2, giving 0 and 1.
  int cornerX = static_cast<int>(startCorner_) % 2, cornerY = static_cast<int>(startCorner_) / 2;
  int perMain, actualX, actualY;
  if (startAxis_ == GridAxis::Horizontal) {
    perMain = cellsX;
    // From here on only cells in use count, so that alignment centres the children and not the
    // empty capacity. With 5 children, 3 cells across and 4 down, the used block is 3 by 2.
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
  } else {
    perMain = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMain))));
  }
  Vec2 required{actualX * cellSize_.x + (actualX - 1) * spacing_.x,
                actualY * cellSize_.y + (actualY - 1) * spacing_.y};
  int a = static_cast<int>(childAlignment_);
  // The remainder picks the horizontal share of the free space (0, a half or all of it), the
  // quotient the vertical one. A width of 400 with 320 required and a remainder of 1 starts at 40.
  // When the grid is too big the free space is negative, and centred or far alignments spill over
  // the near edge.
  float startX = padding_.left + (rect.width - (required.x + padding_.horizontal())) * ((a % 3) * 0.5f);
  float startY = padding_.top + (rect.height - (required.y + padding_.vertical())) * ((a / 3) * 0.5f);
  for (int i = 0; i < n; ++i) {
    int px = startAxis_ == GridAxis::Horizontal ? i % perMain : i / perMain;
    int py = startAxis_ == GridAxis::Horizontal ? i / perMain : i % perMain;
    // Mirrors inside the used block, so an incomplete line leaves its gap on the opposite side:
    // with 3 columns, column 0 becomes 2.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    kids[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left,
                                           startX + (cellSize_.x + spacing_.x) * px, cellSize_.x);
    kids[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, startY + (cellSize_.y + spacing_.y) * py,
                                           cellSize_.y);
  }
}

// Everything SetLayout reads, as plain words. Floats go in as bit patterns, which makes the
// comparison exact. Child handles follow sibling order, so adding, removing or reordering children
// changes the result, but moving a child by hand does not.
std::vector<uint32_t> GridLayoutGroup::Signature() const {
  std::vector<uint32_t> s;
  auto put = [&s](float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    s.push_back(bits);
  };
  auto* self = node() ? node()->GetComponent<RectTransform>() : nullptr;
  RectF r = self ? self->rect() : RectF{};
  put(r.width);
  put(r.height);
  put(cellSize_.x);
  put(cellSize_.y);
  put(spacing_.x);
  put(spacing_.y);
  s.insert(s.end(), {static_cast<uint32_t>(padding_.left), static_cast<uint32_t>(padding_.right),
                     static_cast<uint32_t>(padding_.top), static_cast<uint32_t>(padding_.bottom),
                     static_cast<uint32_t>(startCorner_), static_cast<uint32_t>(startAxis_),
                     static_cast<uint32_t>(childAlignment_), static_cast<uint32_t>(constraint_),
                     static_cast<uint32_t>(constraintCount_)});
  for (RectTransform* c : rectChildren()) {
    Handle h = c->handle();
    s.push_back(h.slot);
    s.push_back(h.gen);
  }
  return s;
}

void GridLayoutGroup::SetLayoutIfDirty() {
  if (Signature() != laidOut_) SetLayout();
}

void GridLayoutGroup::OnEnabled() {
  if (!node() || !node()->scene()) return;
  node()->scene()->System<UiSystem>().AddLayout(this);
  SetLayout();
}

void GridLayoutGroup::OnDisabled() {
  // A signature has at least 15 values, so an empty record never matches and the next check lays
  // out again. Cleared before the early return so that it happens during teardown too.
  laidOut_.clear();
  if (!node() || !node()->scene() || node()->scene()->tearingDown()) return;
  if (auto* sys = node()->scene()->FindSystem<UiSystem>()) sys->RemoveLayout(this);
}

void GridLayoutGroup::Reflect(Reflector& r) {
  r.Field("padding", padding_);
  r.Field("cellSize", cellSize_);
  r.Field("spacing", spacing_);
  r.Field("startCorner", startCorner_);
  r.Field("startAxis", startAxis_);
  r.Field("childAlignment", childAlignment_);
  r.Field("constraint", constraint_);
  r.Field("constraintCount", constraintCount_);
  // Loading writes the field without going through SetConstraintCount, and the layout divides by
  // it, so the lower limit is applied again here.
  if (constraintCount_ < 1) constraintCount_ = 1;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!rect || !rect->node()) return;
  std::vector<GridLayoutGroup*> grids;
  rect->node()->GetComponentsInChildren<GridLayoutGroup>(grids,
                                                         true);  // hidden tabs too: their children are read
  // Calls SetLayout without comparing signatures, so children moved by hand return to their cells
  // as well.
  for (GridLayoutGroup* g : grids)
    if (g->enabled()) g->SetLayout();
}

}  // namespace morvane
