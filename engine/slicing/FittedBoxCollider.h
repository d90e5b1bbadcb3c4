// The box collider the slicer fits to a node's mesh, told apart from the node's own colliders so
// that fitting again updates it instead of adding another.
#pragma once

#include "engine/physics/BoxCollider.h"

namespace morvane {

class FittedBoxCollider : public BoxCollider {
  MORVANE_COMPONENT(FittedBoxCollider)
};

}  // namespace morvane
