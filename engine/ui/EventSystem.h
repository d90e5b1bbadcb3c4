// Routes the primary pointer to the interface and keeps the selected node. One per scene.
//
// Each frame, before the OnFrame hooks (the interface system calls Process() at the frame's
// PointerRouting stage), so game code in OnFrame sees this frame's clicks already handled:
// - press: the topmost raycast-target graphic under the pointer (canvases by sortingOrder, then
//   hierarchy order; later siblings are on top) is the hit; the selection is cleared unless the
//   hit belongs to the selected node; pointer down goes up the hit's ancestry to the nearest
//   handler that keeps it (an interactable Selectable selects itself there), passing through
//   triggers on the way; the nearest drag handler is told a drag may follow;
// - while held: enter/exit follow the pointer; once it has moved pixelDragThreshold pixels from the
//   press, the drag handler gets begin drag and drags, and the press is cancelled (pointer up to
//   what got it, no click);
// - release: pointer up to what got the press, then a click when the release is over the same
//   control (and to triggers under both); end drag; every hovered node gets exit (touch
//   semantics: no hover without a press).
//
// Scene fields: "pixelDragThreshold" (int, default 10).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace morvane {

class Graphic;

/// Routes the primary pointer and keeps the selected node.
class EventSystem : public Component {
  MORVANE_COMPONENT(EventSystem)
 public:
  /// The active event system (the last one enabled), or null.
  static EventSystem* current();

  /// The selected node: the last pressed interactable control, or what SetSelectedGameObject set.
  Node* currentSelectedGameObject() const { return selected_.Get(); }
  /// Deselects the old node and selects the new one (null: none).
  void SetSelectedGameObject(Node* n);
  /// Whether the primary pointer is over a raycast-target graphic now.
  bool IsPointerOverUI() const;
  bool IsPointerOverGameObject() const { return IsPointerOverUI(); }
  int pixelDragThreshold() const { return pixelDragThreshold_; }
  void SetPixelDragThreshold(int t) { pixelDragThreshold_ = t; }
  /// The primary pointer's state.
  const PointerEventData& pointer() const { return data_; }
  /// The topmost raycast-target graphic under a screen point, or null.
  Graphic* Raycast(Vec2 screen) const;

  /// Routes this frame's primary pointer.
  void Process();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;

 private:
  void Press(Vec2 pos);
  void MoveAndDrag(Vec2 pos);
  void Release(Vec2 pos);
  /// Pointer up to every node that got the press, but except.
  void SendUp(const Node* except);
  void UpdateHover(Node* hit);
  Node* HitNode(Vec2 pos) const;

  NodeRef selected_;
  PointerEventData data_;
  std::vector<NodeRef> hovered_;
  std::vector<NodeRef> downReceivers_;  ///< nodes that got this press's pointer down
  std::vector<NodeRef> pressChain_;     ///< the pressed hit and its ancestors
  Vec2 lastPos_;
  bool pressActive_ = false;
  bool selecting_ = false;
  int pixelDragThreshold_ = 10;
  mutable int64_t overUiFrame_ = -1;
  mutable Vec2 overUiPos_;
  mutable bool overUi_ = false;
};

}  // namespace morvane
