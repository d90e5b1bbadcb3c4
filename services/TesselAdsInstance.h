// The scene end of the ads channel: inbound results and the remote configuration poll.
#pragma once

#include <string>

#include "engine/core/Reflect.h"
#include "framework/HandlerList.h"
#include "services/AdData.h"
#include "services/TesselAds.h"

namespace morvane {

class TesselAdsInstance : public TesselAds {
  MORVANE_COMPONENT(TesselAdsInstance)
 public:
  /// The method name the host delivers ads results to.
  static constexpr const char* kCallbackMethod = "invokeAdsCallback";
  /// Seconds of real time between configuration polls.
  static constexpr float kPollInterval = 5.0f;

  /// A bridge component of this kind exists.
  static bool alreadyCreate;
  /// Listeners of inbound results (type, msg).
  HandlerList<std::function<void(int, const std::string&)>> mCallBack;
  /// Time left before the next configuration poll.
  float checkTime = 0;
  /// The remote configuration has arrived; polling stops.
  bool busyAdCheck = false;
  /// The remote configuration (defaults until it arrives).
  AdData adData;

  /// An inbound "kind,payload" message; malformed ones are ignored.
  void invokeAdsCallback(const std::string& msg);
  void AdsCallback(int type, const std::string& msg) override;
  /// Hiding sends TA_HIDE_BANNER; showing does nothing.
  void SwitchBanner(bool isShow);

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override;
  void OnHostMessage(const std::string& method, const std::string& msg) override;

 private:
  bool duplicate_ = false;  // a second bridge: destroyed at the end of the frame, does nothing
};

}  // namespace morvane
