/*
 * Answers questions about the device: platform, interface language, screen shape and performance
 * class. A configured value wins; on Auto the answer comes from the running scene's AppInfo or
 * screen. The static queries also work without a scene or a component, falling back to false or to
 * English, while the screen and texture-size answers need the component's own scene.
 */
#include "framework/ZorevevBase.h"

#include <cmath>

#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Localization.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(ZorevevBase);

ZorevevBase* ZorevevBase::Instance = nullptr;

namespace {

const AppInfo* App() {
  Scene* s = Scene::Current();
  return s ? &s->app() : nullptr;
}

// Traditional Chinese does not count here, so on Auto such a device gets English texts.
bool DeviceIsChinese() {
  const AppInfo* a = App();
  return a && (a->systemLanguage == SystemLanguage::Chinese ||
               a->systemLanguage == SystemLanguage::ChineseSimplified);
}

}  // namespace

const char* SystemLanguageName(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::Chinese:
      return "Chinese";
    case SystemLanguage::ChineseSimplified:
      return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
      return "ChineseTraditional";
    case SystemLanguage::Other:
      return "Other";
    // Leaves the switch for the shared return below, which also catches a value outside the enum.
    case SystemLanguage::Unknown:
      break;
  }
  return "Unknown";
}

void ZorevevBase::OnCreated() {
  Instance = this;
}

void ZorevevBase::OnDestroyed() {
  // When a newer component has already replaced this one in Instance, its pointer must survive
  // this destruction.
  if (Instance == this) Instance = nullptr;
}

void ZorevevBase::Reflect(Reflector& r) {
  r.Field("platform", platform);
  r.Field("language", language);
  r.Field("aspectRatio", aspectRatio);
  r.Field("phonePerformance", phonePerformance);
  r.Field("isDebugLogEvent", isDebugLogEvent);
}

bool ZorevevBase::RunningOnIPhone() {
  const AppInfo* a = App();
  return a && a->platformName == "ios";
}

bool ZorevevBase::RunningOnAndroid() {
  const AppInfo* a = App();
  return a && a->platformName == "android";
}

bool ZorevevBase::RunningInEditor() {
  const AppInfo* a = App();
  return a && a->isEditor;
}

Platform ZorevevBase::_platform() const {
  if (platform != Platform::Auto) return platform;
  // Asked before Android, so an editor whose platform name is "android" still reports Editor.
  if (RunningInEditor()) return Platform::Editor;
  if (RunningOnAndroid()) return Platform::Android;
  return Platform::IOS;
}

SystemLanguage ZorevevBase::_language() const {
  if (language == Language::Chinese) return SystemLanguage::Chinese;
  if (language == Language::English) return SystemLanguage::English;
  return DeviceIsChinese() ? SystemLanguage::Chinese : SystemLanguage::English;
}

AspectRatio ZorevevBase::_aspectRatio() {
  if (aspectRatio != AspectRatio::Auto) return aspectRatio;
  const ScreenInfo& s = scene().screen();
  float r = static_cast<float>(s.width) / static_cast<float>(s.height);
  // The bands overlap between 0.65 and 0.6625, where Phone wins by being tested first. 1536 x 2048
  // gives 0.75, which is 0.1875 from the phone ratio, so Pad; 1080 x 2400 gives 0.45, outside both
  // bands, so Phone.
  if (std::fabs(r - 0.5625f) <= 0.1f)
    aspectRatio = AspectRatio::Phone;
  else if (std::fabs(r - 0.75f) <= 0.1f)
    aspectRatio = AspectRatio::Pad;
  else
    aspectRatio = AspectRatio::Phone;
  return aspectRatio;
}

Performance ZorevevBase::_phonePerformance() {
  if (phonePerformance != Performance::Auto) return phonePerformance;
  int s = scene().screen().maxTextureSize;
  // For example 4096 gives Low, 8192 Middle and 16384 Height. Storing the result replaces Auto, so
  // later calls return at the first test.
  phonePerformance = s < 5000 ? Performance::Low : s < 9000 ? Performance::Middle : Performance::Height;
  return phonePerformance;
}

bool ZorevevBase::IsChineseText() {
  Language l = Instance ? Instance->language : Language::Auto;
  if (l == Language::Chinese) return true;
  if (l == Language::English) return false;
  return DeviceIsChinese();
}

std::string ZorevevBase::GetText(const std::string& Name, const std::string& DefauldContent) {
  if (Name.empty()) return DefauldContent;
  return Localization::getInstance()->getLocalStringIn(Name, DefauldContent, IsChineseText() ? "zh" : "en");
}

}  // namespace morvane
