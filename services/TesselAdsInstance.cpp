/*
 * Passes host results to listeners and polls for the remote configuration. A host message goes
 * through the method-name check, is split by the shared BridgeEnd and reaches mCallBack.
 * Separately, the frame step asks for the configuration until one parses, then leaves it in adData
 * for others to read.
 */
#include "services/TesselAdsInstance.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "services/BridgeEnd.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(TesselAdsInstance);

bool TesselAdsInstance::alreadyCreate = false;

namespace {

BridgeEnd& AdsEnd() {
  static BridgeEnd end(TesselAdsInstance::alreadyCreate, "TesselAdsInstance");
  return end;
}

}  // namespace

void TesselAdsInstance::OnCreated() {
  duplicate_ = !AdsEnd().Claim(*this);
}

void TesselAdsInstance::OnDestroyed() {
  AdsEnd().Release(*this);
}

void TesselAdsInstance::OnHostMessage(const std::string& method, const std::string& msg) {
  if (!duplicate_ && method == kCallbackMethod) invokeAdsCallback(msg);
}

void TesselAdsInstance::invokeAdsCallback(const std::string& msg) {
  int type = 0;
  std::string payload;
  if (AdsEnd().Read(msg, type, payload)) AdsCallback(type, payload);
}

void TesselAdsInstance::AdsCallback(int type, const std::string& msg) {
  mCallBack.Invoke(type, msg);
}

void TesselAdsInstance::SwitchBanner(bool isShow) {
  if (!isShow) invokeAds(TA_HIDE_BANNER, "");
}

void TesselAdsInstance::OnFrame() {
  // Offline frames do not run the timer down. Since checkTime starts at 0, the first online frame
  // asks at once.
  if (duplicate_ || !scene().app().internetReachable) return;
  checkTime -= scene().time().unscaledDeltaTime();
  if (checkTime <= 0 && !busyAdCheck) {
    std::string res = invokeAds(TA_GET_UM_OLPARAMS, "mvn_data");
    Log::Debug("TesselAdsInstance checkRes:" + res);
    if (!res.empty()) {
      // Parsed into a fresh record, so members missing from the answer get their defaults and a
      // failed parse leaves adData alone.
      AdData data;
      if (AdData::FromJson(res, data)) {
        adData = data;
        busyAdCheck = true;
      } else {
        Log::Warning("TesselAdsInstance: remote configuration is not a JSON object; asking again later");
      }
    }
  }
  // Restarted after an empty or unreadable answer too; otherwise the host would be asked again on
  // the very next frame.
  if (checkTime <= 0) checkTime = kPollInterval;
}

}  // namespace morvane
