// Keyframed float curves (the swing's erect curve and other tuning shapes).
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace morvane {

/// One key of a curve: the value at a time and the slopes entering and leaving it.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

/// A float curve through keys, cubic Hermite between them and held flat outside their range.
class AnimationCurve : public Asset {
 public:
  static constexpr const char* kKind = "Curve";
  const char* Kind() const override { return kKind; }

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// The curve's value at t; the first or last key's value outside the keys, 0 without keys.
  /// An infinite tangent on either side of a segment makes it a step (the left key's value).
  float Evaluate(float t) const;
  /// Inserts a key in time order (a key at the same time is replaced).
  void AddKey(Keyframe k);
  const std::vector<Keyframe>& keys() const { return keys_; }

  /// A straight line from (t0, v0) to (t1, v1).
  static std::shared_ptr<AnimationCurve> Linear(float t0, float v0, float t1, float v1);
  /// {"keys": [[time, value, inTangent, outTangent] or [time, value] or {"time": ...}, ...]}.
  /// Null and a message in error when the data is malformed.
  static std::shared_ptr<AnimationCurve> FromJson(const nlohmann::json& j, std::string* error);

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

/// The handle the game keeps of a curve.
using CurveRef = std::shared_ptr<AnimationCurve>;

}  // namespace morvane
