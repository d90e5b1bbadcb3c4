/*
 * Makes a light available to the RenderSystem while it is enabled, and packs its settings and its
 * node's placement into a LightInfo on request.
 */
#include "engine/render/Light.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Light);

LightInfo Light::Info() const {
  LightInfo i;
  i.type = type;
  i.position = node()->position();
  i.direction = node()->forward();
  // Intensity is folded into the colour but not into alpha: (1, 0.5, 0) at intensity 2 becomes (2,
  // 1, 0), so channels can exceed 1.
  i.color = {color.r * intensity, color.g * intensity, color.b * intensity, color.a};
  i.range = range;
  i.spotAngle = spotAngle;
  // Hard and Soft both become true here; the difference is not passed on.
  i.shadows = shadows != LightShadows::None;
  return i;
}

void Light::OnEnabled() {
  scene().System<RenderSystem>().Register(this);
}
void Light::OnDisabled() {
  if (auto* s = scene().FindSystem<RenderSystem>()) s->Unregister(this);
}

void Light::Reflect(Reflector& r) {
  r.Field("lightType", type);  // "type" names the component in scene data
  r.Field("color", color);
  r.Field("intensity", intensity);
  r.Field("shadows", shadows);
  r.Field("range", range);
  r.Field("spotAngle", spotAngle);
}

}  // namespace morvane
