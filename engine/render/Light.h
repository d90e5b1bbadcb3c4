// A light; the scene's sun is a directional one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderTypes.h"

namespace morvane {

enum class LightShadows { None, Hard, Soft };
MORVANE_ENUM_NAMES(LightShadows, "None", "Hard", "Soft")

class Light : public Component {
  MORVANE_COMPONENT(Light)
 public:
  LightType type = LightType::Directional;
  Rgba color{1, 1, 1, 1};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::None;
  /// Reach of point and spot lights.
  float range = 10.0f;
  /// Full cone angle of spot lights, degrees.
  float spotAngle = 30.0f;

  /// The light as the backend sees it (the node's forward is the way it shines).
  LightInfo Info() const;
  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
