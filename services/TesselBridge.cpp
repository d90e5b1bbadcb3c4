// The outbound calls and message layouts of both bridge channels.
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"
#include "engine/io/Json.h"
#include "framework/Localization.h"
#include "services/TesselAds.h"
#include "services/TesselNative.h"

namespace morvane {

namespace {

// The host is never contacted from inside the editor.
Host* LiveHost() {
  Scene* s = Scene::Current();
  // A null result covers three cases: no current scene, the editor, and a scene without a host.
  // Both invoke functions answer each with an empty string.
  if (!s || s->app().isEditor) return nullptr;
  return s->host();
}

// The texts sit below the bridge, so the bridge tells them, before anything runs, how to learn
// the device's language.
const bool kLanguageSource = [] {
  // Static initialization merely registers the function; the host is contacted when the language
  // is asked for, by which time a scene can exist.
  Localization::SetLanguageSource(
      [] { return TesselNative::invokeNative(TesselNative::TN_GETLANGUAGE, ""); });
  return true;
}();

}  // namespace

std::string TesselAds::invokeAds(int type, const std::string& msg) {
  Host* h = LiveHost();
  return h ? h->InvokeAds(type, msg) : "";
}

std::string TesselNative::invokeNative(int type, const std::string& msg) {
  Host* h = LiveHost();
  if (!h) return "";
  std::string ret = h->InvokeNative(type, msg);
  Log::Debug("invokeNative done! ret : " + ret);
  return ret;
}

// Splits "4,true" into 4 and "true". Later commas stay in the payload, so "4,a,b" gives "a,b", and
// "4," gives an empty one. The outputs are written after the last check, so a false result leaves
// them unchanged.
bool ParseHostResult(const std::string& message, int& kind, std::string& payload) {
  size_t comma = message.find(',');
  if (comma == std::string::npos) return false;
  std::string k = message.substr(0, comma);
  size_t i = (k.size() > 0 && (k[0] == '-' || k[0] == '+')) ? 1 : 0;
  // Rejects an empty kind and a lone sign.
  if (i == k.size()) return false;
  // strtoll would skip leading blanks and stop quietly at a stray letter, so " 4" and "4x" have to
  // be refused here.
  for (size_t j = i; j < k.size(); ++j)
    if (k[j] < '0' || k[j] > '9') return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would look
  // like a failure.
  errno = 0;
  long long v = std::strtoll(k.c_str(), nullptr, 10);
  // The second test catches what fits long long but not int: 3000000000 parses without ERANGE and
  // is still refused.
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  kind = static_cast<int>(v);
  payload = message.substr(comma + 1);
  return true;
}

std::string TesselNative::LocalNoticeMessage(const std::string& content, int delaySeconds) {
  // Escaping keeps a quote in a translated text from ending the JSON string early.
  return "{\"key\":\"morvane_daily\", \"content\":\"" + JsonEscape(content) +
         "\", \"isRepeat\":true, \"delayTim\":" + std::to_string(delaySeconds) + ", \"badgeNum\":1}";
}

std::string TesselNative::UploadScoreMessage(const std::string& category, int32_t score) {
  return "{\"category\":\"" + JsonEscape(category) + "\",\"score\":" + std::to_string(score) + "}";
}

std::string TesselNative::ShowRankMessage(const std::string& category, int timeScope) {
  return "{    \"category\": \"" + JsonEscape(category) + "\",\"timeScope\": " + std::to_string(timeScope) +
         "}";
}

std::string TesselNative::ShareMessage(const std::string& text, const std::string& link,
                                       const std::string& imgPath) {
  // Text and link share one member, parted by a space: "Hi" and "L" become "Hi L". With an empty
  // link the space remains.
  return "{    \"text\": \"" + JsonEscape(text) + " " + JsonEscape(link) + "\",    \"imgPath\": \"" +
         JsonEscape(imgPath) + "\"}";
}

}  // namespace morvane
