/*
 * Turns a JSON description into a controller whose names have become indices, and builds the table
 * of node paths its clips animate. FromJson reads parameters, then states, then transitions,
 * because each later section looks up names stored by an earlier one. It ends with Finalize, which
 * sorts motions and fills paths, pathChannels and the motions' trackPaths together. Those three
 * belong to one build, so a hand edit of states or clips needs another Finalize before they are
 * used again.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace morvane {

// Linear scan that gives the first match. The result is a position in states, so it goes stale if
// states are reordered or removed.
int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Starts from empty tables, so it can be run again after an edit. It reorders motions inside a
// state but never the states or parameters, which keeps the indices held by transitions valid.
void AnimatorController::Finalize() {
  paths.clear();
  pathChannels.clear();
  for (auto& s : states) {
    // A stable sort keeps motions with equal thresholds in the order they were listed.
    std::stable_sort(
        s.motions.begin(), s.motions.end(),
        [](const AnimatorMotion& a, const AnimatorMotion& b) { return a.threshold < b.threshold; });
    for (auto& m : s.motions) {
      m.trackPaths.clear();
      // A motion without a clip keeps an empty trackPaths and adds nothing to the table.
      if (!m.clip) continue;
      for (const auto& t : m.clip->tracks) {
        auto it = std::find(paths.begin(), paths.end(), t.path);
        // Taken before the push_back, which may invalidate the iterator. For a new path the
        // distance to end() equals the old size, which is the index the new entry gets.
        int index = static_cast<int>(it - paths.begin());
        if (it == paths.end()) {
          paths.push_back(t.path);
          pathChannels.push_back(0);
        }
        uint8_t ch = (t.rotation.empty() ? 0 : kChannelRotation) |
                     (t.position.empty() ? 0 : kChannelPosition) | (t.scale.empty() ? 0 : kChannelScale);
        // Channels add up over the clips that share a path: one that rotates it (1) and one that
        // moves it (2) give 3.
        pathChannels[index] |= ch;
        // One entry per track, in track order, so trackPaths[i] belongs to clip->tracks[i].
        m.trackPaths.push_back(index);
      }
    }
  }
}

// Any failure returns null with a message, and the half-built controller is dropped with its
// shared pointer.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 std::string* error) {
  auto fail = [error](const std::string& m) -> std::shared_ptr<AnimatorController> {
    if (error) *error = m;
    return nullptr;
  };
  if (!j.is_object()) return fail("expected an object");
  auto c = std::make_shared<AnimatorController>();

  if (j.contains("parameters")) {
    if (!j["parameters"].is_object()) return fail("parameters must map names to {type, default}");
    for (auto it = j["parameters"].begin(); it != j["parameters"].end(); ++it) {
      const auto& p = it.value();
      AnimatorParameter param;
      param.name = it.key();
      // A missing or non-string type, or a value that is no object, becomes an empty type and ends
      // in the rejection below.
      std::string type =
          p.is_object() && p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      if (type == "bool") {
        param.type = AnimatorParameterType::Bool;
        if (p.contains("default")) {
          if (!p["default"].is_boolean())
            return fail("parameter " + param.name + ": default must be true or false");
          param.defaultValue = p["default"].get<bool>() ? 1.0f : 0.0f;
        }
      } else if (type == "float") {
        if (p.contains("default")) {
          if (!p["default"].is_number())
            return fail("parameter " + param.name + ": default must be a number");
          param.defaultValue = p["default"].get<float>();
        }
      } else {
        return fail("parameter " + param.name + ": type must be \"bool\" or \"float\"");
      }
      c->parameters.push_back(param);
    }
  }

  if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
    return fail("states must map names to states");
  auto clipByName = [](const nlohmann::json& v) -> AnimationClipRef {
    if (!v.is_string()) return nullptr;
    return AssetLibrary::Get().Find<AnimationClip>(v.get<std::string>());
  };
  // nlohmann::json keeps object keys sorted, so indices follow the names and not the text: "Walk"
  // written before "Idle" still gives Idle index 0.
  for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
    const auto& sj = it.value();
    AnimatorState s;
    s.name = it.key();
    if (!sj.is_object()) return fail("state " + s.name + " must be an object");
    // When a state has both keys, clip wins and blend is not read.
    if (sj.contains("clip")) {
      AnimatorMotion m;
      m.clip = clipByName(sj["clip"]);
      if (!m.clip) return fail("state " + s.name + ": no clip " + sj["clip"].dump());
      s.motions.push_back(m);
    } else if (sj.contains("blend")) {
      s.blendParameter = sj["blend"].is_string() ? c->FindParameter(sj["blend"].get<std::string>()) : -1;
      // The test for a negative index comes first, so a failed lookup never indexes parameters.
      if (s.blendParameter < 0 || c->parameters[s.blendParameter].type != AnimatorParameterType::Float)
        return fail("state " + s.name + ": blend must name a float parameter");
      if (!sj.contains("motions") || !sj["motions"].is_array() || sj["motions"].empty())
        return fail("state " + s.name + ": a blend needs motions");
      for (const auto& mj : sj["motions"]) {
        AnimatorMotion m;
        if (!mj.is_object() || !mj.contains("threshold") || !mj["threshold"].is_number())
          return fail("state " + s.name + ": a motion is {\"clip\": name, \"threshold\": x}");
        m.clip = mj.contains("clip") ? clipByName(mj["clip"]) : nullptr;
        if (!m.clip)
          return fail("state " + s.name + ": no clip " + (mj.contains("clip") ? mj["clip"].dump() : ""));
        m.threshold = mj["threshold"].get<float>();
        s.motions.push_back(m);
      }
    } else {
      return fail("state " + s.name + " needs a clip or a blend");
    }
    // Both branches above leave at least one motion with a clip. The loop default comes from the
    // motion listed first in the JSON, since sorting by threshold happens only in Finalize.
    s.loop = s.motions.front().clip->loop;
    if (sj.contains("loop")) {
      if (!sj["loop"].is_boolean()) return fail("state " + s.name + ": loop must be true or false");
      s.loop = sj["loop"].get<bool>();
    }
    if (sj.contains("speed")) {
      if (!sj["speed"].is_number()) return fail("state " + s.name + ": speed must be a number");
      s.speed = sj["speed"].get<float>();
    }
    c->states.push_back(std::move(s));
  }

  // Without a defaultState key the first state in key order is used; it exists because an empty
  // states object was refused.
  c->defaultState = 0;
  if (j.contains("defaultState")) {
    c->defaultState = j["defaultState"].is_string() ? c->FindState(j["defaultState"].get<std::string>()) : -1;
    if (c->defaultState < 0) return fail("defaultState must name a state");
  }
  if (j.contains("crossFade")) {
    if (!j["crossFade"].is_number() || j["crossFade"].get<float>() < 0) return fail("crossFade must be >= 0");
    c->crossFade = j["crossFade"].get<float>();
  }

  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return fail("transitions must be an array");
    for (const auto& tj : j["transitions"]) {
      AnimatorTransition t;
      auto name = [&tj](const char* k) {
        return tj.contains(k) && tj[k].is_string() ? tj[k].get<std::string>() : "";
      };
      t.from = c->FindState(name("from"));
      t.to = c->FindState(name("to"));
      t.parameter = c->FindParameter(name("bool"));
      if (t.from < 0 || t.to < 0) return fail("a transition needs existing from and to states");
      if (t.parameter < 0 || c->parameters[t.parameter].type != AnimatorParameterType::Bool)
        return fail("a transition's bool must name a bool parameter");
      if (tj.contains("value")) {
        if (!tj["value"].is_boolean()) return fail("a transition's value must be true or false");
        t.value = tj["value"].get<bool>();
      }
      if (tj.contains("duration")) {
        if (!tj["duration"].is_number() || tj["duration"].get<float>() < 0)
          return fail("a transition's duration must be >= 0");
        t.duration = tj["duration"].get<float>();
      }
      c->transitions.push_back(t);
    }
  }
  c->Finalize();
  return c;
}

}  // namespace morvane
