// The browser's preference storage, with the preference store on top, over a storage that can be
// full, denied, shared with another tab, or that mends malformed text as a browser does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/io/PrefsStore.h"
#include "engine/web/StoragePrefsBackend.h"

namespace morvane {
namespace {

constexpr const char* kKey = "morvane/prefs.json";

// localStorage as the tests need it: texts by key, and the browser's refusals on demand.
class FakeStorage : public KeyValueStorage {
 public:
  std::map<std::string, std::string> items;
  bool full = false, denied = false, owns = true;
  // Browsers keep UTF-16 text: a malformed UTF-8 byte comes back as U+FFFD.
  bool mends = false;

  Status Get(const std::string& key, std::string& value, std::string* why) override {
    if (denied) return Refuse(Status::Denied, why);
    auto it = items.find(key);
    if (it == items.end()) return Status::Missing;
    value = it->second;
    return Status::Ok;
  }
  Status Set(const std::string& key, const std::string& value, std::string* why) override {
    if (denied) return Refuse(Status::Denied, why);
    if (full) return Refuse(Status::Full, why);
    std::string kept;
    for (unsigned char c : value)
      if (mends && c >= 0x80)
        kept += "\xef\xbf\xbd";
      else
        kept += static_cast<char>(c);
    items[key] = kept;
    return Status::Ok;
  }
  bool OwnsSave() const override { return owns; }

 private:
  static Status Refuse(Status s, std::string* why) {
    if (why) *why = s == Status::Full ? "QuotaExceededError" : "SecurityError";
    return s;
  }
};

std::unique_ptr<PrefsBackend> Backend(FakeStorage& s) {
  return std::make_unique<StoragePrefsBackend>(s, kKey);
}

TEST(WebStorage, ARecordIsOneKeyWrittenAtEveryChangeAndReadBack) {
  FakeStorage storage;
  {
    PrefsStore a;
    ASSERT_TRUE(a.Open(Backend(storage)));
    EXPECT_TRUE(storage.items.empty());
    a.SetString("GameData", "{\"Money\":41}");
    a.SetStrings({{"key_sound", "off"}, {"name", "玩家"}});
    EXPECT_TRUE(a.saved());
  }
  ASSERT_EQ(storage.items.size(), 1u);
  PrefsStore b;
  ASSERT_TRUE(b.Open(Backend(storage)));
  EXPECT_EQ(b.GetString("GameData"), "{\"Money\":41}");
  EXPECT_EQ(b.GetString("name"), "玩家");
  EXPECT_EQ(b.GetString("key_sound"), "off");
}

// Whatever the stored record is, the store starts, keeps the record byte for byte under the next
// free "<key>.<tag>-<n>", and saves again from there.
TEST(WebStorage, ABadRecordIsKeptAsideUnderItsOwnKeyAndTheGamePlaysOn) {
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  const struct {
    const char* name;
    std::string stored;
    const char* copy;
  } cases[] = {
      {"cut short", "{\"GameData\": \"{\\\"Mon", "morvane/prefs.json.corrupt-1"},
      {"empty", "", "morvane/prefs.json.corrupt-1"},
      {"not an object", "[1, 2]", "morvane/prefs.json.corrupt-1"},
      {"a number", "41", "morvane/prefs.json.corrupt-1"},
      {"deeply nested", deep, "morvane/prefs.json.corrupt-1"},
      {"huge", "\"" + std::string(PrefsStore::kMaxBytes + 10, 'x') + "\"", "morvane/prefs.json.corrupt-1"},
      {"values of the wrong type", "{\"GameData\": 5, \"key_sound\": \"on\"}",
       "morvane/prefs.json.repaired-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStorage storage;
    storage.items[kKey] = c.stored;
    storage.items["morvane/prefs.json.corrupt-1"] = "an earlier copy";  // never written over
    PrefsStore s;
    EXPECT_FALSE(s.Open(Backend(storage)));
    std::string copy = c.copy;
    if (copy == "morvane/prefs.json.corrupt-1") copy = "morvane/prefs.json.corrupt-2";
    ASSERT_EQ(s.lastCorruptCopy(), copy);
    EXPECT_EQ(storage.items[copy], c.stored);
    EXPECT_EQ(storage.items["morvane/prefs.json.corrupt-1"], "an earlier copy");
    s.SetString("GameData", "{}");
    EXPECT_TRUE(s.saved()) << s.lastError();
    EXPECT_EQ(storage.items[copy], c.stored);
    PrefsStore again;
    EXPECT_TRUE(again.Open(Backend(storage)));
    EXPECT_EQ(again.GetString("GameData"), "{}");
  }
}

TEST(WebStorage, FullOrDeniedStorageKeepsTheProgressInMemoryAndSaysWhy) {
  const struct {
    const char* name;
    bool full, denied;
    const char* says;
  } cases[] = {
      {"full", true, false, "storage for this page is full (QuotaExceededError)"},
      {"denied", false, true, "does not let this page keep data (SecurityError)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStorage storage;
    storage.full = c.full;
    storage.denied = c.denied;
    PrefsStore s;
    s.Open(Backend(storage));
    EXPECT_FALSE(s.inUse());  // the game plays
    s.SetString("GameData", "{\"Money\":7}");
    EXPECT_FALSE(s.saved());
    EXPECT_NE(s.lastError().find(c.says), std::string::npos) << s.lastError();
    EXPECT_EQ(s.GetString("GameData"), "{\"Money\":7}");
    // Room again: the next save writes all of it.
    storage.full = storage.denied = false;
    EXPECT_TRUE(s.Save()) << s.lastError();
    EXPECT_NE(storage.items[kKey].find("Money"), std::string::npos);
  }
}

TEST(WebStorage, ARecordFoundOnceDeniedStorageOpensIsKeptAsideBeforeTheFirstWrite) {
  FakeStorage storage;
  storage.items[kKey] = "{\"GameData\": \"{\\\"Money\\\":900}\"}";
  storage.denied = true;
  PrefsStore s;
  s.Open(Backend(storage));
  s.SetString("GameData", "{\"Money\":1}");
  EXPECT_FALSE(s.saved());
  storage.denied = false;
  ASSERT_TRUE(s.Save()) << s.lastError();
  EXPECT_EQ(storage.items["morvane/prefs.json.found-1"], "{\"GameData\": \"{\\\"Money\\\":900}\"}");
}

TEST(WebStorage, ATabWithoutTheSaveLockReadsButNeverWrites) {
  FakeStorage storage;
  storage.items[kKey] = "{\"GameData\": \"{\\\"Money\\\":50}\"}";
  storage.owns = false;  // the first tab holds it
  PrefsStore second;
  second.Open(Backend(storage));
  EXPECT_EQ(second.GetString("GameData"), "{\"Money\":50}");
  second.SetString("GameData", "{\"Money\":0}");
  EXPECT_FALSE(second.saved());
  EXPECT_NE(second.lastError().find("open in another tab"), std::string::npos) << second.lastError();
  EXPECT_EQ(storage.items[kKey], "{\"GameData\": \"{\\\"Money\\\":50}\"}");
  // The first tab closed without saving anything newer: this one saves from now on.
  storage.owns = true;
  EXPECT_TRUE(second.Save()) << second.lastError();
  EXPECT_NE(storage.items[kKey].find("Money\\\":0"), std::string::npos);
}

TEST(WebStorage, NoTabWritesOverARecordAnotherTabSavedSinceItLooked) {
  // Two tabs where the browser has no Web Locks: both think they may write.
  for (bool startsEmpty : {false, true}) {
    SCOPED_TRACE(startsEmpty ? "no record at first" : "a record at first");
    FakeStorage storage;
    if (!startsEmpty) storage.items[kKey] = "{\"GameData\": \"{\\\"Money\\\":10}\"}";
    PrefsStore first, second;
    first.Open(Backend(storage));
    second.Open(Backend(storage));
    first.SetString("GameData", "{\"Money\":60}");
    ASSERT_TRUE(first.saved());
    const std::string newer = storage.items[kKey];
    second.SetString("GameData", "{\"Money\":11}");
    EXPECT_FALSE(second.saved());
    EXPECT_NE(second.lastError().find("another tab of the game saved newer progress"), std::string::npos)
        << second.lastError();
    EXPECT_EQ(storage.items[kKey], newer);
    first.SetString("GameData", "{\"Money\":61}");  // the first tab goes on saving
    EXPECT_TRUE(first.saved()) << first.lastError();
  }
}

TEST(WebStorage, TextTheBrowserMendedIsNotTakenForAnotherTabsSave) {
  FakeStorage storage;
  storage.mends = true;
  PrefsStore s;
  s.Open(Backend(storage));
  s.SetString("name", "bad \xff byte");
  ASSERT_TRUE(s.saved());
  s.SetString("GameData", "{\"Money\":3}");
  EXPECT_TRUE(s.saved()) << s.lastError();
}

}  // namespace
}  // namespace morvane
