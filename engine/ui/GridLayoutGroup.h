// Places the active children of its node in a grid of equal cells. Children are anchored to the
// grid's upper-left corner and sized to the cell. The layout is redone before input and before
// drawing when the children, the grid's rectangle or its settings changed, and at once through
// LayoutRebuilder::ForceRebuildLayoutImmediate.
//
// Scene fields: "padding" ({"left", "right", "top", "bottom"}), "cellSize" ([w, h]), "spacing"
// ([x, y]), "startCorner" (UpperLeft | UpperRight | LowerLeft | LowerRight), "startAxis"
// (Horizontal | Vertical), "childAlignment" (a TextAnchor name, UpperLeft .. LowerRight),
// "constraint" (Flexible | FixedColumnCount | FixedRowCount), "constraintCount" (int).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

namespace morvane {

/// Inner margins of a layout, in local units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
  void Reflect(Reflector& r);
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
MORVANE_ENUM_NAMES(GridCorner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight")
enum class GridAxis { Horizontal, Vertical };
MORVANE_ENUM_NAMES(GridAxis, "Horizontal", "Vertical")
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
MORVANE_ENUM_NAMES(GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount")

class RectTransform;

/// Lays out the active children in equal cells.
class GridLayoutGroup : public Component {
  MORVANE_COMPONENT(GridLayoutGroup)
 public:
  const RectOffset& padding() const { return padding_; }
  void SetPadding(const RectOffset& p) { padding_ = p; }
  Vec2 cellSize() const { return cellSize_; }
  void SetCellSize(Vec2 s) { cellSize_ = s; }
  Vec2 spacing() const { return spacing_; }
  void SetSpacing(Vec2 s) { spacing_ = s; }
  GridCorner startCorner() const { return startCorner_; }
  void SetStartCorner(GridCorner c) { startCorner_ = c; }
  GridAxis startAxis() const { return startAxis_; }
  void SetStartAxis(GridAxis a) { startAxis_ = a; }
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a) { childAlignment_ = a; }
  GridConstraint constraint() const { return constraint_; }
  void SetConstraint(GridConstraint c) { constraint_ = c; }
  int constraintCount() const { return constraintCount_; }
  void SetConstraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

  /// The active children with a RectTransform, in sibling order.
  std::vector<RectTransform*> rectChildren() const;
  /// The size the grid needs for its children: width from the column count (flexible: the square
  /// root of the child count, rounded up), height from the rows that width gives (flexible: rows
  /// for the current width), padding included.
  Vec2 preferredSize() const;
  /// Places the children now.
  void SetLayout();
  /// Places the children when something changed since the last layout.
  void SetLayoutIfDirty();

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  std::vector<uint32_t> Signature() const;

  RectOffset padding_;
  Vec2 cellSize_{100, 100};
  Vec2 spacing_;
  GridCorner startCorner_ = GridCorner::UpperLeft;
  GridAxis startAxis_ = GridAxis::Horizontal;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;
  std::vector<uint32_t> laidOut_;
};

}  // namespace morvane
