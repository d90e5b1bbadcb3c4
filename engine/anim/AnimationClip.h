// Keyframed node animation: rotation, position and scale tracks addressed by node path.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace morvane {

/// How a track moves between two keys.
enum class KeyInterpolation {
  Linear,  ///< constant speed from key to key
  Smooth,  ///< eases out of and into every key (keys sit at the turning points of a motion)
};

/// A position or scale at a time.
struct Vec3Key {
  float time = 0;
  Vec3 value;
};
/// A rotation at a time.
struct QuatKey {
  float time = 0;
  Quat value;
};

/// The keys of one node.
struct ClipTrack {
  /// Node path relative to the animator's node ("Model/Hips/Spine"; "" is that node itself).
  std::string path;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  std::vector<QuatKey> rotation;  ///< slerped
  std::vector<Vec3Key> position;
  std::vector<Vec3Key> scale;
};

/// A clip of node tracks. Looping clips wrap from their last key to their first.
class AnimationClip : public Asset {
 public:
  static constexpr const char* kKind = "AnimationClip";
  const char* Kind() const override { return kKind; }

  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;

  /// The track of a node path, or null.
  const ClipTrack* FindTrack(const std::string& path) const;
  /// Seconds into the clip at a normalised time: wrapped when looping, clamped to the clip otherwise.
  float TimeAt(float normalizedTime) const;
  Quat SampleRotation(const ClipTrack& track, float time) const;
  Vec3 SamplePosition(const ClipTrack& track, float time) const;
  Vec3 SampleScale(const ClipTrack& track, float time) const;

  /// {"length": s, "loop": b, "interpolation": "smooth"|"linear",
  ///  "tracks": {"Model/Hips": {"rotation": [[t, ex, ey, ez], ...] (Euler degrees),
  ///                            "position": [[t, x, y, z], ...], "scale": [[t, x, y, z], ...],
  ///                            "interpolation": ...}, ...}}
  /// The length defaults to the last key's time. Null and a message in error when malformed.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string* error);
};
/// The handle kept of a clip.
using AnimationClipRef = std::shared_ptr<AnimationClip>;

}  // namespace morvane
