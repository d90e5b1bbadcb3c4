/*
 * Exercises the native and ads bridges against a scripted host. Inbound messages are queued by
 * node name and method, handed over during a frame, split into a kind and a payload, and passed to
 * the mCallBack subscribers. Outbound calls reach the host as a channel, a code and a text, and
 * the host records them and returns preset answers. The later tests cover remote-configuration
 * polling, the JSON message builders and the timed snapshot share. Fixture frames last 0.25 s, so
 * a frame count stands for an exact delay: 20 frames are 5 s.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Paths.h"
#include "services_fixture.h"

namespace morvane {
namespace {

using testing_support::ServicesScene;
namespace fs = std::filesystem;

// Everything before the first comma must be an integer with an optional sign, so "1,a,b,c" gives
// kind 1 and payload "a,b,c". An empty payload is accepted, while a missing number, a leading
// space, a fraction or a value too big for int makes the parse fail.
TEST(HostResult, KindAndPayloadSplitAtTheFirstComma) {
  struct Case {
    const char* msg;
    bool ok;
    int kind;
    const char* payload;
  } cases[] = {
      {"4,true", true, 4, "true"}, {"1,a,b,c", true, 1, "a,b,c"},
      {"3,", true, 3, ""},         {"-2,x", true, -2, "x"},
      {"+7,x", true, 7, "x"},      {"125,{\"a\":1,\"b\":2}", true, 125, "{\"a\":1,\"b\":2}"},
      {"true", false, 0, ""},      {"", false, 0, ""},
      {",true", false, 0, ""},     {"four,true", false, 0, ""},
      {"4.0,true", false, 0, ""},  {" 4,true", false, 0, ""},
      {"-,x", false, 0, ""},       {"99999999999,x", false, 0, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.msg);
    // Neither starting value is expected by a row, so a parse that reports success without writing
    // its outputs fails the checks below.
    int kind = -99;
    std::string payload = "unset";
    EXPECT_EQ(ParseHostResult(c.msg, kind, payload), c.ok);
    if (c.ok) {
      EXPECT_EQ(kind, c.kind);
      EXPECT_EQ(payload, c.payload);
    }
  }
}

class Bridge : public ServicesScene {};

// Messages are taken in the order they were queued, and each one visits the subscribers in
// subscription order before the next is taken. That is why the expected list runs a4, b4, a3, b3.
TEST_F(Bridge, InboundResultsReachEveryHandlerBetweenFrames) {
  std::vector<std::string> got;
  native->mCallBack.Subscribe(
      [&](int t, const std::string& m) { got.push_back("a" + std::to_string(t) + ":" + m); });
  native->mCallBack.Subscribe(
      [&](int t, const std::string& m) { got.push_back("b" + std::to_string(t) + ":" + m); });
  std::vector<std::string> adsGot;
  ads->mCallBack.Subscribe(
      [&](int t, const std::string& m) { adsGot.push_back(std::to_string(t) + ":" + m); });

  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "4,true");
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "3,x,y,z");
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback", "true");  // no comma
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeNativeCallback",
                      "yes,true");  // kind not a number
  // The node name and the method must match together: this ads method sent to the native node
  // reaches neither bridge's subscribers.
  ScriptedHost::Queue(*scene, "TesselNativeInstance", "invokeAdsCallback", "1,wrong node");  // not its method
  ScriptedHost::Queue(*scene, "TesselAdsInstance", "invokeAdsCallback", "1,rewarded");
  // Queueing alone delivers nothing; the handlers run inside the frame below.
  EXPECT_TRUE(got.empty());
  Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a4:true", "b4:true", "a3:x,y,z", "b3:x,y,z"}));
  EXPECT_EQ(adsGot, std::vector<std::string>{"1:rewarded"});

  ads->mCallBack.Clear();
  ScriptedHost::Queue(*scene, "TesselAdsInstance", "invokeAdsCallback", "0,dropped");
  Frames(1);  // nobody listens: dropped
  EXPECT_EQ(adsGot.size(), 1u);
}

TEST_F(Bridge, OutboundCallsGoToTheHostAndNowhereInsideTheEditorOrWithoutOne) {
  // The literal codes pin the numbers the host sees: these answers come back only if
  // TN_GETLANGUAGE is 119 and TA_IS_AV_CACHE is 106.
  host.SetAnswer(Ch::Native, 119, "zh_CN");
  host.SetAnswer(Ch::Ads, 106, "true");
  LogCapture log;
  EXPECT_EQ(TesselNative::invokeNative(TesselNative::TN_GETLANGUAGE, ""), "zh_CN");
  EXPECT_TRUE(log.Contains("invokeNative done! ret : zh_CN"));
  EXPECT_EQ(TesselAds::invokeAds(TesselAds::TA_IS_AV_CACHE, ""), "true");
  EXPECT_EQ(host.calls().size(), 2u);

  scene->app().isEditor = true;
  EXPECT_EQ(TesselNative::invokeNative(TesselNative::TN_GETLANGUAGE, ""), "");
  EXPECT_EQ(TesselAds::invokeAds(TesselAds::TA_IS_AV_CACHE, ""), "");
  EXPECT_EQ(host.calls().size(), 2u);  // not contacted

  // The editor flag goes off first, so the missing host is the only reason left for the empty
  // answer.
  scene->app().isEditor = false;
  scene->SetHost(nullptr);
  EXPECT_EQ(TesselAds::invokeAds(TesselAds::TA_IS_AV_CACHE, ""), "");
}

TEST_F(Bridge, ADuplicateOfEitherKindHearsNothingAndOnlyWellFormedMessagesReachTheLiveOne) {
  // The lambda takes the component type from its argument, so one body checks both kinds of bridge
  // through their shared member names.
  auto check = [&](auto* live) {
    using Kind = std::remove_pointer_t<decltype(live)>;
    Kind* duplicate = scene->CreateNode("Second")->AddComponent<Kind>();
    // A NodeRef turns empty when its node is destroyed, so it can still be tested after the frame,
    // when the raw pointer may no longer be used.
    NodeRef duplicateNode = duplicate->node();
    std::vector<std::string> heard;
    for (Kind* k : {live, duplicate})
      k->mCallBack.Subscribe([&heard, k, live](int t, const std::string& m) {
        heard.push_back(std::string(k == live ? "live " : "duplicate ") + std::to_string(t) + ":" + m);
      });
    // Messages go straight to OnHostMessage before any frame runs, while the duplicate still
    // exists. Ten calls leave one entry: "7,ok" on the live bridge.
    for (Kind* k : {live, duplicate})
      for (const char* msg : {"7,ok", "7", "x,7", ",7", ""}) k->OnHostMessage(Kind::kCallbackMethod, msg);
    EXPECT_EQ(heard, std::vector<std::string>{"live 7:ok"}) << Kind::kCallbackMethod;
    Frames(1);
    EXPECT_FALSE(duplicateNode);
    EXPECT_TRUE(Kind::alreadyCreate);  // the duplicate's end leaves the kind to the live one
  };
  check(native);
  check(ads);
}

// alreadyCreate is shared by all scenes in the process, so it has to fall back to false when the
// owning bridge goes. Otherwise the bridge in the next scene would count as a duplicate and be
// destroyed.
TEST_F(Bridge, OnlyOneBridgeOfEachKindAndANewSceneMayMakeItsOwn) {
  EXPECT_TRUE(TesselNativeInstance::alreadyCreate);
  EXPECT_TRUE(TesselAdsInstance::alreadyCreate);
  Node* second = scene->CreateNode("TesselNativeInstance");
  second->AddComponent<TesselNativeInstance>();
  NodeRef secondRef = second;
  Frames(1);
  EXPECT_FALSE(secondRef);      // destroyed
  EXPECT_TRUE(native->node());  // the first one stays
  EXPECT_TRUE(TesselNativeInstance::alreadyCreate);

  // The fixture's native and ads pointers dangle from here on, so only the static flags are read.
  scene.reset();  // torn down whole
  EXPECT_FALSE(TesselNativeInstance::alreadyCreate);
  EXPECT_FALSE(TesselAdsInstance::alreadyCreate);
  Scene next;
  Node* n = next.CreateNode("TesselNativeInstance");
  n->AddComponent<TesselNativeInstance>();
  NodeRef ref = n;
  next.Frame(kDt);
  EXPECT_TRUE(ref);
}

TEST_F(Bridge, RemoteConfigurationIsPolledEveryFiveRealSecondsUntilItArrives) {
  // Counts the requests sent so far; each poll is one TA_GET_UM_OLPARAMS call on the ads channel.
  auto polls = [&] { return host.CallsOf(Ch::Ads, TesselAds::TA_GET_UM_OLPARAMS).size(); };
  scene->time().SetTimeScale(0);  // real time, not game time
  Frames(1);
  ASSERT_EQ(polls(), 1u);
  EXPECT_EQ(host.calls()[0].msg, "mvn_data");
  Frames(19);  // 4.75 s more
  EXPECT_EQ(polls(), 1u);
  Frames(1);  // 5 s after the first poll
  EXPECT_EQ(polls(), 2u);
  EXPECT_FALSE(ads->busyAdCheck);
  EXPECT_EQ(ads->adData.rankScope, 0);

  // A reply that cannot be parsed leaves busyAdCheck false, so the five-second polling goes on.
  host.SetAnswer(Ch::Ads, TesselAds::TA_GET_UM_OLPARAMS, "not json");
  Frames(20);
  EXPECT_EQ(polls(), 3u);
  EXPECT_FALSE(ads->busyAdCheck);  // unreadable: asked again later

  // Members are taken over one by one: rankScope and banner change, ngsTim has the wrong type and
  // keeps 100, and SkinMaxUnlock is absent and keeps 1.
  host.SetAnswer(Ch::Ads, TesselAds::TA_GET_UM_OLPARAMS,
                 R"({"rankScope": 2, "banner": false, "ngsTim": "x"})");
  LogCapture log;
  Frames(20);
  EXPECT_EQ(polls(), 4u);
  EXPECT_TRUE(log.Contains("TesselAdsInstance checkRes:{\"rankScope\": 2"));
  EXPECT_TRUE(ads->busyAdCheck);
  EXPECT_EQ(ads->adData.rankScope, 2);
  EXPECT_FALSE(ads->adData.banner);
  EXPECT_EQ(ads->adData.ngsTim, 100);  // wrong type: the default stays
  EXPECT_EQ(ads->adData.SkinMaxUnlock, 1);
  // 100 frames are 25 s, room for five more polls if busyAdCheck did not stop them.
  Frames(100);
  EXPECT_EQ(polls(), 4u);  // never again
}

// 40 frames are 10 s offline without a request. Once the network is back, the next frame polls
// without a fresh wait, and only once, so missed polls are not made up for.
TEST_F(Bridge, NoPollingWithoutANetwork) {
  scene->app().internetReachable = false;
  Frames(40);
  EXPECT_TRUE(host.CallsOf(Ch::Ads, TesselAds::TA_GET_UM_OLPARAMS).empty());
  scene->app().internetReachable = true;
  Frames(1);
  EXPECT_EQ(host.CallsOf(Ch::Ads, TesselAds::TA_GET_UM_OLPARAMS).size(), 1u);
}

TEST_F(Bridge, HidingTheBannerSendsTheCommandShowingDoesNothing) {
  ads->SwitchBanner(true);
  EXPECT_TRUE(host.calls().empty());
  ads->SwitchBanner(false);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0], (ScriptedHost::Call{Ch::Ads, TesselAds::TA_HIDE_BANNER, ""}));
}

// The layouts differ in their spacing, and the comparison is on exact text, so even a changed
// blank fails. ShareMessage joins text and link with one space and leaves slashes and non-ASCII
// characters unescaped.
TEST(Messages, FixedLayoutsByteForByte) {
  EXPECT_EQ(
      TesselNative::LocalNoticeMessage("Come And Play Morvane", 86400),
      R"({"key":"morvane_daily", "content":"Come And Play Morvane", "isRepeat":true, "delayTim":86400, "badgeNum":1})");
  EXPECT_EQ(TesselNative::UploadScoreMessage("board.id", 1234), R"({"category":"board.id","score":1234})");
  EXPECT_EQ(TesselNative::ShowRankMessage("board.id", 0), R"({    "category": "board.id","timeScope": 0})");
  EXPECT_EQ(TesselNative::ShareMessage("分享 text", "https://x.invalid/a?b=1", "/data/share.png"),
            R"({    "text": "分享 text https://x.invalid/a?b=1",    "imgPath": "/data/share.png"})");
}

TEST(Messages, InsertedValuesAreEscapedSoTheMessageStaysJson) {
  // Holds a quote, a backslash, a newline and a tab, which may not stand raw inside a JSON string.
  const std::string nasty = "He said \"ride\"\\\n\tnow";
  struct Case {
    std::string msg;
    const char* member;
  } cases[] = {
      {TesselNative::LocalNoticeMessage(nasty, 86400), "content"},
      {TesselNative::UploadScoreMessage(nasty, -5), "category"},
      {TesselNative::ShowRankMessage(nasty, 3), "category"},
      {TesselNative::ShareMessage(nasty, "", "/a\"b/share.png"), "text"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.msg);
    // With exceptions off, a failed parse returns a discarded value, which the is_object check
    // then catches.
    auto j = nlohmann::json::parse(c.msg, nullptr, false);
    ASSERT_TRUE(j.is_object());
    std::string v = j[c.member];
    // Only the leading part is compared, because ShareMessage puts more than the text into its
    // member.
    EXPECT_EQ(v.substr(0, nasty.size()), nasty);
  }
  auto share = nlohmann::json::parse(TesselNative::ShareMessage(nasty, "", "/a\"b/share.png"));
  EXPECT_EQ(share["imgPath"], "/a\"b/share.png");
  EXPECT_EQ(nlohmann::json::parse(TesselNative::UploadScoreMessage("id", 1234))["score"],
            1234);  // a bare number
}

class Share : public ServicesScene {
 protected:
  void SetUp() override {
    ServicesScene::SetUp();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char tmpl[] = "/tmp/morvane-share-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dataDir = tmpl;
    Paths::SetDataDir(dataDir);
    // Stands in for the screen grab. It reads expectedPath when the capture happens, so a test
    // must set that before running the frames. A bare file name is recorded but nothing is written
    // for it.
    TesselNativeInstance::SetCaptureHook([this](const std::string& file) {
      captures.push_back(file);
      existedAtCapture = fs::exists(expectedPath);
      if (file.front() == '/') std::ofstream(file) << "png";
      return true;
    });
    host.SetAnswer(Ch::Native, TesselNative::TN_GETSHARELINK, "https://x.invalid/morvane");
    host.SetAnswer(Ch::Native, TesselNative::TN_GETLANGUAGE, "fr_FR");  // device column 1
  }
  // The base TearDown also removes the capture hook, which holds this object's pointer and must
  // not outlive it.
  void TearDown() override {
    Paths::SetDataDir("");
    fs::remove_all(dataDir);
    ServicesScene::TearDown();
  }
  std::vector<ScriptedHost::Call> Shares() const {
    return host.CallsOf(Ch::Native, TesselNative::TN_SHOWSHARE);
  }

  std::string dataDir, expectedPath;
  std::vector<std::string> captures;
  // Starts true, so the check for a removed old picture also fails if the hook never ran.
  bool existedAtCapture = true;
};

TEST_F(Share, CapturesAfterATenthThenSharesHalfASecondLater) {
  expectedPath = dataDir + "/CacheData/share.png";
  fs::create_directories(dataDir + "/CacheData");
  std::ofstream(expectedPath) << "old";
  scene->time().SetTimeScale(0);
  native->ShareSnapshot();
  Frames(8);
  EXPECT_TRUE(captures.empty());     // frame time, not real time
  scene->time().SetTimeScale(0.4f);  // 0.1 s of game time per frame
  Frames(1);
  ASSERT_EQ(captures, std::vector<std::string>{expectedPath});
  EXPECT_FALSE(existedAtCapture);  // the old picture went first
  scene->time().SetTimeScale(1);
  Frames(1);
  EXPECT_TRUE(Shares().empty());
  Frames(1);
  ASSERT_EQ(Shares().size(), 1u);
  // Column 1 follows the host's fr_FR answer, although the profile in the fixture is set to
  // English.
  const std::string text = Localization::getInstance()->getLocalString("txtShareContent", "", 1);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(Shares()[0].msg, "{    \"text\": \"" + text + " https://x.invalid/morvane\",    \"imgPath\": \"" +
                                 expectedPath + "\"}");
  EXPECT_FALSE(native->isSharing());
  Frames(10);
  EXPECT_EQ(Shares().size(), 1u);
}

// On android the picture sits directly in the data directory, not under CacheData. The hook
// receives only the file name, while the share message still carries the full path.
TEST_F(Share, OnAPhoneTheCaptureTakesTheBareFileName) {
  scene->app().platformName = "android";
  expectedPath = dataDir + "/share.png";
  native->ShareSnapshot();
  Frames(1);
  EXPECT_EQ(captures, std::vector<std::string>{"share.png"});
  Frames(2);
  ASSERT_EQ(Shares().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(Shares()[0].msg)["imgPath"], expectedPath);
}

TEST_F(Share, WithoutACaptureItStillSharesAndSaysSo) {
  TesselNativeInstance::SetCaptureHook(nullptr);
  LogCapture log;
  native->ShareSnapshot();
  // One frame passes the 0.1 s wait and two more make up the 0.5 s, so the share goes out on the
  // same schedule without a picture.
  Frames(3);
  EXPECT_EQ(Shares().size(), 1u);
  EXPECT_TRUE(log.Contains("no screen capture"));
}

}  // namespace
}  // namespace morvane
