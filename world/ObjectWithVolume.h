// A node with the volume measured for it: the halves of a cut.
#pragma once

#include "engine/core/Node.h"

namespace morvane {

struct ObjectWithVolume {
  NodeRef gameObject;
  float Volume = 0;
  ObjectWithVolume(NodeRef gameObject_, float Volume_) : gameObject(gameObject_), Volume(Volume_) {}
};

}  // namespace morvane
