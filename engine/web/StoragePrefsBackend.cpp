#include "engine/web/StoragePrefsBackend.h"

#include <utility>

namespace morvane {

namespace {

void Set(std::string* out, const std::string& v) {
  if (out) *out = v;
}

std::string Refusal(KeyValueStorage::Status s, const std::string& detail) {
  const std::string why = detail.empty() ? "" : " (" + detail + ")";
  switch (s) {
    case KeyValueStorage::Status::Full:
      return "the browser's storage for this page is full" + why;
    case KeyValueStorage::Status::Denied:
      return "the browser does not let this page keep data" + why;
    default:
      return "the browser's storage failed" + why;
  }
}

}  // namespace

StoragePrefsBackend::StoragePrefsBackend(KeyValueStorage& storage, std::string key)
    : storage_(storage), key_(std::move(key)) {}

PrefsBackend::LockResult StoragePrefsBackend::Lock(std::string* why) {
  std::string probe, detail;
  if (storage_.Get(key_, probe, &detail) == KeyValueStorage::Status::Denied) {
    Set(why, Refusal(KeyValueStorage::Status::Denied, detail));
    return LockResult::Failed;
  }
  if (!storage_.OwnsSave()) {
    Set(why, "the game is open in another tab, which keeps the progress; nothing played here is kept");
    return LockResult::Failed;
  }
  return LockResult::Held;
}

PrefsBackend::ReadResult StoragePrefsBackend::Read(std::string& text, size_t maxBytes, std::string* why) {
  std::string value, detail;
  const KeyValueStorage::Status got = storage_.Get(key_, value, &detail);
  switch (got) {
    case KeyValueStorage::Status::Missing:
      seen_.reset();
      seenKnown_ = true;
      return ReadResult::Missing;
    case KeyValueStorage::Status::Ok:
      break;
    default:
      // Nothing can be read, so nothing was seen: a later write has nothing to compare with and
      // waits until a read succeeds.
      Set(why, Refusal(got, detail));
      return ReadResult::Missing;
  }
  seen_ = value;
  seenKnown_ = true;
  if (value.size() > maxBytes) {
    Set(why, Describe() + " holds " + std::to_string(value.size()) + " bytes, more than a record may have");
    return ReadResult::TooLarge;
  }
  text = std::move(value);
  return ReadResult::Ok;
}

bool StoragePrefsBackend::Write(const std::string& text, std::string* why) {
  if (!storage_.OwnsSave()) {
    Set(why, "the game is open in another tab, which keeps the progress; nothing played here is kept");
    return false;
  }
  std::string now, detail;
  const KeyValueStorage::Status got = storage_.Get(key_, now, &detail);
  if (got != KeyValueStorage::Status::Ok && got != KeyValueStorage::Status::Missing) {
    Set(why, Refusal(got, detail));
    return false;
  }
  std::optional<std::string> stored;
  if (got == KeyValueStorage::Status::Ok) stored = std::move(now);
  if (!seenKnown_) {
    // Never read (the storage was denied at the start): what is there now is whatever this tab
    // finds, and the store has kept a copy of it aside before this write.
    seen_ = stored;
    seenKnown_ = true;
  }
  if (stored != seen_) {
    Set(why, "another tab of the game saved newer progress; reload the page to play on with it");
    return false;
  }
  const KeyValueStorage::Status put = storage_.Set(key_, text, &detail);
  if (put != KeyValueStorage::Status::Ok) {
    Set(why, Refusal(put, detail));
    return false;
  }
  // What the storage holds now, as it will be read back (a browser keeps texts as UTF-16 and
  // may have mended a malformed byte), is what the next write compares with.
  std::string back;
  if (storage_.Get(key_, back, &detail) == KeyValueStorage::Status::Ok)
    seen_ = std::move(back);
  else
    seen_ = text;
  return true;
}

bool StoragePrefsBackend::KeepAside(const std::string& tag, std::string* name, std::string* why) {
  Set(name, "");
  std::string current, detail;
  const KeyValueStorage::Status got = storage_.Get(key_, current, &detail);
  if (got == KeyValueStorage::Status::Missing) return true;
  if (got != KeyValueStorage::Status::Ok) {
    Set(why, Refusal(got, detail));
    return false;
  }
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string copy = key_ + "." + tag + "-" + std::to_string(n);
    std::string taken;
    const KeyValueStorage::Status there = storage_.Get(copy, taken, &detail);
    if (there == KeyValueStorage::Status::Ok) continue;
    if (there != KeyValueStorage::Status::Missing) {
      Set(why, Refusal(there, detail));
      return false;
    }
    const KeyValueStorage::Status put = storage_.Set(copy, current, &detail);
    if (put != KeyValueStorage::Status::Ok) {
      Set(why, Refusal(put, detail));
      return false;
    }
    Set(name, copy);
    return true;
  }
  Set(why, "too many kept copies of " + key_);
  return false;
}

}  // namespace morvane
