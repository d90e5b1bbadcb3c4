// The device profile: platform, interface language, screen shape and performance class.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace morvane {

enum class Platform { Auto = 0, Editor = 1, Android = 2, IOS = 3 };
enum class Language { Auto = 0, Chinese = 1, English = 2 };
enum class AspectRatio { Auto = 0, Phone = 1, Pad = 2 };
enum class Performance { Auto = 0, Height = 1, Middle = 2, Low = 3 };
MORVANE_ENUM_NAMES(Platform, "Auto", "Editor", "Android", "IOS")
MORVANE_ENUM_NAMES(Language, "Auto", "Chinese", "English")
MORVANE_ENUM_NAMES(AspectRatio, "Auto", "Phone", "Pad")
MORVANE_ENUM_NAMES(Performance, "Auto", "Height", "Middle", "Low")

/// "Chinese", "English", ... : also the key of the language's sprite group.
const char* SystemLanguageName(SystemLanguage l);

/// The profile of the device the game runs on. Auto settings are worked out from the device.
class ZorevevBase : public Component {
  MORVANE_COMPONENT(ZorevevBase)
 public:
  static ZorevevBase* Instance;

  Platform platform = Platform::Auto;
  Language language = Language::Auto;
  AspectRatio aspectRatio = AspectRatio::Auto;
  Performance phonePerformance = Performance::Auto;
  /// The game manager and the round mode log every game event they handle.
  bool isDebugLogEvent = false;

  /// The configured platform; Auto: Editor inside the editor, Android on Android, IOS elsewhere.
  Platform _platform() const;
  /// Chinese or English: the configured one, or for Auto the device's.
  SystemLanguage _language() const;
  /// Configured, or for Auto worked out from the screen once and kept.
  AspectRatio _aspectRatio();
  /// Configured, or for Auto worked out from the largest texture size once and kept.
  Performance _phonePerformance();

  /// The localized text of key Name from the table's "zh" or "en" column; DefauldContent when the
  /// key is empty or unknown.
  static std::string GetText(const std::string& Name, const std::string& DefauldContent);
  /// Whether interface texts are Chinese: configured Chinese, or Auto on a (Simplified) Chinese device.
  static bool IsChineseText();

  /// The device the process really runs on (AppInfo::platformName "ios" / "android", isEditor).
  static bool RunningOnIPhone();
  static bool RunningOnAndroid();
  static bool RunningInEditor();

  void OnCreated() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
