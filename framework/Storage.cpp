/*
 * Keeps settings as pairs of entries in the preference store: the value, and an MD5 digest of it
 * wrapped in the salt. Reading recomputes the digest and falls back to the default on a mismatch.
 * The salt is shared static state, so Init belongs before other reads and writes: values written
 * under an earlier salt no longer match.
 */
#include "framework/Storage.h"

#include "engine/core/Scene.h"
#include "engine/io/Md5.h"
#include "engine/io/PrefsStore.h"

namespace morvane {

std::string Storage::iemi = Storage::kBuildSalt;

static_assert(std::char_traits<char>::length(Storage::kBuildSalt) == 17, "the salt is 17 characters");

PrefsStore& Storage::Prefs() {
  if (Scene* s = Scene::Current())
    if (PrefsStore* p = s->prefs()) return *p;
  // Lives until the process ends; values written here are not carried over to a scene's store.
  static PrefsStore memory;
  return memory;
}

std::string Storage::md5(const std::string& input) {
  return Md5Hex(input);
}

void Storage::WriteConfig(const std::string& type, const std::string& value) {
  // One write for the pair: a value and its digest never reach the file apart.
  Prefs().SetStrings({{"key_" + type, value}, {"key_" + type + "_s", md5(iemi + value + iemi)}});
}

std::string Storage::ReadConfig(const std::string& type, const std::string& defaultValue) {
  PrefsStore& p = Prefs();
  std::string value = p.GetString("key_" + type, defaultValue);
  std::string digest = p.GetString("key_" + type + "_s", "");
  return md5(iemi + value + iemi) == digest ? value : defaultValue;
}

void Storage::Init(const std::string& deviceText) {
  iemi = deviceText + kBuildSalt;
  // The default differs from CurVersion, so a missing or mismatched version entry is also
  // rewritten.
  if (ReadConfig(TypeVersion, "null") != CurVersion) WriteConfig(TypeVersion, CurVersion);
}

void Storage::SaveConfig() {
  Prefs().Save();
}

void Storage::RemoveConfig(const std::string& type) {
  Prefs().DeleteKey(type);
}

void Storage::RemoveAllConfig() {
  Prefs().DeleteAll();
}

}  // namespace morvane
