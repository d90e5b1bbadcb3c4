// Animator controllers: parameters and named states, each a clip or a 1D blend of clips.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

namespace morvane {

/// What a parameter holds.
enum class AnimatorParameterType { Float, Bool };

/// A named parameter and the value it starts with.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  ///< a bool's default is 0 or 1
};

/// Which transform channels a node path has keys for.
enum AnimatedChannel : uint8_t { kChannelRotation = 1, kChannelPosition = 2, kChannelScale = 4 };

/// A clip of a state, with its place on the blend axis.
struct AnimatorMotion {
  AnimationClipRef clip;
  float threshold = 0;
  /// For each track of the clip, its index in the controller's paths.
  std::vector<int> trackPaths;
};

/// A named state: what it plays and how fast.
struct AnimatorState {
  std::string name;
  /// One motion, or several sorted by threshold and blended by blendParameter.
  std::vector<AnimatorMotion> motions;
  int blendParameter = -1;
  float speed = 1;
  bool loop = false;
};

/// A switch the controller makes by itself when a bool parameter takes a value.
struct AnimatorTransition {
  int from = -1, to = -1;
  int parameter = -1;
  bool value = true;
  float duration = 0.1f;
};

/// Parameters, states and the bool transitions between them (one layer).
class AnimatorController : public Asset {
 public:
  static constexpr const char* kKind = "AnimatorController";
  const char* Kind() const override { return kKind; }

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;
  /// Seconds of blending when Play switches to another state.
  float crossFade = 0.1f;
  /// Every node path a clip of this controller animates, and the channels it animates there.
  std::vector<std::string> paths;
  std::vector<uint8_t> pathChannels;

  /// Index of a state or parameter by name, or -1.
  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
  /// True the first time a missing name is reported, so that each is logged once.
  bool FirstMiss(const std::string& name) const { return missesLogged_.insert(name).second; }
  /// Sorts blend motions and builds the path table; call after editing states by hand.
  void Finalize();

  /// {"parameters": {"Name": {"type": "bool"|"float", "default": v}}, "defaultState": "Name",
  ///  "crossFade": s, "states": {"Name": {"clip": "Clip"} or {"blend": "Param", "motions":
  ///  [{"clip": "Clip", "threshold": x}, ...]}, plus optional "speed" and "loop"},
  ///  "transitions": [{"from": "A", "to": "B", "bool": "Param", "value": true, "duration": s}]}
  /// Clips are looked up by name in the asset library. Null and a message in error when malformed.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string* error);

 private:
  mutable std::set<std::string> missesLogged_;
};
/// The handle kept of a controller.
using AnimatorControllerRef = std::shared_ptr<AnimatorController>;

}  // namespace morvane
