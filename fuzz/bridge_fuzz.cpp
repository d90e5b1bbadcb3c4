// The bridge's inbound results, delivered between frames as the host does, to a scene with both
// bridge components, the rewarded-action controller and the player's record. The input is lines:
//   A<message>   to the ads bridge (invokeAdsCallback)       N<message>  to the native bridge
//   C<text>      the host's remote configuration from now on R<text>     its rewarded-video answer
//   I            the device becomes an iPhone and asks for the notification permission
//   K            the leaderboard is shown (sends the configuration's time scope)
//   F            one frame                                   anything else: a native message
// Every message that reaches a listener is one the "kind,payload" rule accepts, whole.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Scene.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/PrefsStore.h"
#include "framework/Localization.h"
#include "framework/ZorevevBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "services/TesselAdsInstance.h"
#include "services/TesselNativeInstance.h"

using namespace morvane;

namespace {

constexpr float kDt = 0.25f;

struct Heard {
  int type;
  std::string msg;
};

// What a listener must hear for a message: the kind before the first comma, the rest whole.
bool Expected(const std::string& m, Heard& out) {
  size_t comma = m.find(',');
  if (comma == std::string::npos || comma == 0) return false;
  const std::string k = m.substr(0, comma);
  char* end = nullptr;
  long long v = std::strtoll(k.c_str(), &end, 10);
  if (end != k.c_str() + k.size() || std::isspace(static_cast<unsigned char>(k[0])) || v < INT32_MIN ||
      v > INT32_MAX)
    return false;
  out = {static_cast<int>(v), m.substr(comma + 1)};
  return true;
}

void CheckHeard(const std::vector<std::string>& sent, const std::vector<Heard>& heard, const char* channel) {
  std::vector<Heard> want;
  for (auto& m : sent) {
    Heard h;
    if (Expected(m, h)) want.push_back(h);
  }
  MORVANE_FUZZ_CHECK(want.size() == heard.size(), channel);
  for (size_t i = 0; i < want.size(); ++i)
    MORVANE_FUZZ_CHECK(want[i].type == heard[i].type && want[i].msg == heard[i].msg, channel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  Localization::ResetInstance();
  std::string remoteConfig, rewardedReady = "true";
  PrefsStore prefs;
  prefs.Open();
  ScriptedHost host;
  host.SetResponder(
      [&](ScriptedHost::Channel ch, int code, const std::string&) -> std::optional<std::string> {
        if (ch == ScriptedHost::Channel::Ads && code == TesselAds::TA_GET_UM_OLPARAMS) return remoteConfig;
        if (ch == ScriptedHost::Channel::Ads && code == TesselAds::TA_IS_AV_CACHE) return rewardedReady;
        return std::nullopt;
      });
  {
    auto scene = std::make_unique<Scene>();
    scene->SetPrefs(&prefs);
    scene->SetHost(&host);
    auto* profile = scene->CreateNode("Profile")->AddComponent<ZorevevBase>();
    profile->language = Language::English;
    auto* native = scene->CreateNode("TesselNativeInstance")->AddComponent<TesselNativeInstance>();
    auto* ads = scene->CreateNode("TesselAdsInstance")->AddComponent<TesselAdsInstance>();
    scene->CreateNode("PlayerData")->AddComponent<_2_PlayerData>()->Load();
    auto* controller = scene->CreateNode("AdsController")->AddComponent<AdsController>();

    std::vector<Heard> nativeHeard, adsHeard;
    native->mCallBack.Subscribe([&](int t, const std::string& m) { nativeHeard.push_back({t, m}); });
    ads->mCallBack.Subscribe([&](int t, const std::string& m) { adsHeard.push_back({t, m}); });
    std::vector<std::string> nativeSent, adsSent;

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    int frames = 0;
    while (pos <= input.size() && frames < 64) {
      size_t nl = input.find('\n', pos);
      if (nl == std::string::npos) nl = input.size();
      const std::string line = input.substr(pos, nl - pos);
      pos = nl + 1;
      if (line.empty()) continue;
      const std::string rest = line.substr(1);
      switch (line[0]) {
        case 'A':
          scene->PostHostMessage("TesselAdsInstance", TesselAdsInstance::kCallbackMethod, rest);
          adsSent.push_back(rest);
          break;
        case 'N':
          scene->PostHostMessage("TesselNativeInstance", TesselNativeInstance::kCallbackMethod, rest);
          nativeSent.push_back(rest);
          break;
        case 'C':
          remoteConfig = rest;
          break;
        case 'R':
          rewardedReady = rest;
          break;
        case 'I':
          profile->platform = Platform::IOS;
          controller->RequestLocalNotice();
          break;
        case 'K':
          controller->ShowRank();
          break;
        case 'F':
          scene->Frame(kDt);
          ++frames;
          break;
        default:
          scene->PostHostMessage("TesselNativeInstance", TesselNativeInstance::kCallbackMethod, line);
          nativeSent.push_back(line);
      }
    }
    // Long enough for the next configuration poll, and for whatever the messages started.
    for (int i = 0; i < 24; ++i) scene->Frame(kDt);
    controller->JudgeAvAdsReady();
    controller->ShowRank();
    CheckHeard(nativeSent, nativeHeard, "the native listeners hear each accepted message once, whole");
    CheckHeard(adsSent, adsHeard, "the ads listeners hear each accepted message once, whole");
  }
  PlayerDataBase::changeMoney.Clear();
  Localization::ResetInstance();
  return 0;
}
