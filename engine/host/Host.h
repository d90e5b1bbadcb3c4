// The host application that embeds the game: two outbound channels answering at once, and
// inbound results delivered to scene nodes between frames (Scene::PostHostMessage).
#pragma once

#include <string>

namespace morvane {

/// The services side of the bridge. Answers come back synchronously as text.
class Host {
 public:
  virtual ~Host() = default;
  /// A command on the ads channel.
  virtual std::string InvokeAds(int code, const std::string& msg) = 0;
  /// A command on the native-services channel.
  virtual std::string InvokeNative(int code, const std::string& msg) = 0;
};

/// Command codes the hosts below answer; the game's full tables live with the bridge components.
namespace HostCode {
constexpr int kAdsIsRewardedReady = 106;
constexpr int kAdsRemoteConfig = 113;
constexpr int kNativeShare = 107;
constexpr int kNativeVibrate = 116;
constexpr int kNativeShareLink = 118;
constexpr int kNativeLanguage = 119;
}  // namespace HostCode

}  // namespace morvane
