// A drop shadow under a text whose colour the game sets (team colours on the rank board and the
// name tags, white numbers over the sand). The shadow is a sibling drawn just before the text, so
// nothing that looks the text up by name or by component ever finds it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace morvane {

class Node;
class Text;

/// Keeps a darker (or, under a dark text, lighter) copy of this node's text one step behind it.
class TextShadow : public Component {
  MORVANE_COMPONENT(TextShadow)
 public:
  /// Where the shadow sits from the text, in the text's own units.
  Vec2 Offset{1.5f, -1.5f};
  /// The shadow under a light text; its alpha is multiplied by the text's.
  Rgba DarkColor{0, 0, 0, 0.8f};
  /// The shadow under a dark text.
  Rgba LightColor{1, 1, 1, 0.7f};

  /// Brings the shadow in line with the text now (text, style, placement, colour).
  void Sync();
  /// The shadow's node, once made.
  Node* shadow() const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;

 private:
  Ref<Text> shadow_;
};

}  // namespace morvane
