// The base of controls the pointer presses: interactable flag, selection, colour-tint states.
// A press on an interactable control makes it the event system's selected node.
//
// Scene fields: "interactable" (bool, default true), "transition" (None | ColorTint),
// "targetGraphic" (node path of the Graphic to tint; the Graphic on the same node when empty),
// "colors" ({"normalColor", "highlightedColor", "pressedColor", "selectedColor", "disabledColor",
// "colorMultiplier"}). Tints apply at once (no fade).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace morvane {

enum class SelectableTransition { None, ColorTint };
MORVANE_ENUM_NAMES(SelectableTransition, "None", "ColorTint")

/// The tints of a control's states.
struct ColorBlock {
  Rgba normalColor{1, 1, 1, 1};
  Rgba highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Rgba pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Rgba selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Rgba disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  void Reflect(Reflector& r);
};

/// Base of pressable controls.
class Selectable : public Component, public PointerHandler {
  MORVANE_COMPONENT(Selectable)
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool i);
  /// Active, enabled and interactable.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  State currentState() const;
  /// Makes this the event system's selected node.
  void Select();

  uint32_t PointerEvents() const override {
    return kPointerDown | kPointerUp | kPointerEnter | kPointerExit | kSelect;
  }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnEnabled() override { UpdateTint(); }
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 protected:
  void UpdateTint();

 private:
  bool interactable_ = true;
  SelectableTransition transition_ = SelectableTransition::ColorTint;
  Ref<Graphic> targetGraphic_;
  ColorBlock colors_;
  bool pressed_ = false, hovered_ = false, selected_ = false;
};

}  // namespace morvane
