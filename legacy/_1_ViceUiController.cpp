/*
 * Defines the instance pointer, null at start, and registers the component type.
 */
#include "legacy/_1_ViceUiController.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

_1_ViceUiController* _1_ViceUiController::Instance = nullptr;
MORVANE_REGISTER_COMPONENT(_1_ViceUiController);

}  // namespace morvane
