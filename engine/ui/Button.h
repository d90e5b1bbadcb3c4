// A control that runs its click actions when pressed and released over it.
//
// Scene fields: Selectable's, "onClick" ({"calls": [{"target", "component", "method", "arg"}]}).
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace morvane {

/// A pressable control with click actions.
class Button : public Selectable {
  MORVANE_COMPONENT(Button)
 public:
  /// Runs on a click while the button is active and interactable.
  ActionEvent onClick;

  uint32_t PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData& e) override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
