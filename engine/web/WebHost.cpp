/*
 * Answers the engine's numbered host calls, from the page's settings or through BrowserServices.
 * The constructor reads the settings once, and InvokeAds and InvokeNative later reply from the
 * stored values. Replies are strings, and an unknown code is logged at debug level and answered
 * with an empty one.
 */
#include "engine/web/WebHost.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/JsonParse.h"

namespace morvane {

WebHost::WebHost(BrowserServices& browser, const std::string& settingsJson) : browser_(browser) {
  if (settingsJson.empty()) return;
  // Checked before parsing, so an oversized text costs no parse; like the early returns below, it
  // leaves the defaults in place.
  if (settingsJson.size() > kMaxSettingsBytes) {
    Problem(std::to_string(settingsJson.size()) + " bytes of settings, more than the page may pass");
    return;
  }
  std::string why;
  nlohmann::json j = ParseJson(settingsJson, &why);
  if (j.is_discarded()) {
    Problem("the page's host settings are not JSON (" + why + ")");
    return;
  }
  if (!j.is_object()) {
    Problem(std::string("the page's host settings are a JSON ") + j.type_name() + ", not an object");
    return;
  }
  // Each setting is judged by itself: one of the wrong type is reported and keeps its default,
  // while the others still apply.
  auto field = [&](const char* name, bool ok) {
    if (!ok) Problem(std::string("host setting ") + name + " has the wrong type; ignored");
    return ok;
  };
  if (auto it = j.find("rewardedVideoReady"); it != j.end() && field("rewardedVideoReady", it->is_boolean()))
    rewardedVideoReady_ = *it;
  // Kept as text, because InvokeAds hands it back as a string; dump() writes it compactly, so the
  // page's spacing is lost.
  if (auto it = j.find("remoteConfig"); it != j.end() && field("remoteConfig", it->is_object()))
    remoteConfig_ = it->dump();
  if (auto it = j.find("shareLink"); it != j.end() && field("shareLink", it->is_string())) shareLink_ = *it;
}

void WebHost::Problem(const std::string& what) {
  // Problems add up, joined by "; ", so settingsProblem() names all of them and not just the last.
  problem_ += (problem_.empty() ? "" : "; ") + what;
  Log::Warning("host: " + what);
}

std::string WebHost::LanguageCode(const std::string& browserLanguage) {
  if (browserLanguage.empty()) return "en";
  std::string code = browserLanguage;
  for (char& c : code)
    if (c == '-') c = '_';
  return code;
}

std::string WebHost::InvokeAds(int code, const std::string& msg) {
  switch (code) {
    case HostCode::kAdsIsRewardedReady:
      return rewardedVideoReady_ ? "true" : "false";
    case HostCode::kAdsRemoteConfig:
      return remoteConfig_;
    default:
      Log::Debug(Log::Format("host: ads %d \"%s\"", code, msg.c_str()));
      return "";
  }
}

std::string WebHost::InvokeNative(int code, const std::string& msg) {
  switch (code) {
    case HostCode::kNativeLanguage:
      return LanguageCode(browser_.Language());
    case HostCode::kNativeShareLink:
      return shareLink_;
    case HostCode::kNativeVibrate: {
      // Text without a leading number parses as 0 and is dropped by the range check, as are
      // negative values and those above 10000; "30" vibrates for 30 ms.
      const long ms = std::strtol(msg.c_str(), nullptr, 10);
      if (ms > 0 && ms <= 10000) browser_.Vibrate(static_cast<int>(ms));
      return "";
    }
    case HostCode::kNativeShare: {
      nlohmann::json j = ParseJson(msg);
      // Anything but a JSON object is ignored; in an object, a missing or non-string field just
      // stays empty.
      if (!j.is_object()) return "";
      std::string text, picture;
      if (auto it = j.find("text"); it != j.end() && it->is_string()) text = *it;
      if (auto it = j.find("imgPath"); it != j.end() && it->is_string()) picture = *it;
      // Recorded before the browser is asked, so lastSharedPicture() names the picture even when
      // there is no share.
      lastShared_ = picture;
      if (!browser_.Share(text, picture)) Log::Info("host: this browser has no share; nothing shared");
      return "";
    }
    default:
      Log::Debug(Log::Format("host: native %d \"%s\"", code, msg.c_str()));
      return "";
  }
}

}  // namespace morvane
