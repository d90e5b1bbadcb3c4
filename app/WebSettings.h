// The browser page's settings: what the desktop takes from its command line, the page takes from
// its address (?bot=true&seed=3&size=540x960) as one JSON object. Each value is checked as the
// command line checks its own; a bad one is named and left at its default, the rest still apply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

struct WebSettings {
  uint64_t seed = 1;
  bool bot = false;
  /// Bot rounds to play, then the page stops (0: play on).
  long rounds = 0;
  /// A world trace line every N frames (0: none), to the browser's console.
  long trace = 0;
  /// The canvas's pixel size pinned (0: the page's size times the device pixel ratio).
  int width = 0, height = 0;
  /// The device pixel ratio used at most.
  double maxPixelRatio = 2;
  bool fixedStep = false;
  /// How much game time a second of the page's clock is (a test's short wait; the rules are the
  /// same rules, only run faster).
  double speed = 1;
  bool audio = true;
  /// The largest texture the game is told the device takes, which sets its scenery's detail
  /// (0: what WebGL says); the desktop's headless runs tell 16384.
  long maxTextureSize = 0;
  /// The key the player's record is stored under, "<dataKey>/prefs.json".
  std::string dataKey = "morvane";
  /// The web host's settings (rewardedVideoReady, remoteConfig, shareLink) as a JSON object.
  std::string hostJson;
};

/// Reads the page's settings text (a JSON object; "" is no settings) into out. Every problem
/// found is added to problems; whatever else is right is kept.
void ReadWebSettings(const std::string& json, WebSettings& out, std::vector<std::string>& problems);

}  // namespace morvane
