/*
 * Turns the page's settings text into a WebSettings, one named value at a time. The text is parsed
 * once into a JSON object, and a SettingsReader looks each name up in it, converts the value,
 * checks its range and only then writes the field. A missing name changes nothing and is no
 * problem; a refused value adds one line to problems and the reading goes on. Only text that is
 * too long or is not a JSON object stops everything, before any field is written.
 */
#include "app/WebSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/io/JsonParse.h"

namespace morvane {

namespace {

using nlohmann::json;

// The page hands over what its address says, so "3" and 3 are the same number and "true" is true.
bool AsNumber(const json& v, double& out) {
  if (v.is_number()) {
    out = v.get<double>();
    return std::isfinite(out);
  }
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  // An empty string has to be refused here: strtod would stop at once on its terminator, and the
  // check below would take it for 0.
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole string must be used up, so "3px" fails while "1e3" gives 1000. The finite check
  // turns away "inf", "nan" and overflowing text such as "1e999". out may be written even when the
  // answer is false, so callers pass a local.
  return end && *end == 0 && std::isfinite(out);
}

// Writes out only when it returns true, which lets Flag pass the setting's own field straight in.
// Numbers other than the integers 0 and 1 are refused, 1.0 included.
bool AsBool(const json& v, bool& out) {
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1)) {
    out = v.get<int64_t>() == 1;
    return true;
  }
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s == "true" || s == "1" || s.empty()) {
    out = true;  // "?bot" alone means on
    return true;
  }
  if (s == "false" || s == "0") {
    out = false;
    return true;
  }
  return false;
}

// Holds references only, so the parsed object and the problem list must outlive it. The pointers
// Get returns point into that object.
struct SettingsReader {
  const json& j;
  std::vector<std::string>& problems;

  const json* Get(const char* name) const {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
  }
  void Bad(const char* name, const std::string& want, const json& v) const {
    std::string shown = v.dump();
    // A value of more than 40 bytes keeps its first 37 and gains "...", which makes 40 again.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    problems.push_back(std::string("setting ") + name + " wants " + want + ", not " + shown +
                       "; left at its default");
  }
  // Both bounds are allowed. The test is on the value, not the spelling: "3.0" gives 3, 3.5 is
  // refused.
  void Whole(const char* name, double lo, double hi, long& out) const {
    const json* v = Get(name);
    if (!v) return;
    double d = 0;
    if (!AsNumber(*v, d) || d != std::floor(d) || d < lo || d > hi) {
      // The bounds are cast because to_string on a double would print 0 as "0.000000".
      Bad(name,
          "a whole number from " + std::to_string(static_cast<long long>(lo)) + " to " +
              std::to_string(static_cast<long long>(hi)),
          *v);
      return;
    }
    out = static_cast<long>(d);
  }
  void Real(const char* name, double lo, double hi, double& out) const {
    const json* v = Get(name);
    if (!v) return;
    double d = 0;
    if (!AsNumber(*v, d) || d < lo || d > hi) {
      char range[64];
      std::snprintf(range, sizeof range, "a number from %g to %g", lo, hi);
      Bad(name, range, *v);
      return;
    }
    out = d;
  }
  void Flag(const char* name, bool& out) const {
    const json* v = Get(name);
    if (!v) return;
    if (!AsBool(*v, out)) Bad(name, "true or false", *v);
  }
};

// The key becomes a folder name in the record's path, so neither a slash nor a dot gets through.
bool KeyChars(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

}  // namespace

void ReadWebSettings(const std::string& text, WebSettings& out, std::vector<std::string>& problems) {
  if (text.empty()) return;
  // Checked before parsing, so oversized text costs no parse; exactly 65536 bytes still pass.
  if (text.size() > 64 * 1024) {
    problems.push_back("the page's settings are " + std::to_string(text.size()) +
                       " bytes, too many; none applied");
    return;
  }
  std::string why;
  const json j = ParseJson(text, &why);
  if (j.is_discarded() || !j.is_object()) {
    // When the text parses but is, say, a list, there is no parser message, and the reason becomes
    // "a JSON array".
    problems.push_back("the page's settings are not a JSON object (" +
                       (why.empty() ? std::string("a JSON ") + j.type_name() : why) + "); none applied");
    return;
  }
  SettingsReader r{j, problems};
  // -1 lies below the accepted range, so it can only mean that no good seed was given, and
  // out.seed then keeps its value.
  long seed = -1;
  // Seeds beyond 2^53 do not survive a page's numbers.
  r.Whole("seed", 0, 9007199254740991.0, seed);
  if (seed >= 0) out.seed = static_cast<uint64_t>(seed);
  r.Flag("bot", out.bot);
  r.Whole("rounds", 0, static_cast<double>(kMaxRounds), out.rounds);
  r.Whole("trace", 0, static_cast<double>(kMaxFrames), out.trace);
  r.Real("maxPixelRatio", 0.25, 4, out.maxPixelRatio);
  r.Flag("fixedStep", out.fixedStep);
  r.Real("speed", 0.25, 8, out.speed);
  r.Flag("audio", out.audio);
  r.Whole("maxTextureSize", 0, 65536, out.maxTextureSize);
  if (const json* v = r.Get("size")) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    const std::string s = v->is_string() ? v->get<std::string>() : "";
    // The fourth conversion is there to fail: "540x960" fills three and passes, "540x960px" fills
    // four and is refused. A value that is not a string was turned into "" above and fills none.
    if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') &&
        w >= kMinWindowSide && h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide) {
      out.width = w;
      out.height = h;
    } else {
      r.Bad("size",
            "WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
                std::to_string(kMaxWindowSide),
            *v);
    }
  }
  if (const json* v = r.Get("dataKey")) {
    if (v->is_string() && KeyChars(v->get<std::string>()))
      out.dataKey = v->get<std::string>();
    else
      r.Bad("dataKey", "1 to 64 letters, digits, - or _", *v);
  }
  // The host's own settings: checked by the host, which names what it ignores.
  json host = json::object();
  if (const json* v = r.Get("host")) {
    if (v->is_object())
      host = *v;
    else
      r.Bad("host", "an object", *v);
  }
  // Read after "host", so a good value here replaces the same name inside that object. It is
  // stored as a real boolean even if the page sent "1".
  if (const json* v = r.Get("rewardedVideoReady")) {
    bool ready = true;
    if (AsBool(*v, ready))
      host["rewardedVideoReady"] = ready;
    else
      r.Bad("rewardedVideoReady", "true or false", *v);
  }
  // With nothing to hand on, hostJson keeps what it had instead of becoming "{}".
  if (!host.empty()) out.hostJson = host.dump();
}

}  // namespace morvane
