/*
 * Copies the scene's sky material and ambient light into its render system; without a node in a
 * scene, Apply does nothing.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(RenderSettings);
MORVANE_REGISTER_COMPONENT(Skybox);

void RenderSettings::Apply() {
  if (!node() || !node()->scene()) return;
  auto& sys = scene().System<RenderSystem>();
  sys.skyMaterial = skybox;
  sys.ambientLight = ambientLight;
}

}  // namespace morvane
