// The engine's random generator: one per scene, seedable, deterministic.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace morvane {

/// Integer ranges exclude the upper bound; float ranges include both ends.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { InitState(seed); }
  void InitState(uint64_t seed);
  /// A raw 32-bit draw.
  uint32_t NextU32();
  /// An integer in [min, max); min when max <= min.
  int Range(int min, int max);
  /// A float in [min, max], both ends included.
  float Range(float min, float max);
  /// A float in [0, 1].
  float value();
  Vec2 insideUnitCircle();
  Vec3 insideUnitSphere();

 private:
  uint64_t s_[2];
};

}  // namespace morvane
