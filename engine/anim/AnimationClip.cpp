/*
 * Builds animation clips from JSON and samples their tracks at a given time. FromJson checks the
 * data, sorts each key list by time and settles the clip's length; the sampling methods rely on
 * that order. A caller turns normalized time into seconds with TimeAt, finds a track by its node
 * path, then samples rotation, position or scale, which all go through one shared template. A
 * channel without keys gives its neutral value.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace morvane {
namespace {

// Keeps 0, 0.5 and 1 where they are and flattens the slope at both ends: 0.25 becomes about 0.156,
// so motion starts and stops gently at each key.
float Ease(float s) {
  return s * s * (3 - 2 * s);
}

// Overloaded by value type, so that Sample can serve vectors and rotations with the same code.
Vec3 Blend(Vec3 a, Vec3 b, float s) {
  return Vec3::LerpUnclamped(a, b, s);
}
Quat Blend(Quat a, Quat b, float s) {
  return Quat::Slerp(a, b, s);
}

// The value of a key list at time t. In a looping clip the stretch after the last key (and
// before the first) blends toward the other end, so a cycle needs no duplicated end key.
template <class K>
auto Sample(const std::vector<K>& keys, float t, KeyInterpolation mode, bool loop, float length)
    -> decltype(keys[0].value) {
  const K* a;
  const K* b;
  float ta, tb;
  // The list must not be empty: the sampling methods test for that before they call.
  if (keys.size() == 1) return keys[0].value;
  if (t <= keys.front().time || t >= keys.back().time) {
    // Wrapping needs time left over between the last key and the first key of the next cycle. With
    // length 2 and keys at 0.5 and 1.5, the gap runs from 1.5 to 2.5: time 1.75 gives s = 0.25,
    // and time 0.25 is moved to 2.25 and gives 0.75.
    bool wrap = loop && length > keys.back().time - keys.front().time;
    if (!wrap) return t <= keys.front().time ? keys.front().value : keys.back().value;
    a = &keys.back();
    b = &keys.front();
    ta = keys.back().time;
    tb = keys.front().time + length;
    if (t < ta) t += length;
  } else {
    // Here t lies strictly between the first and last key times, so the first later key exists and
    // has one before it. Where two inner keys share a time, the value jumps there to the one
    // listed second.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
    b = &*it;
    a = &*(it - 1);
    ta = a->time;
    tb = b->time;
  }
  float span = tb - ta;
  float s = span > 0 ? Clamp01((t - ta) / span) : 1.0f;
  if (mode == KeyInterpolation::Smooth) s = Ease(s);
  return Blend(a->value, b->value, s);
}

// Callers pass one list and null for the other. lastTime is only ever raised, so after all the
// tracks it holds the latest key time of the whole clip.
bool ReadKeys(const nlohmann::json& j, const char* what, std::vector<Vec3Key>* vec, std::vector<QuatKey>* rot,
              float& lastTime, std::string* error) {
  if (!j.is_array()) {
    if (error) *error = std::string(what) + ": expected an array of keys";
    return false;
  }
  for (const auto& k : j) {
    bool ok = k.is_array() && k.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) ok = k[i].is_number();
    if (!ok) {
      if (error) *error = std::string(what) + ": a key is [time, x, y, z]";
      return false;
    }
    float t = k[0].get<float>();
    Vec3 v{k[1].get<float>(), k[2].get<float>(), k[3].get<float>()};
    if (vec) vec->push_back({t, v});
    // Euler angles become a quaternion once, at load, so sampling can slerp between keys.
    if (rot) rot->push_back({t, Quat::Euler(v)});
    lastTime = std::max(lastTime, t);
  }
  // Keys may be listed in any order in the JSON, but Sample searches by time. The stable sort
  // keeps keys with equal times in their listed order.
  auto byTime = [](const auto& x, const auto& y) { return x.time < y.time; };
  if (vec) std::stable_sort(vec->begin(), vec->end(), byTime);
  if (rot) std::stable_sort(rot->begin(), rot->end(), byTime);
  return true;
}

bool ReadInterpolation(const nlohmann::json& j, KeyInterpolation& out, std::string* error) {
  // A missing entry leaves out as it was, which is how a track inherits the clip's mode.
  if (!j.contains("interpolation")) return true;
  const auto& v = j["interpolation"];
  if (v == "linear") {
    out = KeyInterpolation::Linear;
  } else if (v == "smooth") {
    out = KeyInterpolation::Smooth;
  } else {
    if (error) *error = "interpolation is \"linear\" or \"smooth\"";
    return false;
  }
  return true;
}

}  // namespace

// The match is exact, and the pointer leads into tracks, so it lasts only until that vector
// changes.
const ClipTrack* AnimationClip::FindTrack(const std::string& path) const {
  for (const auto& t : tracks)
    if (t.path == path) return &t;
  return nullptr;
}

float AnimationClip::TimeAt(float normalizedTime) const {
  if (!std::isfinite(normalizedTime)) return 0;
  // With length 2, a looping clip maps 2.25 to 0.5 and -0.25 to 1.5, while one that does not loop
  // holds 2.25 at its end, 2. Exactly 1 wraps to 0 in a loop.
  if (loop) return (normalizedTime - std::floor(normalizedTime)) * length;
  return Clamp01(normalizedTime) * length;
}

Quat AnimationClip::SampleRotation(const ClipTrack& track, float time) const {
  if (track.rotation.empty()) return Quat::Identity();
  return Sample(track.rotation, time, track.interpolation, loop, length);
}

Vec3 AnimationClip::SamplePosition(const ClipTrack& track, float time) const {
  if (track.position.empty()) return Vec3::Zero();
  return Sample(track.position, time, track.interpolation, loop, length);
}

Vec3 AnimationClip::SampleScale(const ClipTrack& track, float time) const {
  // One rather than zero, so a track without scale keys does not shrink its node to nothing.
  if (track.scale.empty()) return Vec3::One();
  return Sample(track.scale, time, track.interpolation, loop, length);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [error](const std::string& m) -> std::shared_ptr<AnimationClip> {
    // The first message wins: after a helper has written its own, fail("") only returns null. The
    // caller's string must therefore start empty.
    if (error && error->empty()) *error = m;
    return nullptr;
  };
  if (!j.is_object()) return fail("expected an object");
  auto clip = std::make_shared<AnimationClip>();
  KeyInterpolation clipMode = KeyInterpolation::Linear;
  if (!ReadInterpolation(j, clipMode, error)) return fail("");
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return fail("loop must be true or false");
    clip->loop = j["loop"].get<bool>();
  }
  float lastTime = 0;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_object()) return fail("tracks must map node paths to tracks");
    for (auto it = j["tracks"].begin(); it != j["tracks"].end(); ++it) {
      const auto& tj = it.value();
      if (!tj.is_object()) return fail("track " + it.key() + " must be an object");
      ClipTrack track;
      track.path = it.key();
      track.interpolation = clipMode;
      if (!ReadInterpolation(tj, track.interpolation, error)) return fail("");
      std::string where = "track " + track.path;
      if (tj.contains("rotation") &&
          !ReadKeys(tj["rotation"], (where + " rotation").c_str(), nullptr, &track.rotation, lastTime, error))
        return fail("");
      if (tj.contains("position") &&
          !ReadKeys(tj["position"], (where + " position").c_str(), &track.position, nullptr, lastTime, error))
        return fail("");
      if (tj.contains("scale") &&
          !ReadKeys(tj["scale"], (where + " scale").c_str(), &track.scale, nullptr, lastTime, error))
        return fail("");
      clip->tracks.push_back(std::move(track));
    }
  }
  // Without a "length" entry the clip ends at its latest key. A longer length leaves a loop time
  // to blend back: keys from 0 to 1 with length 1.5 give it half a second.
  clip->length = lastTime;
  if (j.contains("length")) {
    if (!j["length"].is_number() || j["length"].get<float>() < 0) return fail("length must be a number >= 0");
    clip->length = j["length"].get<float>();
  }
  return clip;
}

}  // namespace morvane
