/*
 * Registers both clip components; only Mask has state, one flag that goes through Reflect.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Reflect.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(RectMask2D);
MORVANE_REGISTER_COMPONENT(Mask);

void Mask::Reflect(Reflector& r) {
  r.Field("showMaskGraphic", showMaskGraphic_);
}

}  // namespace morvane
