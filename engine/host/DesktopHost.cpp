/*
 * Answers the game's ads and native commands on a desktop machine. The constructor reads the
 * settings once and fills the fields that the two Invoke methods later answer from; a setting that
 * is absent keeps its default. The language code is taken from the environment at each request,
 * and a static helper maps such a code to the engine's language enumeration. Commands with no case
 * here are logged and get the empty text.
 */
#include "engine/host/DesktopHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/FilePrefsBackend.h"
#include "engine/io/JsonParse.h"

namespace morvane {

DesktopHost::DesktopHost(const std::string& settingsPath) {
  if (settingsPath.empty()) return;
  std::ifstream in(settingsPath, std::ios::binary);
  if (!in) {
    Log::Info(Log::Format("host: no settings file %s", settingsPath.c_str()));
    return;
  }
  // A settings file is a few lines; one far bigger than that is not one.
  constexpr std::streamoff kMaxBytes = 1 << 20;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::string why;
  nlohmann::json j;
  // The size is checked before the content is read, so a huge file is never loaded into memory.
  if (size > kMaxBytes) {
    why = std::to_string(size) + " bytes, more than a settings file may have";
  } else {
    std::stringstream ss;
    ss << in.rdbuf();
    j = ParseJson(ss.str(), &why);
    // Text that parses can still be an array or a number; the settings are looked up by key, so
    // only an object passes.
    if (!j.is_discarded() && !j.is_object()) why = std::string("a JSON ") + j.type_name() + ", not an object";
  }
  if (!why.empty()) {
    // The file is the user's: it stays where it is, and a copy shows what was refused.
    std::string copy, copyWhy;
    const bool kept = KeepFileAside(settingsPath, "corrupt", false, &copy, &copyWhy);
    problem_ = "host settings file " + settingsPath + " is not usable (" + why + "); " +
               (kept ? "a copy is kept as " + copy : "no copy could be kept (" + copyWhy + ")") +
               "; the host answers as if there were none";
    Log::Warning("host: " + problem_);
    // No setting is applied after a refusal: the video stays ready, and the remote config and
    // share link stay empty.
    return;
  }
  if (auto it = j.find("rewardedVideoReady"); it != j.end()) {
    if (it->is_boolean())
      rewardedVideoReady_ = *it;
    else
      Log::Warning("host: rewardedVideoReady in " + settingsPath + " is " + it->dump() +
                   ", not true or false: a video stays ready");
  }
  // The object is turned back into text because InvokeAds answers with strings. A value of another
  // type is passed over without a warning.
  if (auto it = j.find("remoteConfig"); it != j.end() && it->is_object()) remoteConfig_ = it->dump();
  if (auto it = j.find("shareLink"); it != j.end() && it->is_string()) shareLink_ = *it;
}

std::string DesktopHost::InvokeAds(int code, const std::string& msg) {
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

std::string DesktopHost::InvokeNative(int code, const std::string& msg) {
  switch (code) {
    case HostCode::kNativeLanguage:
      return LanguageFromEnvironment();
    case HostCode::kNativeShareLink:
      return shareLink_;
    case HostCode::kNativeVibrate:
      Log::Debug("host: vibrate " + msg);
      if (vibrate_) vibrate_(std::atoi(msg.c_str()));
      return "";
    case HostCode::kNativeShare: {
      // The desktop has no share sheet: the picture is already saved; say where it is.
      nlohmann::json j = ParseJson(msg);
      if (j.is_object() && j.contains("imgPath") && j["imgPath"].is_string()) lastShared_ = j["imgPath"];
      std::printf("shared picture: %s\n", lastShared_.c_str());
      std::fflush(stdout);
      return "";
    }
    default:
      Log::Debug(Log::Format("host: native %d \"%s\"", code, msg.c_str()));
      return "";
  }
}

std::string DesktopHost::LanguageFromEnvironment() {
  const char* v = std::getenv("LC_ALL");
  // An LC_ALL that is set but empty counts as unset, so LANG is asked next.
  if (!v || !*v) v = std::getenv("LANG");
  std::string code = v ? v : "";
  // Without either mark, find_first_of gives npos and substr keeps the whole code; de_DE@euro
  // becomes de_DE.
  code = code.substr(0, code.find_first_of(".@"));
  if (code.empty() || code == "C" || code == "POSIX") return "en";
  return code;
}

SystemLanguage DesktopHost::SystemLanguageOf(const std::string& code) {
  std::string lang = code.substr(0, code.find_first_of("_-"));
  if (lang == "en") return SystemLanguage::English;
  if (lang != "zh") return SystemLanguage::Other;
  // Only zh gets this far, so the region starts at index 3, after two letters and the separator.
  // Plain zh has no region and ends as Chinese; zh_Hant_HK gives Hant_HK, which the prefix test
  // below takes as Traditional.
  std::string region = code.size() > 3 ? code.substr(3) : "";
  if (region == "CN" || region == "SG" || region == "Hans" || region.rfind("Hans", 0) == 0)
    return SystemLanguage::ChineseSimplified;
  if (region == "TW" || region == "HK" || region == "MO" || region.rfind("Hant", 0) == 0)
    return SystemLanguage::ChineseTraditional;
  return SystemLanguage::Chinese;
}

}  // namespace morvane
