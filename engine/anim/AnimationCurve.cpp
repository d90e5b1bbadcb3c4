/*
 * Evaluates float curves as cubic Hermite segments over a key vector kept sorted by time. The
 * constructor sorts and AddKey inserts in place, and the binary search in Evaluate depends on that
 * order. FromJson checks each key as it reads and hands the full list to the same constructor, so
 * data may give the keys in any order.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace morvane {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Keys with equal times stay in the order given and are not merged here, unlike in AddKey.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  // Written so that a NaN time reads the first key rather than walking off the array.
  if (!(t > keys_.front().time)) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Finds the first key later than t. The two returns above put t inside the key range, so this is
  // neither the first position nor the end, and the key before it exists.
  auto it =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // Has to come before the polynomial, where an infinite tangent times a zero weight would give
  // NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the factor dt below. With flat tangents, keys (0,
  // 0) and (2, 10) at t = 0.5 give s = 0.25, h01 = 0.15625 and a value of 1.5625.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

void AnimationCurve::AddKey(Keyframe k) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), k.time,
                             [](const Keyframe& a, float x) { return a.time < x; });
  if (it != keys_.end() && it->time == k.time)
    *it = k;
  else
    keys_.insert(it, k);
}

std::shared_ptr<AnimationCurve> AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal slopes at both ends reduce the Hermite segment to a line: (0, 1) to (4, 3) has slope
  // 0.5. Equal times take slope 0 to avoid a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return std::make_shared<AnimationCurve>(
      std::vector<Keyframe>{{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

std::shared_ptr<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [error](const std::string& m) -> std::shared_ptr<AnimationCurve> {
    if (error) *error = m;
    return nullptr;
  };
  if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array())
    return fail("expected {\"keys\": [...]}");
  std::vector<Keyframe> keys;
  for (const auto& k : j["keys"]) {
    Keyframe key;
    if (k.is_array()) {
      if (k.size() != 2 && k.size() != 4) return fail("a key array holds 2 or 4 numbers");
      for (const auto& x : k)
        if (!x.is_number()) return fail("a key array holds numbers only");
      key.time = k[0].get<float>();
      key.value = k[1].get<float>();
      if (k.size() == 4) {
        key.inTangent = k[2].get<float>();
        key.outTangent = k[3].get<float>();
      }
    } else if (k.is_object()) {
      // A missing field counts as success and leaves the default in place; only a field of the
      // wrong type fails.
      auto num = [&k](const char* name, float& out) {
        auto it = k.find(name);
        if (it == k.end()) return true;
        if (!it->is_number()) return false;
        out = it->get<float>();
        return true;
      };
      if (!k.contains("time") || !k.contains("value")) return fail("a key needs time and value");
      if (!num("time", key.time) || !num("value", key.value) || !num("inTangent", key.inTangent) ||
          !num("outTangent", key.outTangent))
        return fail("key fields must be numbers");
    } else {
      return fail("a key is an array or an object");
    }
    keys.push_back(key);
  }
  return std::make_shared<AnimationCurve>(std::move(keys));
}

}  // namespace morvane
