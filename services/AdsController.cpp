/*
 * Joins game code to the two host channels: the reminder and the leaderboard go out through
 * TesselNative, video readiness is asked through TesselAds. Creation looks up the scene's bridge
 * components, which supply the permission answer (mCallBack) and the leaderboard's time scope
 * (adData); either may be absent. Enabling the component starts the reminder request. On an iPhone
 * that is a round trip whose answer is kept in Storage and decides whether the next enabling asks
 * again.
 */
#include "services/AdsController.h"

#include <cstdlib>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Storage.h"
#include "framework/ZorevevBase.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(AdsController);

AdsController* AdsController::Instance = nullptr;

namespace {

template <class T>
T* FindInScene(Scene& scene) {
  for (auto& r : scene.roots())
    if (T* t = r->GetComponentInChildren<T>(false)) return t;
  return nullptr;
}

// A version-4 style unique id, as text.
std::string NewGuidText() {
  std::random_device rd;
  char buf[40];
  // The literal 4 is the version digit, and masking with 0x3FFF before setting 0x8000 keeps the
  // variant group between 8000 and bfff. The text is 36 characters long, which fits buf with its
  // terminator.
  std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-%04x-%04x%08x", rd(), rd() & 0xFFFF, rd() & 0xFFF,
                (rd() & 0x3FFF) | 0x8000, rd() & 0xFFFF, rd());
  return buf;
}

}  // namespace

void AdsController::OnCreated() {
  Instance = this;
  TNinstance = FindInScene<TesselNativeInstance>(scene());
  TAinstance = FindInScene<TesselAdsInstance>(scene());
}

void AdsController::OnEnabled() {
  Instance = this;
  // On an iPhone a stored refusal suppresses the request; with nothing stored the default "false"
  // lets the first run ask. Elsewhere the stored value is not consulted.
  if (!ZorevevBase::RunningOnIPhone() ||
      Storage::ReadConfig(Storage::TypeRefuseNotification, "false") == "false")
    RequestLocalNotice();
}

void AdsController::OnDestroyed() {
  if (noticeHandler_ && TNinstance) TNinstance->mCallBack.Unsubscribe(noticeHandler_);
  noticeHandler_ = 0;
  // A newer controller may have taken Instance by now, and its pointer must survive this one's
  // end.
  if (Instance == this) Instance = nullptr;
}

void AdsController::Reflect(Reflector& r) {
  r.Field("RankCategoryIPhone", RankCategoryIPhone);
  r.Field("RankCategoryOther", RankCategoryOther);
}

void AdsController::JudgeAvAdsReady() {
  // The stored setting, not the derived platform: Auto asks unless inside the editor.
  Platform p = ZorevevBase::Instance ? ZorevevBase::Instance->platform : Platform::Auto;
  // When the host is not asked, isAvAdsReady keeps its previous value.
  if (p == Platform::Android || p == Platform::IOS ||
      (p == Platform::Auto && !ZorevevBase::RunningInEditor()))
    isAvAdsReady = TesselAds::invokeAds(TesselAds::TA_IS_AV_CACHE, "") == "true";
}

void AdsController::SetGift(const std::string& data) {
  (void)data;
  auto reward = AdsRewardCallBack;  // the reward may set the next one while it runs
  if (reward) reward();
}

void AdsController::RequestLocalNotice() {
  if (!ZorevevBase::RunningOnIPhone()) {
    AddNotification();
    return;
  }
  // Subscribed before the request goes out, so that an answer arriving during the call is heard.
  // The token check keeps a repeated request from adding a second listener.
  if (TNinstance && !noticeHandler_)
    noticeHandler_ =
        TNinstance->mCallBack.Subscribe([self = Ref<AdsController>(this)](int type, const std::string& msg) {
          if (self) self->OnRequestLocalNotice(type, msg);
        });
  TesselNative::invokeNative(TesselNative::TN_REQUEST_LOCALNOTICE, "");
}

void AdsController::OnRequestLocalNotice(int type, const std::string& msg) {
  if (type != TesselNative::IG_GRANTEDNOTIFICATION) return;
  if (msg == "true")
    AddNotification();
  else
    Storage::WriteConfig(Storage::TypeRefuseNotification, "true");
  // One answer settles the request; a later RequestLocalNotice can then subscribe afresh.
  if (noticeHandler_ && TNinstance) TNinstance->mCallBack.Unsubscribe(noticeHandler_);
  noticeHandler_ = 0;
}

void AdsController::AddNotification() {
  const std::string text = ZorevevBase::GetText("Daily_Notification", "Come And Play Morvane");
  TesselNative::invokeNative(TesselNative::TN_ADD_LOCALNOTICE,
                             TesselNative::LocalNoticeMessage(text, kNoticeDelaySeconds));
  Storage::WriteConfig(Storage::TypeRefuseNotification, "false");
}

std::string AdsController::RankCategory() const {
  return ZorevevBase::RunningOnIPhone() ? RankCategoryIPhone : RankCategoryOther;
}

void AdsController::UpLoadRank() {
  if (!isLoginGameCenter) return;
  TesselNative::invokeNative(TesselNative::TN_UPLOADSCORE,
                             TesselNative::UploadScoreMessage(RankCategory(), BestScore ? BestScore() : 0));
}

void AdsController::ShowRank() {
  if (!isLoginGameCenter) {
    TesselNative::invokeNative(TesselNative::TN_LOGIN_GAMECENTER, "");
    // Set without waiting for the sign-in's outcome, and before UpLoadRank, which would otherwise
    // return early on this first call.
    isLoginGameCenter = true;
  }
  UpLoadRank();
  int scope = TAinstance ? TAinstance->adData.rankScope : AdData{}.rankScope;
  TesselNative::invokeNative(TesselNative::TN_SHOWRANK, TesselNative::ShowRankMessage(RankCategory(), scope));
}

void AdsController::UpdateRandomState(int seed) {
  int64_t s = seed;
  if (seed == -1) {
    // Narrowed to 32 bits, the hash may be negative. It is widened again before llabs, so even
    // INT32_MIN has a valid absolute value.
    int32_t h = static_cast<int32_t>(std::hash<std::string>{}(NewGuidText()));
    const DateTime now = scene().time().LocalNow();
    int64_t ticks = now.ToUnixSeconds() * 10000000LL + now.millisecond * 10000LL;
    // Ticks are 100 ns units, and whole seconds vanish in the remainder, so the clock adds 0 to
    // 9900. At 345 ms: 3450000 % 1000000 = 450000, divided by 100 gives 4500.
    s = std::llabs(static_cast<int64_t>(h)) + (ticks % 1000000) / 100;
  }
  scene().random().InitState(static_cast<uint64_t>(s));
}

}  // namespace morvane
