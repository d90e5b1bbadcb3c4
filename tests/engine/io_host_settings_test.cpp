// The desktop host's settings file (--host) as read back: anything unusable is refused with a
// clear reason and a copy kept beside it, and the host answers as without a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(HostSettingsFile, AnUnusableFileIsRefusedWithItsReasonAndACopyBesideIt) {
  char tmpl[] = "/tmp/morvane-host-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/host.json";
  const std::string deep = "{\"remoteConfig\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"cut off", "{\"rewardedVideoReady\": tr", "not valid JSON"},
      {"empty", "", "empty"},
      {"an array", "[true]", "a JSON array, not an object"},
      {"a string", "\"rewardedVideoReady\"", "a JSON string, not an object"},
      {"nested 100,000 levels", deep, "nested deeper than 64 levels"},
      {"huge", "{\"shareLink\": \"" + std::string(2 << 20, 'x') + "\"}",
       "more than a settings file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    std::ofstream(file, std::ios::binary) << c.text;
    LogCapture log;
    DesktopHost host(file);
    EXPECT_NE(host.settingsProblem().find(c.reason), std::string::npos) << host.settingsProblem();
    EXPECT_NE(host.settingsProblem().find("a copy is kept as " + file + ".corrupt-1"), std::string::npos)
        << host.settingsProblem();
    EXPECT_TRUE(log.Contains(host.settingsProblem()));
    EXPECT_EQ(ReadAll(file + ".corrupt-1"), c.text);
    EXPECT_EQ(ReadAll(file), c.text);  // the user's file is left where it was
    EXPECT_EQ(host.InvokeAds(HostCode::kAdsRemoteConfig, ""), "");
    EXPECT_EQ(host.InvokeNative(HostCode::kNativeShareLink, ""), "");
  }
  // A good file reads as before and is not copied.
  for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  std::ofstream(file) << "{\"rewardedVideoReady\": true, \"shareLink\": \"https://x.invalid\"}";
  DesktopHost host(file);
  EXPECT_TRUE(host.settingsProblem().empty());
  EXPECT_EQ(host.InvokeAds(HostCode::kAdsIsRewardedReady, ""), "true");
  EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morvane
