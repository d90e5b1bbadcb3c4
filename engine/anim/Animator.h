// The animator: plays the states of a controller on the nodes below its own node.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace morvane {

/// What GetCurrentAnimatorStateInfo reports of the state a layer plays.
struct AnimatorStateInfo {
  std::string name;
  /// Play position in lengths of the state: 0 at its start, growing past 1 as it keeps playing.
  float normalizedTime = 0;
  /// Seconds of one pass at speed 1 (a blend's lengths weighted as they are blended).
  float length = 0;
  /// The state's own speed (the animator's speed multiplies it).
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& n) const { return name == n; }
};

/// A clip of the current state and its share of the pose.
struct AnimatorClipInfo {
  AnimationClipRef clip;
  float weight = 0;
};

/// Plays a controller's states on the nodes found by the clips' paths below this node. The
/// scene's AnimationSystem advances every enabled animator once per frame, after the game's
/// OnFrame hooks and delayed actions, and writes the pose.
class Animator : public Component {
  MORVANE_COMPONENT(Animator)
 public:
  /// Play's default time: a state that is already playing goes on, another one starts at 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  AnimatorControllerRef controller;
  /// Playback speed factor.
  float speed = 1;

  Animator() = default;
  /// Copies the settings only: a copy binds its own nodes and starts in the default state.
  Animator(const Animator& o);

  /// Switches layer 0 to a state (cross-fading the pose briefly), at a normalised time when one
  /// is given. An unknown state is logged once and the current one keeps playing.
  void Play(const std::string& stateName, int layer = 0, float normalizedTime = kKeepTime);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  /// Finds the animated nodes again, back to the default state and the parameters' defaults.
  void Rebind();
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// The current state's clips that carry weight, the heaviest first.
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer = 0) const;
  bool HasState(const std::string& stateName, int layer = 0) const;
  /// A cross-fade from the previous state is still blending.
  bool IsInTransition(int layer = 0) const;

  /// Advances by deltaTime seconds (times speed) and writes the pose to the bound nodes.
  void Update(float deltaTime);
  /// Nodes the controller's paths were found at (after the first update or Rebind).
  int boundNodeCount() const;

  void OnEnabled() override;
  void Reflect(Reflector& r) override;

 private:
  struct Playing {
    int state = -1;
    float time = 0;  // normalised
  };
  struct Bound {
    NodeRef node;
    Vec3 restPosition;
    Quat restRotation;
    Vec3 restScale{1, 1, 1};
  };
  struct Rest {
    Handle node;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct PoseEntry {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  // The two neighbouring motions of a blend and the share of the second.
  struct Mix {
    int a = 0, b = -1;
    float f = 0;
  };

  bool Sync();
  int DefaultState() const;
  Playing Shown() const;
  void ResetState();
  void Bind();
  void StartState(int state, float normalizedTime, float fade);
  void CheckTransitions();
  Mix Weights(const AnimatorState& s) const;
  float StateLength(const AnimatorState& s, const Mix& m) const;
  void Advance(Playing& p, float step);
  void SampleState(const Playing& p, std::vector<PoseEntry>& out, std::vector<PoseEntry>& scratch);
  void SampleMotion(const AnimatorState& s, const AnimatorMotion& m, float normalizedTime,
                    std::vector<PoseEntry>& out) const;
  void ResetToRest(std::vector<PoseEntry>& out) const;
  void ApplyPose();
  float Value(int parameter) const;
  int ParameterIndex(const std::string& name, AnimatorParameterType type, const char* what) const;

  const AnimatorController* setUpFor_ = nullptr;  // the controller the runtime state below belongs to
  std::vector<float> values_;
  Playing current_, previous_;
  float fadeDuration_ = 0, fadeElapsed_ = 0;
  bool bound_ = false;
  bool posed_ = false;
  bool listed_ = false;
  bool warnedNoController_ = false;
  std::vector<Bound> nodes_;
  std::vector<Rest> restCache_;
  std::vector<bool> missingLogged_;
  std::vector<PoseEntry> pose_, fadePose_, scratch_;
};

}  // namespace morvane
