/*
 * Reduces pointer and selection events to three flags and shows the resulting state as a tint on a
 * Graphic. Each event handler changes its flag and then calls UpdateTint, which works out the
 * state afresh, so the order in which events arrive does not matter. Select only asks the event
 * system; selected_ itself changes in OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/EventSystem.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Selectable);

void ColorBlock::Reflect(Reflector& r) {
  r.Field("normalColor", normalColor);
  r.Field("highlightedColor", highlightedColor);
  r.Field("pressedColor", pressedColor);
  r.Field("selectedColor", selectedColor);
  r.Field("disabledColor", disabledColor);
  r.Field("colorMultiplier", colorMultiplier);
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = targetGraphic_.Get()) return g;
  return node() ? node()->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetInteractable(bool i) {
  interactable_ = i;
  // Otherwise the control would look pressed when made interactable again.
  if (!i) pressed_ = false;
  UpdateTint();
}

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  UpdateTint();
}

Selectable::State Selectable::currentState() const {
  // The first match wins: a control both selected and hovered shows Selected, and Pressed while
  // held down.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (selected_) return State::Selected;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

void Selectable::UpdateTint() {
  if (transition_ != SelectableTransition::ColorTint) return;
  Graphic* g = targetGraphic();
  if (!g) return;
  Rgba c = colors_.normalColor;
  switch (currentState()) {
    case State::Normal:
      c = colors_.normalColor;
      break;
    case State::Highlighted:
      c = colors_.highlightedColor;
      break;
    case State::Pressed:
      c = colors_.pressedColor;
      break;
    case State::Selected:
      c = colors_.selectedColor;
      break;
    case State::Disabled:
      c = colors_.disabledColor;
      break;
  }
  float m = colors_.colorMultiplier;
  // The multiplier scales alpha too: at 2, the default disabled alpha of about 0.5 becomes opaque.
  g->SetTint({Clamp01(c.r * m), Clamp01(c.g * m), Clamp01(c.b * m), Clamp01(c.a * m)});
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(node());
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  Select();
  pressed_ = true;
  UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // No interactable check, so a press also ends on a control switched off meanwhile.
  pressed_ = false;
  UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  UpdateTint();
}

void Selectable::OnSelect() {
  selected_ = true;
  UpdateTint();
}

void Selectable::OnDeselect() {
  selected_ = false;
  UpdateTint();
}

void Selectable::OnDisabled() {
  // selected_ is left alone, since OnDeselect clears it.
  pressed_ = hovered_ = false;
  UpdateTint();
}

void Selectable::Reflect(Reflector& r) {
  // Values set here reach the graphic at the next UpdateTint, for example from OnEnabled.
  r.Field("interactable", interactable_);
  r.Field("transition", transition_);
  r.Field("targetGraphic", targetGraphic_);
  r.Field("colors", colors_);
}

}  // namespace morvane
