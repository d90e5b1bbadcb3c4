// Scene-wide look set with the scene: the sky material and the ambient light. While enabled it
// writes them into the render system, where game code reaches them (RenderSystem::skyMaterial).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"

namespace morvane {

class RenderSettings : public Component {
  MORVANE_COMPONENT(RenderSettings)
 public:
  MaterialRef skybox;
  Rgba ambientLight{0.4f, 0.4f, 0.4f, 1};

  /// Writes the settings into the scene's render system again (after changing them by hand).
  void Apply();
  void OnEnabled() override { Apply(); }
  void Reflect(Reflector& r) override {
    r.Field("skybox", skybox);
    r.Field("ambientLight", ambientLight);
  }
};

/// A camera's own sky, in place of the scene's.
class Skybox : public Component {
  MORVANE_COMPONENT(Skybox)
 public:
  MaterialRef material;
  void Reflect(Reflector& r) override { r.Field("material", material); }
};

}  // namespace morvane
