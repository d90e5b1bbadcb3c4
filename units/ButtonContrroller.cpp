#include "units/ButtonContrroller.h"

#include "engine/core/Node.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Public.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(ButtonContrroller);

namespace {
const bool kButtonMethods = [] {
  ComponentRegistry::Get().AddMethod<ButtonContrroller>("ButtonSize", &ButtonContrroller::ButtonSize);
  return true;
}();
}  // namespace

void ButtonContrroller::ButtonSize(float Size) {
  if (!isActive || !Public::Instance) return;
  const Vec3 start = node()->localScale();
  const Vec3 target{Size, Size, Size};
  NodeRef n = node();
  // One shared name: a new press takes the effect over and leaves the previous button where it was.
  Public::Instance->keepTimeDoing(
      0.15f, "ButtonSize",
      [n, start, target](float left) {
        if (n) n->SetLocalScale(Vec3::Lerp(target, start, left));
      },
      nullptr);
}

}  // namespace morvane
