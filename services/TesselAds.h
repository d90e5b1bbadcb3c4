// The ads channel of the host bridge: command codes and the outbound call.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace morvane {

class TesselAds : public Component {
  MORVANE_ABSTRACT_COMPONENT(TesselAds)
 public:
  static constexpr int TA_INIT = 100;
  static constexpr int TA_SHOW_BANNER = 101;
  static constexpr int TA_HIDE_BANNER = 102;
  static constexpr int TA_SET_BANNER_PEC = 103;
  static constexpr int TA_IS_NGS_CACHE = 104;
  static constexpr int TA_SHOW_NGS = 105;
  static constexpr int TA_IS_AV_CACHE = 106;
  static constexpr int TA_SHOW_AV = 107;
  static constexpr int TA_ADD_UM_EVENT = 109;
  static constexpr int TA_START_UM_LEVEL = 110;
  static constexpr int TA_FAIL_UM_LEVEL = 111;
  static constexpr int TA_END_UM_LEVEL = 112;
  static constexpr int TA_GET_UM_OLPARAMS = 113;
  static constexpr int TA_ADD_UM_CALEVENT = 114;
  static constexpr int TA_LEAVE_GAME = 115;
  static constexpr int TA_SHOW_NATIVE = 116;
  static constexpr int TA_HIDE_NATIVE = 117;
  static constexpr int TA_GET_FIREBASE_OLPARAMS = 200;

  // Result kinds of inbound messages.
  static constexpr int TA_IG_NGS = 0;
  static constexpr int TA_IG_RV = 1;

  // Host configuration keys.
  static constexpr const char* TA_META_UmengID = "TA_UmengID";
  static constexpr const char* TA_META_ApplovinID = "AppLovinSdkKey";

  /// Sends a command to the host's ads channel and returns its answer; "" inside the editor or
  /// without a host.
  static std::string invokeAds(int type, const std::string& msg);

  /// An inbound result of the ads channel.
  virtual void AdsCallback(int type, const std::string& msg) = 0;
};

/// Splits an inbound "kind,payload" message at its first comma; false when there is no comma or
/// the kind is not a decimal integer.
bool ParseHostResult(const std::string& message, int& kind, std::string& payload);

}  // namespace morvane
