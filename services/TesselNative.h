// The native-services channel of the host bridge: command codes, the outbound call and the
// fixed-layout messages.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace morvane {

class TesselNative : public Component {
  MORVANE_ABSTRACT_COMPONENT(TesselNative)
 public:
  static constexpr int TN_INIT = 100;
  static constexpr int TN_GETITEMKEY = 101;
  static constexpr int TN_UPLOADSCORE = 102;
  static constexpr int TN_UPLOADARCHIVE = 103;
  static constexpr int TN_MOREGAME = 104;
  static constexpr int TN_SHOWRANK = 105;
  static constexpr int TN_SHOWRATE = 106;
  static constexpr int TN_SHOWSHARE = 107;
  static constexpr int TN_TWITTERSHARE = 108;
  static constexpr int TN_FBLIKE = 109;
  static constexpr int TN_TWITTERFOLLOW = 110;
  static constexpr int TN_GETIEMIKEY = 111;
  static constexpr int TN_VIBRATE = 116;
  static constexpr int TN_CLIPBOARD = 117;
  static constexpr int TN_GETSHARELINK = 118;
  static constexpr int TN_GETLANGUAGE = 119;
  static constexpr int TN_GETLEADERSCORE = 120;
  static constexpr int TN_SHOWACHIEVEMENT = 121;
  static constexpr int TN_MAILUS = 122;
  static constexpr int TN_ADD_LOCALNOTICE = 123;
  static constexpr int TN_REMOVE_LOCALNOTICE = 124;
  static constexpr int TN_REGISTER_PHONECALL = 125;
  static constexpr int TN_UNREGISTER_PHONECALL = 126;
  static constexpr int TN_ISOTHERAUDIO = 127;
  static constexpr int TN_LOGIN_GAMECENTER = 128;
  static constexpr int TN_OTHER_GAME = 129;
  static constexpr int TN_REQUEST_LOCALNOTICE = 130;

  // Result kinds of inbound messages.
  static constexpr int IG_GAMECENTER = 3;
  static constexpr int IG_GRANTEDNOTIFICATION = 4;
  static constexpr int IG_PHONECALL = 125;

  // Host configuration keys.
  static constexpr const char* TesselExtra = "TesselExtra";
  static constexpr const char* TN_META_FBLIKE = "TN_FBLIKE";
  static constexpr const char* TN_META_TWFOLLOW = "TN_TWFOLLOW";
  static constexpr const char* TN_META_ShareLink = "TN_ShareLink";

  /// Sends a command to the host's native channel and returns its answer; "" inside the editor
  /// or without a host.
  static std::string invokeNative(int type, const std::string& msg);

  /// An inbound result of the native channel.
  virtual void NativeCallback(int type, const std::string& msg) = 0;

  // The messages the host parses by their layout. Inserted texts are JSON-escaped, which leaves
  // ordinary values as they are.
  /// TN_ADD_LOCALNOTICE: the repeating daily notification.
  static std::string LocalNoticeMessage(const std::string& content, int delaySeconds);
  /// TN_UPLOADSCORE.
  static std::string UploadScoreMessage(const std::string& category, int32_t score);
  /// TN_SHOWRANK.
  static std::string ShowRankMessage(const std::string& category, int timeScope);
  /// TN_SHOWSHARE.
  static std::string ShareMessage(const std::string& text, const std::string& link,
                                  const std::string& imgPath);
};

}  // namespace morvane
