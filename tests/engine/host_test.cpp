/*
 * Pins down what three hosts answer to InvokeNative and InvokeAds, which take a code and a message
 * and return a string. DesktopHost draws on the locale variables and on a JSON settings file read
 * at construction, so each test writes its file before making the host. NullHost answers with an
 * empty string, while ScriptedHost answers from a script and records its calls. Messages queued on
 * a scene travel the other way and reach components during Scene::Frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/NullHost.h"
#include "engine/host/ScriptedHost.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {
namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  // The value is copied because a later setenv may invalidate the pointer getenv returned. had_
  // keeps an unset variable apart from one set to an empty string, so each is put back as it was.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (v) old_ = v;
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  // Null unsets the variable, which is not the same as setting it to "".
  void Set(const char* v) {
    if (v)
      setenv(name_, v, 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// LC_ALL wins over LANG unless it is unset or empty. The encoding and modifier are cut off, so
// "de_DE.UTF-8@euro" gives "de_DE", and C, POSIX or no locale at all gives "en".
TEST(DesktopHost, LanguageComesFromTheLocale) {
  EnvGuard all("LC_ALL"), lang("LANG");
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* code;
  } cases[] = {
      {nullptr, "zh_CN.UTF-8", "zh_CN"}, {nullptr, "pt_BR", "pt_BR"}, {"de_DE.UTF-8@euro", "en_US", "de_DE"},
      {"", "fr_FR.UTF-8", "fr_FR"},      {nullptr, nullptr, "en"},    {"C", "zh_CN", "en"},
      {nullptr, "POSIX", "en"},          {"C.UTF-8", nullptr, "en"},
  };
  // One host serves all the cases, so the locale has to be read at each call and not kept from
  // construction.
  DesktopHost host;
  for (auto& c : cases) {
    all.Set(c.lcAll);
    lang.Set(c.lang);
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(host.InvokeNative(HostCode::kNativeLanguage, ""), c.code);
  }
}

// Chinese is told apart by region or script: CN and Hans give simplified, TW and Hant traditional,
// and a bare zh stays plain Chinese. Both _ and - separate the parts.
TEST(DesktopHost, SystemLanguageOfACode) {
  EXPECT_EQ(DesktopHost::SystemLanguageOf("zh_CN"), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("zh-Hans-CN"), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("zh_TW"), SystemLanguage::ChineseTraditional);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("zh-Hant"), SystemLanguage::ChineseTraditional);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("zh"), SystemLanguage::Chinese);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("en_GB"), SystemLanguage::English);
  EXPECT_EQ(DesktopHost::SystemLanguageOf("ja_JP"), SystemLanguage::Other);
}

TEST(DesktopHost, AnswersVideoConfigurationAndLinkFromItsSettingsFile) {
  const testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.File("host_settings.json");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // host reads it.
  std::ofstream(path) << R"({"rewardedVideoReady": true, "remoteConfig": {"rankScope": 2, "banner": false},
                            "shareLink": "https://example.invalid/morvane"})";
  DesktopHost host(path);
  EXPECT_EQ(host.InvokeAds(HostCode::kAdsIsRewardedReady, ""), "true");
  auto cfg = nlohmann::json::parse(host.InvokeAds(HostCode::kAdsRemoteConfig, "mvn_data"));
  EXPECT_EQ(cfg["rankScope"], 2);
  EXPECT_EQ(cfg["banner"], false);
  EXPECT_EQ(host.InvokeNative(HostCode::kNativeShareLink, ""), "https://example.invalid/morvane");
  EXPECT_EQ(host.InvokeNative(HostCode::kNativeVibrate, "40"), "");
  EXPECT_EQ(host.InvokeAds(102, ""), "");
}

// No ad network behind the desktop: a video is ready unless the settings say it is not.
TEST(DesktopHost, MissingOrBrokenSettingsMeanAReadyVideoAndNoConfiguration) {
  const testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string broken = folder.File("host_broken.json");
  std::ofstream(broken) << "{\"rewardedVideoReady\": tr";
  for (const std::string& path : {std::string(""), folder.File("no_such_file.json"), broken}) {
    DesktopHost host(path);
    EXPECT_TRUE(host.rewardedVideoReady());
    EXPECT_EQ(host.InvokeAds(HostCode::kAdsIsRewardedReady, ""), "true");
    EXPECT_EQ(host.InvokeAds(HostCode::kAdsRemoteConfig, "mvn_data"), "");
    EXPECT_EQ(host.InvokeNative(HostCode::kNativeShareLink, ""), "");
  }
}

// Only a JSON false turns the video off. A string, 0, null or an array is logged and leaves the
// default of true.
TEST(DesktopHost, SettingsCanSayNoVideoIsReadyAndAValueOfAnotherKindIsNamed) {
  const testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.File("host_not_ready.json");
  std::ofstream(path) << R"({"rewardedVideoReady": false})";
  EXPECT_EQ(DesktopHost(path).InvokeAds(HostCode::kAdsIsRewardedReady, ""), "false");
  for (const char* odd : {R"({"rewardedVideoReady": "no"})", R"({"rewardedVideoReady": 0})",
                          R"({"rewardedVideoReady": null})", R"({"rewardedVideoReady": [false]})"}) {
    SCOPED_TRACE(odd);
    std::ofstream(path) << odd;
    // The capture must exist before the host, which logs the odd value while it is being
    // constructed.
    LogCapture log;
    DesktopHost host(path);
    EXPECT_TRUE(log.Contains("not true or false: a video stays ready"));
    EXPECT_EQ(host.InvokeAds(HostCode::kAdsIsRewardedReady, ""), "true");
    EXPECT_TRUE(host.settingsProblem().empty());  // the rest of the file is read
  }
}

TEST(NullHost, AnswersEmpty) {
  NullHost h;
  EXPECT_EQ(h.InvokeAds(106, ""), "");
  EXPECT_EQ(h.InvokeNative(119, ""), "");
}

TEST(ScriptedHost, RecordsCallsAndAnswersFromResponderThenTable) {
  ScriptedHost h;
  h.SetAnswer(ScriptedHost::Channel::Native, 119, "zh_CN");
  // The responder is asked first; nullopt passes the call on to the table, as happens for code
  // 119. With no table entry for that channel either, the answer is empty.
  h.SetResponder(
      [](ScriptedHost::Channel ch, int code, const std::string& msg) -> std::optional<std::string> {
        if (ch == ScriptedHost::Channel::Ads && code == 113) return msg == "mvn_data" ? "{}" : "";
        return std::nullopt;
      });
  EXPECT_EQ(h.InvokeNative(119, ""), "zh_CN");
  EXPECT_EQ(h.InvokeAds(119, ""), "");  // same code, other channel
  EXPECT_EQ(h.InvokeAds(113, "mvn_data"), "{}");
  using C = ScriptedHost::Call;
  EXPECT_EQ(h.calls(), (std::vector<C>{{ScriptedHost::Channel::Native, 119, ""},
                                       {ScriptedHost::Channel::Ads, 119, ""},
                                       {ScriptedHost::Channel::Ads, 113, "mvn_data"}}));
  EXPECT_EQ(h.CallsOf(ScriptedHost::Channel::Ads, 113).size(), 1u);
}

// Keeps each message it receives as "method=message", in order of arrival.
class Listener : public Component {
  MORVANE_COMPONENT(Listener)
 public:
  std::vector<std::string> got;
  void OnHostMessage(const std::string& method, const std::string& msg) override {
    got.push_back(method + "=" + msg);
  }
};
MORVANE_REGISTER_COMPONENT(Listener);

// Queue only stores the message; the frame delivers it to the node called "Bridge", and the
// listener on "Other" hears nothing.
TEST(ScriptedHost, QueuedMessagesReachTheNamedNodesAtTheNextFrame) {
  Scene scene;
  auto* a = scene.CreateNode("Bridge")->AddComponent<Listener>();
  auto* other = scene.CreateNode("Other")->AddComponent<Listener>();
  ScriptedHost::Queue(scene, "Bridge", "invokeNativeCallback", "4,true");
  EXPECT_TRUE(a->got.empty());  // between frames, not at once
  scene.Frame(1 / 60.f);
  EXPECT_EQ(a->got, std::vector<std::string>{"invokeNativeCallback=4,true"});
  EXPECT_TRUE(other->got.empty());
}

}  // namespace
}  // namespace morvane
