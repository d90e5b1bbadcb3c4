// Localizes the text element on its node by key, once, on its first frame.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace morvane {

class LocalizationText : public Component {
  MORVANE_COMPONENT(LocalizationText)
 public:
  /// The text key; an unknown key leaves the text as designed.
  std::string Name;
  void OnFirstFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
