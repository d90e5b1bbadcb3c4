#include "engine/web/browser/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/web/StoragePrefsBackend.h"

namespace morvane {

namespace {

// The JavaScript of the EM_JS blocks is not C++: clang-format would split its operators.
// clang-format off
// Status codes as KeyValueStorage::Status numbers them. localStorage throws a SecurityError where
// the page may not keep data and a QuotaExceededError when it is full.
EM_JS(char*, mv_storage_get, (const char* key, int* status), {
  var v;
  try {
    v = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    HEAP32[status >> 2] = 3;
    Module['morvaneStorageError'] = String((e && e.name) || e);
    return 0;
  }
  if (v === null) {
    HEAP32[status >> 2] = 1;
    return 0;
  }
  HEAP32[status >> 2] = 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

EM_JS(int, mv_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    Module['morvaneStorageError'] = String((e && e.name) || e);
    var full = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22);
    return full ? 2 : 3;
  }
});

EM_JS(char*, mv_storage_error, (), {
  var s = String(Module['morvaneStorageError'] || "");
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

// "own" once the page holds the save lock or where the browser has no Web Locks (every write
// still checks the stored record); "other" while another tab holds it.
EM_JS(int, mv_owns_save, (), { return Module['morvaneSaveLock'] === 'other' ? 0 : 1; });
// clang-format on

std::string TakeString(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

KeyValueStorage::Status Refused(int code, std::string* why) {
  if (why) *why = TakeString(mv_storage_error());
  return static_cast<KeyValueStorage::Status>(code);
}

}  // namespace

KeyValueStorage::Status BrowserStorage::Get(const std::string& key, std::string& value, std::string* why) {
  int status = 0;
  char* p = mv_storage_get(key.c_str(), &status);
  if (status == 0) {
    value = TakeString(p);
    return Status::Ok;
  }
  std::free(p);
  if (status == 1) return Status::Missing;
  return Refused(status, why);
}

KeyValueStorage::Status BrowserStorage::Set(const std::string& key, const std::string& value,
                                            std::string* why) {
  const int status = mv_storage_set(key.c_str(), value.c_str());
  return status == 0 ? Status::Ok : Refused(status, why);
}

bool BrowserStorage::OwnsSave() const {
  return mv_owns_save() != 0;
}

BrowserStorage& BrowserStorage::Page() {
  static BrowserStorage storage;
  return storage;
}

// The preferences "file" names the record's key: "/morvane/prefs.json" is stored as
// "morvane/prefs.json".
std::unique_ptr<PrefsBackend> MakePlatformPrefsBackend(const std::string& path) {
  std::string key = path;
  while (!key.empty() && key.front() == '/') key.erase(key.begin());
  return std::make_unique<StoragePrefsBackend>(BrowserStorage::Page(), key);
}

}  // namespace morvane
