/*
 * Registers UnitJoint with the component registry; its behaviour is in the header.
 */
#include "units/UnitJoint.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(UnitJoint);

}  // namespace morvane
