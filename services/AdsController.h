// The game's face of the device services: rewarded actions, video readiness, the daily
// notification and the leaderboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "framework/HandlerList.h"
#include "services/TesselAdsInstance.h"
#include "services/TesselNativeInstance.h"

namespace morvane {

class AdsController : public Component {
  MORVANE_COMPONENT(AdsController)
 public:
  static AdsController* Instance;
  /// The daily notification comes back after this many seconds.
  static constexpr int kNoticeDelaySeconds = 86400;

  /// The reward of the rewarded action being requested; set by the caller before SetGift.
  std::function<void()> AdsRewardCallBack = [] {};
  /// Set by callers together with the reward; never called here.
  std::function<void()> AdsStopCallBack = [] {};
  /// The bridge components, found when the controller is created.
  Ref<TesselNativeInstance> TNinstance;
  Ref<TesselAdsInstance> TAinstance;
  /// The leaderboard sign-in has been requested.
  bool isLoginGameCenter = false;
  /// The host reports a rewarded video as ready.
  bool isAvAdsReady = false;
  /// The best score UpLoadRank sends: the game manager hands in the player record's at start-up
  /// (the record sits a layer up). Unset, the score is 0, as without a record.
  std::function<int32_t()> BestScore;
  /// Leaderboard identifiers (settings): on an iPhone, and on the other platforms.
  std::string RankCategoryIPhone = "morvane.arena.best";
  std::string RankCategoryOther = "CgkImorvaneArenaBest";

  bool _isAvAdsReady() const { return isAvAdsReady; }

  /// Asks the host whether a rewarded video is ready (not inside the editor).
  void JudgeAvAdsReady();
  /// Grants the current rewarded action at once: AdsRewardCallBack runs before this returns.
  void SetGift(const std::string& data);
  /// Schedules the daily notification; on an iPhone asks for permission first.
  void RequestLocalNotice();
  /// The answer to the permission request (result kind 4); other kinds are ignored.
  void OnRequestLocalNotice(int type, const std::string& msg);
  /// Sends the daily notification and remembers that it is not refused.
  void AddNotification();
  /// Sends the best score, once signed in to the leaderboard.
  void UpLoadRank();
  /// Signs in on first use, uploads the best score and opens the leaderboard.
  void ShowRank();
  /// Seeds the engine's random generator; -1 seeds from a fresh unique id and the clock.
  void UpdateRandomState(int seed);
  /// The leaderboard identifier of the platform the game runs on.
  std::string RankCategory() const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;

 private:
  HandlerToken noticeHandler_ = 0;  // 0: not subscribed
};

}  // namespace morvane
