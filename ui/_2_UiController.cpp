#include "ui/_2_UiController.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

_2_UiController* _2_UiController::Instance = nullptr;
MORVANE_REGISTER_COMPONENT(_2_UiController);

void _2_UiController::OnCreated() { Instance = this; }
void _2_UiController::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void _2_UiController::Reflect(Reflector& r) {
  r.Field("uiPanels", uiPanels);
  r.Field("sundries", sundries);
}

}  // namespace morvane
