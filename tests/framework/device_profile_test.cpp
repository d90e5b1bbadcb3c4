/*
 * Checks how the device profile settles aspect ratio, performance, platform and language, each
 * from a configured value or, when that is left on automatic, from the scene's screen and app
 * data. The tests drive the scene first and then ask the component. Aspect ratio and performance
 * keep their first automatic answer, while platform and language follow later changes of the
 * device. Text lookup is static and reaches the profile through its published instance, so a
 * profile must exist on the scene before a language setting can affect it.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "framework/ZorevevBase.h"
#include "framework/_2_ZorevevManager.h"

namespace morvane {
namespace {

using testing_support::DeviceScene;

class Profile : public DeviceScene {
 protected:
  // Builds the derived manager but hands it out as the base type, so the tests below go through
  // the base interface.
  ZorevevBase* Make() { return scene->CreateNode("Profile")->AddComponent<_2_ZorevevManager>(); }
};

TEST_F(Profile, ManagerPublishesBothInstancesAndClearsThemWhenDestroyed) {
  // The cast is valid because Make creates exactly this type.
  auto* m = static_cast<_2_ZorevevManager*>(Make());
  EXPECT_EQ(_2_ZorevevManager::Instance, m);
  EXPECT_EQ(ZorevevBase::Instance, m);
  scene->Destroy(m->node());
  // The pointers are read only after a further frame, so clearing them inside Destroy itself is
  // not demanded.
  scene->Frame(1 / 60.f);
  EXPECT_EQ(_2_ZorevevManager::Instance, nullptr);
  EXPECT_EQ(ZorevevBase::Instance, nullptr);
}

TEST_F(Profile, AutoAspectRatioFromTheScreenShapeIsWorkedOutOnce) {
  struct Case {
    int w, h;
    AspectRatio want;
  } cases[] = {
      {1080, 1920, AspectRatio::Phone},  // 0.5625
      {1536, 2048, AspectRatio::Pad},    // 0.75
      {1125, 2436, AspectRatio::Phone},  // about 0.46, within 0.1 of a phone
      {1000, 1500, AspectRatio::Pad},    // 0.667: 0.104 from a phone, 0.083 from a pad
      {2048, 1536, AspectRatio::Phone},  // 1.33: neither, so a phone
      {900, 1000, AspectRatio::Phone},   // 0.9: 0.15 off a pad, so a phone
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // A new component for each case, since the first answer is stored; a reused one would repeat
    // the first row's Phone for all the rest.
    auto* p = scene->CreateNode("P")->AddComponent<ZorevevBase>();
    scene->screen().width = c.w;
    scene->screen().height = c.h;
    EXPECT_EQ(p->_aspectRatio(), c.want);
    EXPECT_EQ(p->aspectRatio, c.want);  // stored
    scene->screen().width = 2048;       // the shape changing later does not matter
    scene->screen().height = 1536;
    // A fresh reading of 2048x1536 would give Phone, so the Pad rows are the ones that prove the
    // stored answer is used.
    EXPECT_EQ(p->_aspectRatio(), c.want);
  }
}

TEST_F(Profile, ConfiguredAspectRatioAndPerformanceWin) {
  auto* p = Make();
  p->aspectRatio = AspectRatio::Pad;
  p->phonePerformance = Performance::Low;
  // Left on automatic, this screen would give Phone and Height, so Pad and Low can only come from
  // the configured fields.
  scene->screen() = {1080, 1920, 16384};
  EXPECT_EQ(p->_aspectRatio(), AspectRatio::Pad);
  EXPECT_EQ(p->_phonePerformance(), Performance::Low);
}

TEST_F(Profile, AutoPerformanceFromTheLargestTextureSize) {
  struct Case {
    int size;
    Performance want;
  } cases[] = {{4096, Performance::Low},    {4999, Performance::Low},    {5000, Performance::Middle},
               {8192, Performance::Middle}, {8999, Performance::Middle}, {9000, Performance::Height},
               {16384, Performance::Height}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto* p = scene->CreateNode("P")->AddComponent<ZorevevBase>();
    scene->screen().maxTextureSize = c.size;
    EXPECT_EQ(p->_phonePerformance(), c.want);
    // 100 lies far below the 5000 where Middle starts, so the Middle and Height rows would fail if
    // the size were read again.
    scene->screen().maxTextureSize = 100;
    EXPECT_EQ(p->_phonePerformance(), c.want);  // kept from the first reading
  }
}

TEST_F(Profile, AutoPlatformFollowsTheDevice) {
  auto* p = Make();
  scene->app().platformName = "desktop";
  EXPECT_EQ(p->_platform(), Platform::IOS);  // neither editor nor Android
  scene->app().platformName = "android";
  EXPECT_EQ(p->_platform(), Platform::Android);
  scene->app().isEditor = true;
  EXPECT_EQ(p->_platform(), Platform::Editor);
  // The editor flag is still set here, so the configured platform has to beat it.
  p->platform = Platform::Android;
  EXPECT_EQ(p->_platform(), Platform::Android);
}

TEST_F(Profile, LanguageAndTextColumnFromSettingOrDevice) {
  auto* p = Make();
  struct Case {
    Language setting;
    SystemLanguage device;
    SystemLanguage want;
    const char* gameOver;
  } cases[] = {
      {Language::Auto, SystemLanguage::ChineseSimplified, SystemLanguage::Chinese, "游戏结束"},
      {Language::Auto, SystemLanguage::Chinese, SystemLanguage::Chinese, "游戏结束"},
      {Language::Auto, SystemLanguage::ChineseTraditional, SystemLanguage::English, "Game Over"},
      {Language::Auto, SystemLanguage::Other, SystemLanguage::English, "Game Over"},
      {Language::Chinese, SystemLanguage::English, SystemLanguage::Chinese, "游戏结束"},
      {Language::English, SystemLanguage::ChineseSimplified, SystemLanguage::English, "Game Over"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.setting)) + " on " + SystemLanguageName(c.device));
    // One component serves all rows: the setting is written anew each round and the answer must
    // follow it, with nothing kept from the row before.
    p->language = c.setting;
    scene->app().systemLanguage = c.device;
    EXPECT_EQ(p->_language(), c.want);
    EXPECT_EQ(ZorevevBase::GetText("GameOver", "x"), c.gameOver);
  }
  EXPECT_STREQ(SystemLanguageName(p->_language()), "English");
}

TEST_F(Profile, GetTextFallsBackToTheDefault) {
  // Fixing the language keeps the expected English text independent of the scene's default system
  // language.
  Make()->language = Language::English;
  EXPECT_EQ(ZorevevBase::GetText("", "designed"), "designed");
  EXPECT_EQ(ZorevevBase::GetText("NoSuchKey", "designed"), "designed");
  EXPECT_EQ(ZorevevBase::GetText("Metre", "M"), "M");
  EXPECT_EQ(ZorevevBase::GetText("WatchVedio", "?"), "Watch Video");
}

}  // namespace
}  // namespace morvane
