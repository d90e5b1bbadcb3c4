// Runs layouts at once instead of waiting for the interface system's next pass.
#pragma once

namespace morvane {

class RectTransform;

/// Immediate layout.
class LayoutRebuilder {
 public:
  /// Lays out every enabled layout group on the rectangle's node and below it (hidden ones too), now.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace morvane
