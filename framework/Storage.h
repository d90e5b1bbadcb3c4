// Settings on top of the preference store, each with a check digest so that a value edited
// outside the game reads as its default.
#pragma once

#include <string>

namespace morvane {

class PrefsStore;

class Storage {
 public:
  /// The salt of the check digests; the build's fixed text unless Init is called.
  static std::string iemi;
  /// The build's salt: 17 characters, the same for writing and reading.
  static constexpr const char* kBuildSalt = "mvN.7q#Rider!Ark2";

  static constexpr const char* TypeInfos = "useInfo";
  static constexpr const char* TypeSound = "sound";
  static constexpr const char* TypeRefuseNotification = "refusenotification";
  static constexpr const char* TypeLocalization = "localization";
  static constexpr const char* TypeGameData = "gameData";
  static constexpr const char* TypeVersion = "version";
  static constexpr const char* CurVersion = "1.0";

  /// Stores value under "key_"+type and md5(iemi+value+iemi) under "key_"+type+"_s".
  static void WriteConfig(const std::string& type, const std::string& value);
  /// The stored value when its digest matches, else defaultValue.
  static std::string ReadConfig(const std::string& type, const std::string& defaultValue);
  /// 32 lowercase hex digits of the MD5 of the UTF-8 bytes.
  static std::string md5(const std::string& input);
  /// Salt = deviceText + the build's salt; then makes sure "version" reads "1.0".
  static void Init(const std::string& deviceText);
  /// Flushes the preference store to disk.
  static void SaveConfig();
  /// Deletes the stored entry named exactly type.
  static void RemoveConfig(const std::string& type);
  /// Deletes every stored entry.
  static void RemoveAllConfig();

  /// The running scene's preference store, or a process-wide in-memory one when there is none.
  static PrefsStore& Prefs();
};

}  // namespace morvane
