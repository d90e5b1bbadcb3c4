/*
 * Turns the states of a controller into node transforms. An update takes a due transition,
 * advances the play time, samples clips into a pose buffer, mixes in the outgoing state during a
 * fade and writes the result to the nodes. Sync comes first in the calls that change playback and
 * resets the runtime state when the controller has been swapped; nodes are then bound by the next
 * Update or Rebind. The bound nodes, the pose buffers and the controller's paths and channel masks
 * share one index. The const getters do not sync and report the controller's defaults until it is
 * set up.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Animator);

namespace {
// A clip shorter than this still takes this long per pass, so that normalised time stays finite.
constexpr float kMinStateLength = 1.0f / 30.0f;
}  // namespace

// Members left out keep their initial values, so listed_ is false and the copy adds itself to the
// scene's system when it is enabled.
Animator::Animator(const Animator& o) : Component(o), controller(o.controller), speed(o.speed) {}

// The runtime state belongs to one controller; a new controller (set by data or code) starts over.
bool Animator::Sync() {
  // Compares identity, not content: parameters and paths must not grow while a controller is in
  // use, since values_ and the node arrays are sized from them at setup. restCache_ survives a
  // swap on purpose.
  if (controller.get() != setUpFor_) {
    setUpFor_ = controller.get();
    ResetState();
    bound_ = false;
    posed_ = false;
    missingLogged_.clear();
  }
  return controller && !controller->states.empty();
}

void Animator::ResetState() {
  values_.clear();
  current_ = {};
  previous_ = {};
  fadeDuration_ = fadeElapsed_ = 0;
  if (!controller) return;
  // One value per parameter in the controller's order, so a parameter index is also an index into
  // values_. Bools are stored as floats and tested against 0.
  for (const auto& p : controller->parameters) values_.push_back(p.defaultValue);
  if (!controller->states.empty()) current_.state = DefaultState();
}

// Needs at least one state. With three states, an index of 7 becomes 2 and -1 becomes 0.
int Animator::DefaultState() const {
  return std::clamp(controller->defaultState, 0, static_cast<int>(controller->states.size()) - 1);
}

// What the getters report: before the animator is set up for its controller, the default state.
Animator::Playing Animator::Shown() const {
  if (controller.get() != setUpFor_) return {DefaultState(), 0};
  return current_;
}

void Animator::Bind() {
  bound_ = true;
  const size_t n = controller->paths.size();
  nodes_.assign(n, Bound{});
  // Resizing keeps the flags already set, so a rebind does not log the same missing path again.
  missingLogged_.resize(n, false);
  for (size_t i = 0; i < n; ++i) {
    const std::string& path = controller->paths[i];
    Node* target = path.empty() ? node() : node()->FindPath(path);
    if (!target) {
      if (!missingLogged_[i]) {
        missingLogged_[i] = true;
        Log::Warning(Log::Format("Animator on %s: no node %s", node()->Path().c_str(), path.c_str()));
      }
      // The slot stays empty rather than being removed, so later indices still match the
      // controller's paths; ApplyPose skips it.
      continue;
    }
    // The rest pose of a node is what it had before this animator first touched it; keeping it
    // across rebinds stops a pose from one life leaking into the channels another state leaves alone.
    auto it = std::find_if(restCache_.begin(), restCache_.end(),
                           [&](const Rest& r) { return r.node == target->handle(); });
    if (it == restCache_.end()) {
      restCache_.push_back(
          {target->handle(), target->localPosition(), target->localRotation(), target->localScale()});
      it = restCache_.end() - 1;
    }
    nodes_[i] = {NodeRef(target), it->position, it->rotation, it->scale};
  }
  pose_.assign(n, PoseEntry{});
  fadePose_.assign(n, PoseEntry{});
  scratch_.assign(n, PoseEntry{});
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (!Sync()) {
    if (!warnedNoController_) {
      warnedNoController_ = true;
      Log::Warning(Log::Format("Animator on %s: no controller to play %s",
                               node() ? node()->Path().c_str() : "?", stateName.c_str()));
    }
    return;
  }
  if (layer != 0) {
    if (controller->FirstMiss("layer " + std::to_string(layer)))
      Log::Warning(Log::Format("Animator controller %s has only layer 0", controller->name.c_str()));
    return;
  }
  int s = controller->FindState(stateName);
  if (s < 0) {
    if (controller->FirstMiss("state " + stateName))
      Log::Warning(Log::Format("Animator controller %s: no state \"%s\"", controller->name.c_str(),
                               stateName.c_str()));
    return;
  }
  // Only negative infinity means keep. Positive infinity is stored as it is and sampled as time 0.
  bool keep = std::isinf(normalizedTime) && normalizedTime < 0;
  if (std::isnan(normalizedTime)) normalizedTime = 0;
  // Playing the current state again moves its time at most; it starts no fade and leaves a running
  // one alone.
  if (s == current_.state) {
    if (!keep) current_.time = normalizedTime;
    return;
  }
  StartState(s, keep ? 0.0f : normalizedTime, controller->crossFade);
}

void Animator::StartState(int state, float normalizedTime, float fade) {
  // A fade needs a pose already written to blend from. Only two states are ever mixed: starting a
  // fade during another drops the older state and blends from the current one.
  if (fade > 0 && posed_ && current_.state >= 0) {
    previous_ = current_;
    fadeDuration_ = fade;
    fadeElapsed_ = 0;
  } else {
    previous_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
  }
  current_ = {state, normalizedTime};
}

float Animator::Value(int parameter) const {
  if (!controller || parameter < 0 || parameter >= static_cast<int>(controller->parameters.size())) return 0;
  // Not set up for this controller yet: its defaults are what the parameters hold.
  if (controller.get() != setUpFor_) return controller->parameters[parameter].defaultValue;
  return values_[parameter];
}

// A parameter of the right name but another type counts as missing, and -1 makes the callers do
// nothing or return a zero value.
int Animator::ParameterIndex(const std::string& name, AnimatorParameterType type, const char* what) const {
  if (!controller) return -1;
  int i = controller->FindParameter(name);
  if (i >= 0 && controller->parameters[i].type == type) return i;
  if (controller->FirstMiss(std::string(what) + " " + name))
    Log::Warning(Log::Format("Animator controller %s: no %s parameter \"%s\"", controller->name.c_str(), what,
                             name.c_str()));
  return -1;
}

void Animator::SetBool(const std::string& name, bool value) {
  // Sizes values_ for the present controller before the write. The result is ignored because
  // parameters can be set on a controller without states.
  Sync();
  int i = ParameterIndex(name, AnimatorParameterType::Bool, "bool");
  if (i >= 0) values_[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(const std::string& name) const {
  int i = ParameterIndex(name, AnimatorParameterType::Bool, "bool");
  return i >= 0 && Value(i) != 0;
}

void Animator::SetFloat(const std::string& name, float value) {
  Sync();
  int i = ParameterIndex(name, AnimatorParameterType::Float, "float");
  if (i >= 0) values_[i] = value;
}

float Animator::GetFloat(const std::string& name) const {
  int i = ParameterIndex(name, AnimatorParameterType::Float, "float");
  return i >= 0 ? Value(i) : 0.0f;
}

void Animator::Rebind() {
  if (!Sync() || !node()) return;
  ResetState();
  // Must come before sampling, since it sizes the pose buffers and fills in the rest poses the
  // sample starts from.
  Bind();
  // Show the default state's first frame at once rather than whatever pose the nodes were left in.
  SampleState(current_, pose_, scratch_);
  ApplyPose();
  posed_ = true;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer != 0 || !controller || controller->states.empty()) return info;
  Playing p = Shown();
  const AnimatorState& s = controller->states[p.state];
  info.name = s.name;
  info.normalizedTime = p.time;
  info.length = StateLength(s, Weights(s));
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  std::vector<AnimatorClipInfo> out;
  if (layer != 0 || !controller || controller->states.empty()) return out;
  const AnimatorState& s = controller->states[Shown().state];
  Mix m = Weights(s);
  // With a share of 0.7 for the second motion, the first gets 0.3 and the list is reordered below.
  // Without a second motion the first carries the full weight.
  out.push_back({s.motions[m.a].clip, 1.0f - m.f});
  if (m.b >= 0 && m.f > 0) out.push_back({s.motions[m.b].clip, m.f});
  std::stable_sort(out.begin(), out.end(),
                   [](const AnimatorClipInfo& x, const AnimatorClipInfo& y) { return x.weight > y.weight; });
  while (!out.empty() && out.back().weight <= 0) out.pop_back();
  return out;
}

bool Animator::HasState(const std::string& stateName, int layer) const {
  return layer == 0 && controller && controller->FindState(stateName) >= 0;
}

bool Animator::IsInTransition(int layer) const {
  return layer == 0 && previous_.state >= 0;
}

int Animator::boundNodeCount() const {
  int n = 0;
  for (const auto& b : nodes_) n += b.node ? 1 : 0;
  return n;
}

// Expects thresholds in ascending order. For thresholds 0, 2 and 6 and a parameter of 3, the
// search stops at index 1, giving a = 1, b = 2 and f = (3 - 2) / 4 = 0.25. At or beyond either end
// a single motion plays and b stays -1.
Animator::Mix Animator::Weights(const AnimatorState& s) const {
  Mix m;
  if (s.motions.size() < 2 || s.blendParameter < 0) return m;
  float x = Value(s.blendParameter);
  const auto& ms = s.motions;
  if (!(x > ms.front().threshold)) return m;  // also a NaN parameter
  if (x >= ms.back().threshold) {
    m.a = static_cast<int>(ms.size()) - 1;
    return m;
  }
  size_t i = 0;
  while (i + 2 < ms.size() && x >= ms[i + 1].threshold) ++i;
  float span = ms[i + 1].threshold - ms[i].threshold;
  m.a = static_cast<int>(i);
  m.b = static_cast<int>(i + 1);
  m.f = span > 0 ? (x - ms[i].threshold) / span : 0.0f;
  return m;
}

// Clips of 1 and 2 seconds with f = 0.25 give 1.25 seconds. A motion without a clip counts as
// length 0.
float Animator::StateLength(const AnimatorState& s, const Mix& m) const {
  float la = s.motions[m.a].clip ? s.motions[m.a].clip->length : 0.0f;
  if (m.b < 0) return la;
  float lb = s.motions[m.b].clip ? s.motions[m.b].clip->length : 0.0f;
  return la + (lb - la) * m.f;
}

// Converts seconds to normalised time: a step of 0.1 at state speed 1 over a length of 0.5 adds
// 0.2. Both motions of a blend share this time, so clips of different lengths stay in phase. The
// sum is not wrapped here; SampleMotion does that.
void Animator::Advance(Playing& p, float step) {
  const AnimatorState& s = controller->states[p.state];
  float len = std::max(StateLength(s, Weights(s)), kMinStateLength);
  p.time += step * s.speed / len;
}

void Animator::CheckTransitions() {
  // The first match in the controller's order wins, and at most one transition is taken per
  // update.
  for (const auto& t : controller->transitions) {
    if (t.from != current_.state || t.to == current_.state) continue;
    if ((values_[t.parameter] != 0) != t.value) continue;
    StartState(t.to, 0, t.duration);
    return;
  }
}

void Animator::ResetToRest(std::vector<PoseEntry>& out) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    out[i] = {nodes_[i].restPosition, nodes_[i].restRotation, nodes_[i].restScale};
}

void Animator::SampleMotion(const AnimatorState& s, const AnimatorMotion& m, float normalizedTime,
                            std::vector<PoseEntry>& out) const {
  const AnimationClip* clip = m.clip.get();
  if (!clip) return;
  float t = 0;
  // The state's loop flag decides here, not the clip's. Looping, 2.25 becomes 0.25 and -0.25
  // becomes 0.75; otherwise they clamp to 1 and 0. A time that is not finite samples the start.
  if (std::isfinite(normalizedTime))
    t = (s.loop ? normalizedTime - std::floor(normalizedTime) : Clamp01(normalizedTime)) * clip->length;
  for (size_t k = 0; k < clip->tracks.size() && k < m.trackPaths.size(); ++k) {
    const ClipTrack& track = clip->tracks[k];
    // trackPaths runs parallel to the clip's tracks and gives the pose slot of each. Channels
    // without keys keep what the caller put there.
    PoseEntry& e = out[m.trackPaths[k]];
    if (!track.rotation.empty()) e.rotation = clip->SampleRotation(track, t);
    if (!track.position.empty()) e.position = clip->SamplePosition(track, t);
    if (!track.scale.empty()) e.scale = clip->SampleScale(track, t);
  }
}

// Both buffers are overwritten and must be different vectors. Starting from the rest pose brings
// back channels that this state does not animate.
void Animator::SampleState(const Playing& p, std::vector<PoseEntry>& out, std::vector<PoseEntry>& scratch) {
  const AnimatorState& s = controller->states[p.state];
  ResetToRest(out);
  Mix m = Weights(s);
  SampleMotion(s, s.motions[m.a], p.time, out);
  if (m.b < 0 || m.f <= 0) return;
  // Resetting this buffer too means a node keyed by only one of the two motions blends towards its
  // rest pose.
  ResetToRest(scratch);
  SampleMotion(s, s.motions[m.b], p.time, scratch);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].position = Vec3::LerpUnclamped(out[i].position, scratch[i].position, m.f);
    out[i].rotation = Quat::Lerp(out[i].rotation, scratch[i].rotation, m.f);
    out[i].scale = Vec3::LerpUnclamped(out[i].scale, scratch[i].scale, m.f);
  }
}

// The mask limits writes to the channels the controller lists for a path, so the others stay free
// for other code to set.
void Animator::ApplyPose() {
  const auto& channels = controller->pathChannels;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    Node* n = nodes_[i].node.Get();
    if (!n) continue;
    const PoseEntry& e = pose_[i];
    // Unchanged values are not written, so a still pose does not mark the nodes moved.
    if ((channels[i] & kChannelRotation) && !(n->localRotation() == e.rotation))
      n->SetLocalRotation(e.rotation);
    if ((channels[i] & kChannelPosition) && !(n->localPosition() == e.position))
      n->SetLocalPosition(e.position);
    if ((channels[i] & kChannelScale) && !(n->localScale() == e.scale)) n->SetLocalScale(e.scale);
  }
}

void Animator::Update(float deltaTime) {
  if (!Sync() || !node()) return;
  if (!bound_) Bind();
  // Runs before the time advances, so a state entered here already moves in this update.
  CheckTransitions();
  float step = deltaTime * speed;
  Advance(current_, step);
  SampleState(current_, pose_, scratch_);
  if (previous_.state >= 0) {
    Advance(previous_, step);
    // The absolute value lets a fade finish during reverse playback. The step includes the
    // animator's speed, so a 0.2 second fade takes 0.1 seconds at speed 2 and stands still at
    // speed 0.
    fadeElapsed_ += std::fabs(step);
    float w = fadeDuration_ > 0 ? fadeElapsed_ / fadeDuration_ : 1.0f;
    if (w >= 1) {
      // The fade is over and pose_ already holds the current state alone, so no mixing is needed.
      previous_ = {};
    } else {
      // scratch_ can be reused because the current state's sample is complete in pose_. The
      // outgoing state keeps playing while it fades.
      SampleState(previous_, fadePose_, scratch_);
      for (size_t i = 0; i < pose_.size(); ++i) {
        pose_[i].position = Vec3::LerpUnclamped(fadePose_[i].position, pose_[i].position, w);
        pose_[i].rotation = Quat::Lerp(fadePose_[i].rotation, pose_[i].rotation, w);
        pose_[i].scale = Vec3::LerpUnclamped(fadePose_[i].scale, pose_[i].scale, w);
      }
    }
  }
  ApplyPose();
  posed_ = true;
}

void Animator::OnEnabled() {
  // AnimationSystem::Add does not look for duplicates, so this flag is what stops an animator from
  // being updated twice per frame after it is enabled again.
  if (listed_) return;
  listed_ = true;
  scene().System<AnimationSystem>().Add(this);
}

void Animator::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("controller", controller);
  r.Field("speed", speed);
}

}  // namespace morvane
