/*
 * Runs the ads controller against a scripted host that records outgoing calls and supplies the
 * answers. The cases check the reward callback, the question of video readiness, the daily
 * notification with its permission, the rank board and the seeding of the scene's random numbers.
 * Enabling the controller already sends calls, so the platform name is set before MakeController.
 * Replies from the native side are queued as messages and take effect in the next frame. A refused
 * permission is kept in the stored configuration and outlasts the controller's being switched off
 * and on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "framework/Storage.h"
#include "services_fixture.h"

namespace morvane {
namespace {

using testing_support::ServicesScene;

class Ads : public ServicesScene {};

TEST_F(Ads, SetGiftRunsTheRewardBeforeItReturns) {
  auto* c = MakeController();
  EXPECT_EQ(AdsController::Instance, c);
  std::vector<std::string> order;
  c->AdsRewardCallBack = [&] { order.push_back("reward"); };
  c->AdsStopCallBack = [&] { order.push_back("stop"); };
  c->SetGift("");
  order.push_back("after");
  // "reward" before "after" shows that the callback ran inside SetGift, and the missing "stop"
  // that the other callback was left alone.
  EXPECT_EQ(order, (std::vector<std::string>{"reward", "after"}));
  AdsController fresh;
  fresh.SetGift("");  // the initial reward does nothing
}

TEST_F(Ads, VideoReadinessIsAskedUnlessInsideTheEditor) {
  auto* c = MakeController();
  struct Case {
    Platform setting;
    bool inEditor;
    const char* answer;
    bool before, after;
  } cases[] = {
      {Platform::Auto, false, "true", false, true},
      {Platform::Auto, false, "false", true, false},
      {Platform::Auto, false, "", true, false},
      {Platform::Android, true, "true", true, false},  // asked, but the bridge answers "" in the editor
      {Platform::Android, false, "true", false, true},
      {Platform::IOS, false, "TRUE", true, false},
      {Platform::Auto, true, "true", false, false},
      {Platform::Editor, false, "true", true, true},  // left as it was
      {Platform::Editor, false, "", true, true},
  };
  // In each row where the question is asked, the starting value is the opposite of the expected
  // one, so a skipped question would show. Only the exact text "true" means ready: "TRUE" and an
  // empty answer both give false.
  for (auto& c2 : cases) {
    SCOPED_TRACE(std::string(EnumName(c2.setting)) + (c2.inEditor ? " in editor " : " ") + c2.answer);
    profile->platform = c2.setting;
    scene->app().isEditor = c2.inEditor;
    host.SetAnswer(Ch::Ads, TesselAds::TA_IS_AV_CACHE, c2.answer);
    c->isAvAdsReady = c2.before;
    c->JudgeAvAdsReady();
    EXPECT_EQ(c->_isAvAdsReady(), c2.after);
  }
}

TEST_F(Ads, OffAnIPhoneEveryEnablingSchedulesTheNotification) {
  scene->app().platformName = "android";
  auto* c = MakeController();
  c->node()->SetActive(false);
  c->node()->SetActive(true);
  auto sent = host.CallsOf(Ch::Native, TesselNative::TN_ADD_LOCALNOTICE);
  // One from the enabling inside MakeController and one from switching the node off and on.
  ASSERT_EQ(sent.size(), 2u);
  // Compared as raw text, so key order and spacing count as well. The delay of 86400 seconds is
  // one day.
  EXPECT_EQ(sent[0].msg, R"({"key":"morvane_daily", "content":")" +
                             ZorevevBase::GetText("Daily_Notification", "") +
                             R"(", "isRepeat":true, "delayTim":86400, "badgeNum":1})");
  EXPECT_TRUE(host.CallsOf(Ch::Native, TesselNative::TN_REQUEST_LOCALNOTICE).empty());
  // The default "unset" tells a stored "false" from a value that was never written.
  EXPECT_EQ(Storage::ReadConfig("refusenotification", "unset"), "false");
}

TEST_F(Ads, NotificationTextFallsBackToTheDefault) {
  // Without the table entry the default text goes out, as it is.
  Localization::getInstance()->langData.emplace();
  MakeController()->AddNotification();
  auto sent = host.CallsOf(Ch::Native, TesselNative::TN_ADD_LOCALNOTICE);
  // Enabling has already sent one notification, so the last call is the one that answers the
  // explicit AddNotification.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(nlohmann::json::parse(sent.back().msg)["content"], "Come And Play Morvane");
}

TEST_F(Ads, OnAnIPhoneThePermissionIsAskedFirst) {
  scene->app().platformName = "ios";
  auto* c = MakeController();
  EXPECT_EQ(NativeCodes(), std::vector<int>{TesselNative::TN_REQUEST_LOCALNOTICE});
  // A message is a kind and its content, split by a comma. Kind 3 is not the permission's answer,
  // so the controller keeps waiting; kind 4 is.
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "3,login");  // other kinds wait
  Frames(1);
  EXPECT_EQ(NativeCodes(), std::vector<int>{TesselNative::TN_REQUEST_LOCALNOTICE});
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "4,true");
  Frames(1);
  EXPECT_EQ(NativeCodes(),
            (std::vector<int>{TesselNative::TN_REQUEST_LOCALNOTICE, TesselNative::TN_ADD_LOCALNOTICE}));
  // The first answer removed the handler, so a repeated grant must not schedule a second
  // notification.
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "4,true");  // unsubscribed now
  Frames(1);
  EXPECT_EQ(NativeCodes().size(), 2u);
  EXPECT_TRUE(native->mCallBack.empty());
  (void)c;
}

TEST_F(Ads, AnIPhoneRefusalIsRememberedAndNothingIsSentAgain) {
  scene->app().platformName = "ios";
  auto* c = MakeController();
  // An answer of kind 4 other than "true" counts as a refusal here.
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "4,no thanks");
  Frames(1);
  EXPECT_EQ(Storage::ReadConfig("refusenotification", "false"), "true");
  EXPECT_TRUE(native->mCallBack.empty());
  host.ClearCalls();
  // Enabling again reads the stored refusal, so neither the request nor the notification goes out.
  c->node()->SetActive(false);
  c->node()->SetActive(true);
  EXPECT_TRUE(NativeCodes().empty());
}

TEST_F(Ads, ShowRankSignsInOnceThenUploadsThenOpensTheBoard) {
  auto* c = MakeController();
  // Drops the notification sent on enabling, so the lists below hold rank calls alone.
  host.ClearCalls();
  _2_PlayerData::_Data()->BestScore = 1234;
  c->UpLoadRank();  // not signed in yet: nothing
  EXPECT_TRUE(NativeCodes().empty());

  c->ShowRank();
  EXPECT_EQ(NativeCodes(), (std::vector<int>{TesselNative::TN_LOGIN_GAMECENTER, TesselNative::TN_UPLOADSCORE,
                                             TesselNative::TN_SHOWRANK}));
  auto calls = host.calls();
  EXPECT_EQ(calls[0].msg, "");
  EXPECT_EQ(calls[1].msg, "{\"category\":\"" + c->RankCategoryOther + "\",\"score\":1234}");
  // The four spaces after the brace are part of the text that is compared.
  EXPECT_EQ(calls[2].msg, "{    \"category\": \"" + c->RankCategoryOther + "\",\"timeScope\": 0}");

  host.ClearCalls();
  ads->adData.rankScope = 2;
  c->ShowRank();
  // The sign-in is remembered, so the second time starts with the upload and the board is call 1.
  // The scope is read at each call.
  EXPECT_EQ(NativeCodes(), (std::vector<int>{TesselNative::TN_UPLOADSCORE, TesselNative::TN_SHOWRANK}));
  EXPECT_EQ(nlohmann::json::parse(host.calls()[1].msg)["timeScope"], 2);
}

TEST_F(Ads, TheIPhoneBoardHasItsOwnIdentifier) {
  scene->app().platformName = "ios";
  auto* c = MakeController();
  // With equal identifiers the check on the category below could not tell which one was used.
  EXPECT_NE(c->RankCategoryIPhone, c->RankCategoryOther);
  host.ClearCalls();
  c->ShowRank();
  auto shown = host.CallsOf(Ch::Native, TesselNative::TN_SHOWRANK);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(shown[0].msg)["category"], c->RankCategoryIPhone);
}

TEST_F(Ads, RandomStateFromASeedOrFromAFreshId) {
  auto* c = MakeController();
  auto draws = [&] {
    std::vector<uint32_t> v;
    for (int i = 0; i < 4; ++i) v.push_back(scene->random().NextU32());
    return v;
  };
  c->UpdateRandomState(77);
  auto a = draws();
  // A generator built from the same seed must give the same draws, so the call replaces the
  // scene's whole random state.
  Random ref(77);
  std::vector<uint32_t> want;
  for (int i = 0; i < 4; ++i) want.push_back(ref.NextU32());
  EXPECT_EQ(a, want);
  c->UpdateRandomState(77);
  EXPECT_EQ(draws(), a);
  // -1 is not used as a seed: it asks for a state made from a new id, so two such calls give
  // different draws.
  c->UpdateRandomState(-1);
  auto b = draws();
  c->UpdateRandomState(-1);
  EXPECT_NE(draws(), b);  // a new unique id each time
  EXPECT_NE(b, a);
}

}  // namespace
}  // namespace morvane
