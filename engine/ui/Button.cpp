/*
 * Turns a click sent by the EventSystem into the button's actions, unless it is not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Button);

void Button::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("onClick", onClick);
}

}  // namespace morvane
