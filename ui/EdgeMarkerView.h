// The look of a rival's edge marker: the coloured disc the game places and tints gets a white rim
// and a tip that points from the screen's middle toward the rival, both shown only while the disc is.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace morvane {

class Graphic;

/// On the marker's node; its children "Pointer" (turned toward the rival, holding the tip) and
/// "Rim" follow the disc's colour.
class EdgeMarkerView : public Component {
  MORVANE_COMPONENT(EdgeMarkerView)
 public:
  /// The rim's colour while the disc shows; its alpha is scaled by the disc's.
  Rgba RimColor{1, 1, 1, 0.95f};
  /// The disc's alpha at which the rim and the tip are fully drawn.
  float FullAlpha = 0.8f;

  /// Brings rim, tip and direction in line with the disc now.
  void Sync();

  void OnFirstFrame() override;
  void OnAfterFrame() override;
  void Reflect(Reflector& r) override;

 private:
  std::vector<Graphic*> tips_;  // reused by every Sync, so that a frame's allocates nothing
};

}  // namespace morvane
