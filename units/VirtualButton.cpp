/*
 * Registers the button and exposes _OnClick by name, which runs the configured callback list.
 */
#include "units/VirtualButton.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(VirtualButton);

namespace {
// Initializing this constant performs the registration; its value carries no information.
const bool kVirtualButtonMethods = [] {
  ComponentRegistry::Get().AddMethod<VirtualButton>("_OnClick", &VirtualButton::_OnClick);
  return true;
}();
}  // namespace

void VirtualButton::_OnClick() {
  OnClick.Invoke();
}

}  // namespace morvane
