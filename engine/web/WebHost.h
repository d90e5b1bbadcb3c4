// The host in a browser: the device language from the browser, vibration and the share sheet
// through the browser where it has them, and the rest from the page's settings, a JSON object such
// as {"rewardedVideoReady": false, "remoteConfig": {...}, "shareLink": "..."}. No ad network is
// behind a page, so a rewarded video is ready (and granted at once) unless the settings say not.
#pragma once

#include <string>

#include "engine/host/Host.h"

namespace morvane {

/// What the host asks of the browser (the page's navigator; a fake in tests).
class BrowserServices {
 public:
  virtual ~BrowserServices() = default;
  /// navigator.language, e.g. "zh-CN"; "" when the browser does not say.
  virtual std::string Language() = 0;
  /// navigator.vibrate(ms); false where the browser cannot vibrate.
  virtual bool Vibrate(int ms) = 0;
  /// navigator.share with the text and the picture file (from the program's file system) where
  /// the browser can share files, else the text alone; false where there is no share at all.
  virtual bool Share(const std::string& text, const std::string& picturePath) = 0;
};

class WebHost : public Host {
 public:
  /// settingsJson: the page's settings ("" for none). Values of the wrong type are ignored and
  /// named in settingsProblem(), as is a text that is not a JSON object.
  WebHost(BrowserServices& browser, const std::string& settingsJson);

  std::string InvokeAds(int code, const std::string& msg) override;
  std::string InvokeNative(int code, const std::string& msg) override;

  /// The game's language code for a browser's ("zh-CN" → "zh_CN"; "" → "en").
  static std::string LanguageCode(const std::string& browserLanguage);

  bool rewardedVideoReady() const { return rewardedVideoReady_; }
  const std::string& settingsProblem() const { return problem_; }
  const std::string& lastSharedPicture() const { return lastShared_; }

  /// Settings text longer than this is refused whole.
  static constexpr size_t kMaxSettingsBytes = 64 * 1024;

 private:
  void Problem(const std::string& what);

  BrowserServices& browser_;
  bool rewardedVideoReady_ = true;
  std::string remoteConfig_;
  std::string shareLink_;
  std::string lastShared_;
  std::string problem_;
};

}  // namespace morvane
