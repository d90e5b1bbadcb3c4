// The host on a desktop: the device language from the locale, the rest from a settings file.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/host/Host.h"

namespace morvane {

/// Answers the commands the game needs from the environment and a JSON settings file such as
/// {"rewardedVideoReady": true, "remoteConfig": {...}, "shareLink": "..."}; logs the others.
class DesktopHost : public Host {
 public:
  /// settingsPath may be empty or missing: then there is no configuration, and a rewarded video
  /// is ready (the desktop has no ad network: a reward is granted at once) unless the settings
  /// say "rewardedVideoReady": false.
  /// A file that is not a JSON object (or is nested too deep, or is huge) counts as missing; a
  /// copy of it is kept beside it and settingsProblem() says why.
  explicit DesktopHost(const std::string& settingsPath = "");

  std::string InvokeAds(int code, const std::string& msg) override;
  std::string InvokeNative(int code, const std::string& msg) override;

  /// The device language code: LC_ALL, else LANG, without encoding or modifier ("zh_CN.UTF-8"
  /// gives "zh_CN"); "en" when unset or "C"/"POSIX".
  static std::string LanguageFromEnvironment();
  /// The engine's system language of a language code ("zh_CN" → ChineseSimplified).
  static SystemLanguage SystemLanguageOf(const std::string& code);

  /// Vibration requests (their length in milliseconds) go here, e.g. to a game controller's rumble.
  void SetVibrateHandler(std::function<void(int ms)> h) { vibrate_ = std::move(h); }
  /// The path of the last picture shared ("" before the first share).
  const std::string& lastSharedPicture() const { return lastShared_; }
  bool rewardedVideoReady() const { return rewardedVideoReady_; }
  const std::string& remoteConfig() const { return remoteConfig_; }
  const std::string& shareLink() const { return shareLink_; }
  /// Why the settings file was refused ("" when it was read or there was none).
  const std::string& settingsProblem() const { return problem_; }

 private:
  bool rewardedVideoReady_ = true;
  std::string remoteConfig_;  // JSON text, "" when none
  std::string shareLink_;
  std::string lastShared_;
  std::string problem_;
  std::function<void(int)> vibrate_;
};

}  // namespace morvane
