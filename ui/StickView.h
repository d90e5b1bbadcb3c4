// The stick's look: its ring and knob are drawn only while a touch is under way. The stick itself
// parks them at the screen's corner between touches, where a quarter of the ring would show.
#pragma once

#include "engine/core/Component.h"

namespace morvane {

/// Hides the stick's images while both touch positions are zero; on the stick's node.
class StickView : public Component {
  MORVANE_COMPONENT(StickView)
 public:
  /// Whether the ring and the knob are drawn this frame.
  bool shown() const { return shown_; }

  void OnFirstFrame() override;
  void OnAfterFrame() override;

 private:
  void Show(bool on);
  bool shown_ = true;
};

}  // namespace morvane
