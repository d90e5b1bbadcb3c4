#include "world/GroundShadow.h"

#include "engine/core/Node.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(GroundShadow);

void GroundShadow::Follow() {
  Node* self = node();
  Node* parent = self ? self->parent() : nullptr;
  if (!parent) return;
  const Vec3 p = parent->position();
  self->SetPosition({p.x, Height, p.z});
  // Lying flat, facing up; the parent's turns do not matter to a disc.
  self->SetRotation(Quat::Euler(90, 0, 0));
}

}  // namespace morvane
